/*
 * Reads and writes the single EmailOption row and turns it into a MailAccount. The text columns
 * pass through scrambleMailText with the MailKey setting in both directions; the password column
 * instead holds a value from sealSecret that openSecret opens again. Saving replaces the whole
 * table inside one transaction.
 */
#include "comm/emailoption.h"

#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"

namespace {
QString mailKey()
{
    return Settings::read(QStringLiteral("MailKey"));
}
} // namespace

QString scrambleMailText(const QString &text, const QString &key)
{
    // An empty MailKey leaves every text unchanged, so the columns are then stored as typed.
    if (text.isEmpty() || key.isEmpty())
        return text;
    QString out = text;
    // The key repeats: with a three-character key the fourth text unit uses the first key
    // character again.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        // Only the low seven bits change, so a surrogate stays a surrogate of its kind.
        const char16_t k = key.at(i % key.size()).unicode() & 0x7f;
        // A unit equal to its key value is kept, because the exclusive-or would turn it into a
        // NUL; the reverse call sees the same unit and keeps it too.
        if (c != k)
            out[i] = QChar(char16_t(c ^ k));
    }
    return out;
}

MailAccount EmailOptions::account() const
{
    MailAccount a;
    // Server and sender address are trimmed; withTlsRule then requires TLS unless the server is a
    // loopback host.
    a.server = Server.trimmed();
    a.port = Port;
    a.userName = Benutzername;
    a.password = Passwort;
    a.authenticate = Authentifizierung;
    a.senderAddress = EmailAbsender.trimmed();
    a.senderName = AbsenderName;
    return withTlsRule(a);
}

std::optional<EmailOptions> loadEmailOptions(Database &db, QString *warning)
{
    Cursor row = db.snapshot(QStringLiteral("SELECT * FROM EmailOption"));
    // No row means no account was set up; callers get nullopt rather than defaults.
    if (row.recordCount() == 0)
        return std::nullopt;
    row.moveFirst();
    const QString key = mailKey();
    EmailOptions o;
    o.Server = scrambleMailText(row.text(QStringLiteral("Server")), key);
    // An empty Port column falls back to 25, the same value as the struct's default.
    o.Port = row.text(QStringLiteral("Port")).isEmpty() ? 25 : row.value(QStringLiteral("Port")).toInt();
    o.Benutzername = scrambleMailText(row.text(QStringLiteral("Benutzername")), key);
    o.AbsenderName = scrambleMailText(row.text(QStringLiteral("AbsenderName")), key);
    o.EmailAbsender = scrambleMailText(row.text(QStringLiteral("EmailAbsender")), key);
    o.Vertraulichkeit = row.value(QStringLiteral("Vertraulichkeit")).toInt();
    o.Prioritaet = row.value(QStringLiteral("Prioritaet")).toInt();
    o.Lesebestaetigung = row.value(QStringLiteral("Lesebestaetigung")).toInt() != 0;
    o.Authentifizierung = row.value(QStringLiteral("Authentifizierung")).toInt() != 0;
    // When openSecret fails, Passwort stays empty while the other fields are still returned.
    const std::optional<QString> password = openSecret(row.text(QStringLiteral("Passwort")));
    if (password) {
        o.Passwort = *password;
    } else if (warning) {
        *warning = QStringLiteral("Das gespeicherte Kennwort kann nicht mehr gelesen werden (Schlüsseldatei %1). "
                                  "Bitte geben Sie es in den Einstellungen neu ein.")
                       .arg(secretKeyFile());
    }
    return o;
}

bool saveEmailOptions(Database &db, const EmailOptions &options, QString *error)
{
    // The port is checked before anything is sealed or written, so a port out of range changes
    // nothing.
    if (options.Port < 1 || options.Port > 65535) {
        *error = QStringLiteral("Der Port %1 liegt nicht zwischen 1 und 65535.").arg(options.Port);
        return false;
    }
    QString sealed;
    // An empty password is stored as an empty column; an empty result from sealSecret means
    // sealing failed, with error already set.
    if (!options.Passwort.isEmpty()) {
        sealed = sealSecret(options.Passwort, error);
        if (sealed.isEmpty())
            return false;
    }
    const QString key = mailKey();
    try {
        // Delete and insert share one transaction, so a failed insert keeps the old row and a
        // successful one leaves exactly one row.
        Transaction transaction(db);
        db.execute(QStringLiteral("DELETE FROM EmailOption"));
        // The two flags are stored as -1 for true and 0 for false; loading treats any non-zero
        // value as true.
        db.execute(QStringLiteral("INSERT INTO EmailOption (Server, Port, Benutzername, Passwort, AbsenderName, "
                                  "EmailAbsender, Vertraulichkeit, Prioritaet, Lesebestaetigung, Authentifizierung) "
                                  "VALUES (:server, :port, :user, :password, :name, :address, :conf, :prio, "
                                  ":receipt, :auth)"),
                   {{QStringLiteral("server"), scrambleMailText(options.Server.trimmed(), key)},
                    {QStringLiteral("port"), options.Port},
                    {QStringLiteral("user"), scrambleMailText(options.Benutzername, key)},
                    {QStringLiteral("password"), sealed},
                    {QStringLiteral("name"), scrambleMailText(options.AbsenderName, key)},
                    {QStringLiteral("address"), scrambleMailText(options.EmailAbsender.trimmed(), key)},
                    {QStringLiteral("conf"), options.Vertraulichkeit},
                    {QStringLiteral("prio"), options.Prioritaet},
                    {QStringLiteral("receipt"), options.Lesebestaetigung ? -1 : 0},
                    {QStringLiteral("auth"), options.Authentifizierung ? -1 : 0}});
        transaction.commit();
    } catch (const DbError &e) {
        *error = e.description();
        return false;
    }
    return true;
}
