#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmmdi.h"
#include "base/appstate.h"
#include "db/database.h"
#include "masterdata/ui/frmbuchungen.h"
#include "reports/ui/frmuebersicht.h"
#include "sepa/ui/frmsepaeinzelsatz.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>

// The windows of the bookings and the archive on the smallest screen the program is made for:
// the main window as large as a 1366x768 screen lets it be, each window whole in its client
// area, in German and English, with a long client name in the lists.
class TestWindowFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FrmMDI> m_main;

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        Database &db = m_home->db();
        db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, "
                                  "BICFI) VALUES ('Sportverein Grün-Weiß Köln-Lindenthal e.V.', "
                                  "'DE98ZZZ09999999999', 'DE', '37040044', '532013000', 'Commerzbank', "
                                  "'DE89370400440532013000', 'COBADEFFXXX')"));
        db.execute(QStringLiteral(
            "INSERT INTO SEPAKoepfe (SEPAIndex, Art, Kontoinhaber, IBAN, NachrichtenID, Ausfuehrungsdatum, "
            "DatumAnlage) VALUES (1, 'DD', 'Sportverein Grün-Weiß Köln-Lindenthal e.V.', "
            "'DE89370400440532013000', 'ID-260401-0900', '2026-04-02', '2026-04-01 09:00:00')"));
        db.execute(QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, Empfaenger, IBAN, "
                                  "Betrag, Verwendungszweck, DatumAnlage) VALUES (1, 'DD', 1, 'M-1', "
                                  "'Ännchen von Tharau-Müller-Lüdenscheidt', 'DE43500105170012345678', 25, "
                                  "'Beitrag April', '2026-04-01 09:00:00')"));
        m_main = std::make_unique<FrmMDI>();
        m_main->show();
        m_main->startUp();
        // What the program takes on a 1366x768 screen below a title bar.
        m_main->resize(1366, 728);
    }

    void cleanup()
    {
        for (ChildWindow *window : ChildWindows::all())
            delete window;
        m_main.reset();
        m_home.reset();
        AppState::instance().LanguageCode = QStringLiteral("DE");
    }

    void windowsFit_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("language");
        for (const char *language : {"DE", "GB"}) {
            QTest::addRow("bookings %s", language) << "btnManuell"
                                                   << "frmBuchungen" << language;
            QTest::addRow("evaluations %s", language) << "btnAuswertung"
                                                      << "frmUebersicht" << language;
            QTest::addRow("single transaction %s", language) << ""
                                                             << "frmSEPAEinzelsatz" << language;
        }
    }

    void windowsFit()
    {
        QFETCH(QString, entry);
        QFETCH(QString, form);
        QFETCH(QString, language);
        ScriptedDialogService dialogs;
        if (AppState::instance().LanguageCode != language)
            m_main->switchLanguage();
        QCOMPARE(AppState::instance().LanguageCode, language);
        QWidget *window = nullptr;
        std::unique_ptr<FrmSEPAEinzelsatz> editor;
        if (entry.isEmpty()) {
            editor = std::make_unique<FrmSEPAEinzelsatz>();
            editor->laden(1);
            editor->show();
            window = editor.get();
        } else {
            m_main->findChild<QAction *>(entry)->trigger();
            window = ChildWindows::find(form);
        }
        QVERIFY(window);
        QCoreApplication::processEvents();
        QString where;
        QVERIFY2(fitsSmallScreen(window, &where), qPrintable(where));
        saveScreenshot(window, form + QLatin1Char('_') + language);
    }

    // Open windows follow a language switch also in the texts they set themselves: menu
    // entries, the total line, the caption of the bookings view.
    void textsFollowTheLanguageSwitch()
    {
        ScriptedDialogService dialogs;
        m_main->findChild<QAction *>(QStringLiteral("btnAuswertung"))->trigger();
        m_main->findChild<QAction *>(QStringLiteral("btnManuell"))->trigger();
        auto *evaluations = qobject_cast<FrmUebersicht *>(ChildWindows::find(QStringLiteral("frmUebersicht")));
        auto *bookings = qobject_cast<FrmBuchungen *>(ChildWindows::find(QStringLiteral("frmBuchungen")));
        QVERIFY(evaluations && bookings);
        QVERIFY(evaluations->summe()->text().startsWith(QLatin1String("Summe: ")));
        m_main->switchLanguage();
        QCOMPARE(AppState::instance().LanguageCode, QStringLiteral("GB"));
        QCOMPARE(evaluations->menu(0)->findChild<QAction *>(QStringLiteral("mnuBearbeiten"))->text(),
                 QStringLiteral("Edit"));
        QCOMPARE(evaluations->menu(1)->findChild<QAction *>(QStringLiteral("mnuVorschau"))->text(),
                 QStringLiteral("Preview"));
        QVERIFY2(evaluations->summe()->text().startsWith(QLatin1String("Sum: ")),
                 qPrintable(evaluations->summe()->text()));
        QCOMPARE(bookings->listMenu()->findChild<QAction *>(QStringLiteral("mnuEmail"))->text(),
                 QStringLiteral("Send e-mail\tCtrl+E"));
        QCOMPARE(bookings->windowTitle(), QStringLiteral("Create booking"));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
