#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmmdi.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "db/database.h"
#include "import/ui/frmdta.h"
#include "reports/ui/frmuebersicht.h"
#include "reports/ui/textrowsmodel.h"
#include "sepa/separueckgaben.h"
#include "sepa/sepawriter.h"
#include "sepa/ui/frmrueckgabeneinlesen.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/paymentlistmodel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeZone>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

using Kind = ScriptedDialogService::Kind;

namespace {
const QString kClient = QStringLiteral("Chorverein Harmonie e.V.");
const QString kClientIban = QStringLiteral("DE02120300000000202051");

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// Returned direct debits in the windows, from an empty data folder: a direct-debit file of three
// debtors is written and archived, the bank's notification with two returns (AM04 insufficient
// funds, MD06 refund) is read through the main window's menu, the evaluations window marks both
// and lists them for the period, and "Erneut einziehen" puts only the AM04 debit into the
// workspace, from where it is written like any other list.
class TestRueckgaben : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    static QDateTime moment() { return QDateTime(QDate(2026, 2, 20), QTime(10, 15, 0), QTimeZone(3600)); }

    static PaymentRow row(const QString &mandat, const QString &name, const QString &betrag, const QString &iban)
    {
        PaymentRow r;
        r.Mandat = mandat;
        r.Ausstellungsdatum = QStringLiteral("15.01.2024");
        r.Name = name;
        r.Verwendungszweck = QStringLiteral("Beitrag ") + name;
        r.Betrag = betrag;
        r.Bankname = QStringLiteral("Bank");
        r.Land = QStringLiteral("DE");
        r.IBAN = iban;
        return r;
    }

    // The client and its file of 2 March 2026, written by the real writer into the archive;
    // the payees go into the address book, as "Zahlungsleistender speichern" does.
    void archiveFile()
    {
        Database &db = m_home->db();
        db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, "
                                  "BICFI, Strasse, HausNr, PLZ, Ort) VALUES (:name, 'DE98ZZZ09999999999', 'DE', "
                                  "'12030000', '202051', 'DKB', :iban, 'BYLADEM1001', 'Chorweg', '3', '10115', "
                                  "'Berlin')"),
                   {{QStringLiteral("name"), kClient}, {QStringLiteral("iban"), kClientIban}});
        Clock::setFixed(moment());
        SepaAuftrag a;
        a.Ordner = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(a.Ordner));
        a.Art = QStringLiteral("DD");
        a.Kontoinhaber = kClient;
        a.Bankname = QStringLiteral("DKB");
        a.IBAN = kClientIban;
        a.BICFI = QStringLiteral("BYLADEM1001");
        a.ReferenzID = QStringLiteral("Beitrag Maerz");
        a.Ausfuehrungsdatum = QStringLiteral("02.03.2026");
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        a.LastCode = QStringLiteral("CORE");
        a.LastType = QStringLiteral("RCUR");
        a.Archivieren = true;
        a.bolSave = true;
        a.Zeilen = {row(QStringLiteral("M-100"), QStringLiteral("Anna Alt"), QStringLiteral("25,00"),
                        QStringLiteral("DE43500105170012345678")),
                    row(QStringLiteral("M-200"), QStringLiteral("Bernd Bau"), QStringLiteral("40,00"),
                        QStringLiteral("DE67100700000009876543")),
                    row(QStringLiteral("M-300"), QStringLiteral("Clara Chor"), QStringLiteral("25,00"),
                        QStringLiteral("DE89370400440532013000"))};
        a.Kontrollsumme = QStringLiteral("90,00 €");
        const SepaResult written = SepaDateiSchreiben(a);
        QVERIFY2(written.written(), qPrintable(written.message));
        QCOMPARE(written.sepaIndex, 1);
        // The end-to-end ids the writer gives archived rows, which the bank's files quote.
        db.execute(QStringLiteral("UPDATE SEPADetaildaten SET TransactionsID = 'ZX-' || SEPAIndex || '-' || pos"));
        Clock::setFixed(moment().addDays(18)); // 10 March, after the returns
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }
    void cleanup()
    {
        for (ChildWindow *window : ChildWindows::all())
            window->close();
        FrmUebersicht::setWiedervorlageZiel({});
        Clock::setFixed({});
        m_home.reset();
    }

    void readMarkListAndCollectAgain();
    void unreadableFileStoresNothing();
};

void TestRueckgaben::readMarkListAndCollectAgain()
{
    archiveFile();
    if (QTest::currentTestFailed())
        return;
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    dialogs.clear();

    // Read through the main window's "Sepa" menu: the outcome names the file and its counts.
    QAction *entry = toolbarEntry(window.toolBar(), QStringLiteral("btnRueckgaben"));
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Rückgaben einlesen"));
    dialogs.answerFiles({testDataPath(QStringLiteral("returns/camt054_v08_zwei.xml"))});
    QStringList counts;
    WhenModal<FrmRueckgabenErgebnis> outcome([&](FrmRueckgabenErgebnis *dialog) {
        QTreeWidgetItem *file = dialog->list()->topLevelItem(0);
        for (int column = 0; column < 5; ++column)
            counts << file->text(column);
        saveScreenshot(dialog, QStringLiteral("frmRueckgabenErgebnis"));
        dialog->reject();
    });
    entry->trigger();
    QVERIFY(outcome.seen());
    QCOMPARE(counts, (QStringList {"camt054_v08_zwei.xml", "2", "0", "0", "0"}));
    QCOMPARE(dialogs.count(Kind::Message), 0);

    // The archive view marks the file and the two returned transactions with their reason.
    window.runCommand(QStringLiteral("btnAuswertung"));
    auto *w = qobject_cast<FrmUebersicht *>(ChildWindows::find(QStringLiteral("frmUebersicht")));
    QVERIFY(w);
    QCOMPARE(w->model(0)->rowCount(), 1);
    QCOMPARE(w->model(0)->row(0).at(8), QStringLiteral("2 (AM04, MD06)"));
    QVERIFY(w->model(0)->marked(0));
    w->tabs()->setCurrentIndex(1);
    QCOMPARE(w->model(1)->rowCount(), 3);
    QStringList reasons;
    for (int r = 0; r < 3; ++r)
        reasons << w->model(1)->row(r).at(3) + QLatin1Char(' ') + w->model(1)->row(r).at(10)
                + (w->model(1)->marked(r) ? QStringLiteral(" *") : QString());
    QCOMPARE(reasons,
             (QStringList {"Anna Alt AM04 Deckung unzureichend *",
                           "Bernd Bau MD06 Erstattung auf Verlangen des Zahlungspflichtigen *", "Clara Chor "}));

    // The period list shows both and exports them.
    w->tabs()->setCurrentIndex(FrmUebersicht::TabRueckgaben);
    TextRowsModel *list = w->model(FrmUebersicht::TabRueckgaben);
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->row(0).mid(2, 3), (QStringList {"M-100", "Anna Alt", "DE43500105170012345678"}));
    QCOMPARE(list->row(0).at(6), QStringLiteral("3,00 €"));
    QCOMPARE(list->row(0).at(8), QStringLiteral("06.03.2026"));
    QCOMPARE(list->row(1).at(7), QStringLiteral("MD06 Erstattung auf Verlangen des Zahlungspflichtigen"));
    saveScreenshot(w, QStringLiteral("frmUebersicht_Rueckgaben"));
    // A period before the returns shows none.
    w->filter(FrmUebersicht::TabRueckgaben, 2)->setDate(QDate(2026, 3, 5));
    w->listeLaden(FrmUebersicht::TabRueckgaben);
    QCOMPARE(list->rowCount(), 0);
    w->filter(FrmUebersicht::TabRueckgaben, 2)->setDate(QDate(2026, 3, 31));
    w->listeLaden(FrmUebersicht::TabRueckgaben);
    QCOMPARE(list->rowCount(), 2);
    const QString exported = m_home->path(QStringLiteral("rueckgaben.txt"));
    dialogs.answerFile(exported);
    w->Exportieren(FrmUebersicht::TabRueckgaben, false);
    const QString text = readText(exported);
    QVERIFY2(text.contains(QLatin1String("M-100")) && text.contains(QLatin1String("M-200")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("AM04 Deckung unzureichend")), qPrintable(text));

    // "Erneut einziehen" on all rows: MD06 is named and left out, AM04 goes to the workspace.
    // (The export left its last row selected; without a selection all rows count.)
    w->list(FrmUebersicht::TabRueckgaben)->clearSelection();
    dialogs.clear();
    QVERIFY(w->ErneutEinziehen());
    const QStringList messages = dialogs.texts(Kind::Message);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QLatin1String("(M-200, Bernd Bau)"))
                 && messages.first().contains(QLatin1String("MD06")),
             qPrintable(messages.first()));
    auto *dta = qobject_cast<FrmDTA *>(ChildWindows::find(QStringLiteral("frmDTA")));
    QVERIFY(dta);
    QCOMPARE(dta->paymentModel()->rowCount(), 1);
    QCOMPARE(dta->paymentModel()->rows().first().Mandat, QStringLiteral("M-100"));
    QCOMPARE(dta->paymentModel()->rows().first().Betrag, QStringLiteral("25,00 €")); // charges not added
    QCOMPARE(dta->field(0)->text(), kClientIban);
    QCOMPARE(dta->field(3)->text(), QStringLiteral("12030000"));
    QCOMPARE(dta->sumField(0)->text(), QStringLiteral("1"));
    QCOMPARE(dta->tabs()->currentIndex(), 1);
    QVERIFY(dta->sepaButton()->isEnabled());
    saveScreenshot(dta, QStringLiteral("frmDTA_Wiedervorlage"));

    // Written like any other list; the file is valid and the return counts as collected.
    const QString out = m_home->path(QStringLiteral("neu"));
    QVERIFY(QDir().mkpath(out));
    bool written = false;
    QString codes;
    WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
        // The returned file's kind and sequence are proposed.
        codes = dialog->cmbLcCode()->value() + QLatin1Char('/') + dialog->cmbSeqType()->value();
        dialog->txtLW()->setText(out);
        written = dialog->SepaDateiErstellen();
        dialog->accept();
    });
    dta->sepaButton()->click();
    QVERIFY(sepa.seen());
    QVERIFY(written);
    QCOMPARE(codes, QStringLiteral("CORE/RCUR"));
    const QString path = out + QStringLiteral("/SEPA-LST.XML");
    const QStringList errors = sepaSchemaErrors(path);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QString xml = readText(path);
    QVERIFY(xml.contains(QLatin1String("<MndtId>M-100</MndtId>")));
    QVERIFY(!xml.contains(QLatin1String("M-200")));
    QVERIFY(xml.contains(QLatin1String("<InstdAmt Ccy=\"EUR\">25.00</InstdAmt>")));
    const QList<SepaRueckgabe> stored = sepaRueckgabenListe(m_home->db());
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).neuSepaIndex, 2);
    QCOMPARE(stored.at(1).neuSepaIndex, 0);
    // The open returns list shows the new file without "Aktualisieren".
    QCOMPARE(list->row(0).at(9), QStringLiteral("2"));

    // Nothing is offered a second time.
    dialogs.clear();
    QVERIFY(!w->ErneutEinziehen());
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().contains(QLatin1String("schon mit Datei 2")));
}

void TestRueckgaben::unreadableFileStoresNothing()
{
    archiveFile();
    if (QTest::currentTestFailed())
        return;
    ScriptedDialogService dialogs;
    auto *w = openChild<FrmUebersicht>();
    w->tabs()->setCurrentIndex(FrmUebersicht::TabRueckgaben);
    const QString notABankFile = m_home->writeFile(QStringLiteral("brief.xml"), "<Brief>Hallo</Brief>");
    const QString good = testDataPath(QStringLiteral("returns/camt054_v02_unbekannt.xml"));
    dialogs.answerFiles({notABankFile, good});
    QStringList lines;
    QString header;
    WhenModal<FrmRueckgabenErgebnis> outcome([&](FrmRueckgabenErgebnis *dialog) {
        header = dialog->list()->headerItem()->text(5);
        for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *file = dialog->list()->topLevelItem(i);
            lines << file->text(0) + QLatin1Char('|') + file->text(1) + QLatin1Char('|') + file->text(3);
            for (int c = 0; c < file->childCount(); ++c)
                lines << QStringLiteral("  ") + file->child(c)->text(0);
        }
        dialog->reject();
    });
    w->einlesenButton()->click();
    QVERIFY(outcome.seen());
    // The unreadable file is named in a message and in the outcome; nothing of it is stored.
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Critical);
    QVERIFY2(dialogs.texts(Kind::Message).first().contains(QLatin1String("brief.xml")),
             qPrintable(dialogs.texts(Kind::Message).first()));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("brief.xml|nicht gelesen|"));
    QCOMPARE(lines.at(2), QStringLiteral("camt054_v02_unbekannt.xml|0|1"));
    // The unmatched entry is listed with what it carried.
    QVERIFY2(lines.at(3).contains(QLatin1String("M-999")) && lines.at(3).contains(QLatin1String("Zora Zimmer")),
             qPrintable(lines.at(3)));
    // … and with why, in the window's language.
    QVERIFY2(lines.at(3).startsWith(
                 QStringLiteral("  nicht zugeordnet: kein Archivsatz mit dieser End-to-End-ID und Mandatsreferenz\t")),
             qPrintable(lines.at(3)));
    QCOMPARE(header, QStringLiteral("Nicht gebucht"));
    QCOMPARE(w->model(FrmUebersicht::TabRueckgaben)->rowCount(), 0);
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM SEPARueckgaben")).toInt(), 0);

    // Without returns in the period "Erneut einziehen" says so.
    dialogs.clear();
    QVERIFY(!w->ErneutEinziehen());
    QCOMPARE(dialogs.count(Kind::Message), 1);
}

QTEST_MAIN(TestRueckgaben)
#include "tst_rueckgaben.moc"
