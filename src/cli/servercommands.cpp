/*
 * Registers server init, which fills the empty server database chosen with --server with its
 * tables and delivered data through initialiseServerDatabase, then reports how many rows BLZ
 * holds.
 */
#include "cli/cli.h"

#include "bank/opendatabases.h"
#include "db/database.h"
#include "db/databases.h"

namespace {

int serverInit(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (!args.isEmpty()) {
        err << "Usage: --server DSN server init\n";
        return CliUsage;
    }
    // MainDatabase must already be a server connection; when --server was not given it is not, and
    // the command stops with CliUsage.
    Database &db = MainDatabase();
    if (!db.isServer()) {
        err << "server init richtet eine Serverdatenbank ein: bitte --server DSN vor dem Befehl angeben.\n";
        return CliUsage;
    }
    try {
        QString error;
        if (!initialiseServerDatabase(db, &error)) {
            err << error << '\n';
            return CliFailed;
        }
        // The BLZ rows are counted only after initialisation succeeded and are printed as the
        // number of banks.
        const QVariant banks = db.scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ"));
        out << "Die Serverdatenbank " << db.path() << " ist eingerichtet (" << banks.toInt() << " Banken).\n";
    } catch (const DbError &e) {
        err << "Die Serverdatenbank " << db.path()
            << " konnte nicht eingerichtet werden; sie bleibt unverändert: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

} // namespace

void addServerCommands(QList<CliCommand> &commands)
{
    CliCommand init {{QStringLiteral("server"), QStringLiteral("init")},
                     {},
                     QStringLiteral("gives the empty server database of --server the tables and the delivered data; "
                                    "a database that has them already is refused"),
                     serverInit};
    // The command is registered with rawDatabase set, since the database it works on has no tables
    // yet.
    init.rawDatabase = true;
    commands << init;
}
