#include "support/testsupport.h"
#include "uitest.h"

#include "base/settings.h"
#include "db/database.h"
#include "import/ui/frmdbauswahl.h"
#include "import/ui/frmdta.h"
#include "import/ui/frmeinstellung.h"
#include "import/ui/sourcelistmodel.h"
#include "messages/messages.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using Kind = ScriptedDialogService::Kind;

// "Laden" › "Aus Datenbank": the source window on a SQLite file and an Access file, through
// the transfer file into the workspace's source list.
class TestFrmDBAuswahl : public QObject
{
    Q_OBJECT

    static QString makeSource(const TestHome &home)
    {
        const QString path = home.path(QStringLiteral("quelle.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("quelle"));
            db.setDatabaseName(path);
            if (!db.open())
                return {};
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE \"Mitglieder 2024\" (Mandat TEXT, Name TEXT, Zweck TEXT, Betrag REAL, "
                                  "BLZ TEXT, Konto TEXT, Land TEXT, IBAN TEXT)"));
            q.exec(QStringLiteral("INSERT INTO \"Mitglieder 2024\" VALUES ('M-1', 'Erika Muster', 'Beitrag', 12.5, "
                                  "'37040044', '532013000', 'DE', NULL), ('M-2', 'Sean O''Brien', 'Beitrag', 99.99, "
                                  "NULL, NULL, 'DE', 'DE89370400440532013000'), ('M-3', 'Max Beispiel', 'Spende', "
                                  "250, '37040044', '532013000', 'DE', NULL)"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("quelle"));
        return path;
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    void cleanup()
    {
        for (ChildWindow *window : ChildWindows::all())
            delete window;
    }

    // The checked rows of a filtered SQLite table reach the source list; the transfer file is
    // gone afterwards and the settings keep the source.
    void sqliteIntoWorkspace()
    {
        TestHome home;
        QVERIFY(home.open());
        const QString source = makeSource(home);
        QVERIFY(!source.isEmpty());
        ScriptedDialogService dialogs;
        auto *dta = openChild<FrmDTA>();
        QString statement;
        WhenModal<FrmEinstellung> settings([](FrmEinstellung *dialog) { dialog->takeOverButton()->click(); });
        WhenModal<FrmDBAuswahl> window([&](FrmDBAuswahl *w) {
            w->setKind(OutsideKind::File);
            w->setSource(source);
            w->Oeffnen();
            QCOMPARE(w->tableList()->count(), 1);
            w->tableList()->setCurrentRow(0);
            w->ObjektWaehlen(true, w->tableList()->item(0)->text());
            statement = w->statement();
            w->setFilter({QStringLiteral("Name"), QStringLiteral("like"), QStringLiteral("*e*")});
            w->Filtern();
            saveScreenshot(w, QStringLiteral("frmDBAuswahl"));
            QCOMPARE(w->resultList()->topLevelItemCount(), 3);
            w->AlleAuswaehlen(true);
            w->resultList()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            w->Uebertragen();
        });
        dta->fromDatabaseAction()->trigger();
        QVERIFY(window.seen());
        QVERIFY(settings.seen());
        QCOMPARE(statement,
                 QStringLiteral("SELECT \"Mandat\", \"Name\", \"Zweck\", \"Betrag\", \"BLZ\", \"Konto\", "
                                "\"Land\", \"IBAN\" FROM \"Mitglieder 2024\""));
        QCOMPARE(dialogs.texts(Kind::Message), QStringList());
        QCOMPARE(dta->sourceModel()->rowCount(), 2);
        QCOMPARE(dta->sourceModel()->rows().at(1).Name, QStringLiteral("Sean O'Brien"));
        QCOMPARE(dta->sourceModel()->rows().at(0).Betrag, QStringLiteral("12,50"));
        QVERIFY(!QFile::exists(home.path(QStringLiteral("DB_Export.csv"))));
        QCOMPARE(Settings::read(QStringLiteral("LW_DB")), source);
        QCOMPARE(Settings::read(QStringLiteral("LW_Opt")), QStringLiteral("0"));
    }

    // Refusals the window shows: a statement that writes, a result too short for the transfer.
    void refusals()
    {
        TestHome home;
        QVERIFY(home.open());
        const QString source = makeSource(home);
        ScriptedDialogService dialogs;
        FrmDBAuswahl w;
        w.setKind(OutsideKind::File);
        w.setSource(source);
        w.setStatement(QStringLiteral("DELETE FROM \"Mitglieder 2024\""));
        w.Filtern();
        QCOMPARE(dialogs.texts(Kind::Message).value(0), MessageText(90));
        w.setStatement(QStringLiteral("SELECT Mandat, Name FROM \"Mitglieder 2024\""));
        w.Filtern();
        QCOMPARE(w.resultList()->topLevelItemCount(), 3);
        w.Uebertragen();
        QVERIFY(dialogs.texts(Kind::Message)
                    .value(1)
                    .endsWith(QStringLiteral("Verwendungszweck, Betrag, BLZ, Konto, Land, IBAN")));
        QVERIFY(w.transferFile().isEmpty());
        QVERIFY(!QFile::exists(home.path(QStringLiteral("DB_Export.csv"))));
        // A connect string keeps its password out of the settings.
        w.setKind(OutsideKind::ConnectString);
        w.setSource(QStringLiteral("DSN=Kasse;UID=max;PWD=geheim"));
        w.reject();
        QCOMPARE(Settings::read(QStringLiteral("LW_DB")), QStringLiteral("DSN=Kasse;UID=max;"));
        QCOMPARE(Settings::read(QStringLiteral("LW_Opt")), QStringLiteral("2"));
    }

    // An Access file lists its tables and shows the rows of one, read in place.
    void accessFile()
    {
        TestHome home;
        QVERIFY(home.open());
        ScriptedDialogService dialogs;
        FrmDBAuswahl w;
        w.setKind(OutsideKind::File);
        w.setSource(sharedPath(QStringLiteral("data/mdb/nwind.mdb")));
        w.Oeffnen();
        QVERIFY(!w.tableList()->findItems(QStringLiteral("Order Details"), Qt::MatchExactly).isEmpty());
        w.ObjektWaehlen(true, QStringLiteral("Customers"));
        w.setFilter({QStringLiteral("Country"), QStringLiteral("="), QStringLiteral("Germany")});
        w.Filtern();
        QCOMPARE(dialogs.texts(Kind::Message), QStringList());
        QVERIFY(w.resultList()->topLevelItemCount() > 0);
        for (int i = 0; i < w.resultList()->topLevelItemCount(); ++i)
            QCOMPARE(w.resultList()->topLevelItem(i)->text(8), QStringLiteral("Germany"));
    }
};

QTEST_MAIN(TestFrmDBAuswahl)
#include "tst_frmdbauswahl.moc"
