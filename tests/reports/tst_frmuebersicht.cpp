/*
 * Exercises the evaluations window FrmUebersicht against a freshly opened test home whose database
 * holds one client, one accounting account, one address-book payee and three archived SEPA files
 * written by SepaDateiSchreiben in init. Each test opens the window through openChild while a
 * ScriptedDialogService answers its questions and records its messages. The tests then drive
 * filters, tabs and menu actions, and check the row models, the sum label, the chart, the
 * rewritten XML or the text of a rendered report. Helpers select a file row by its archive key,
 * render the visible ReportPreview to PDF and read it back, and read the next SEPA number from
 * NummernKreise. cleanup closes the child windows, drops the home and clears the fixed clock, so
 * no test carries state into the next.
 */
#include "reportfixture.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "db/database.h"
#include "masterdata/buchungen.h"
#include "messages/messages.h"
#include "reports/auswertung.h"
#include "reports/ui/frmuebersicht.h"
#include "reports/ui/textrowsmodel.h"
#include "sepa/rueckgabegruende.h"
#include "sepa/sepaarchive.h"
#include "sepa/sepacodes.h"
#include "sepa/sepawriter.h"
#include "sepa/ui/frmsepa.h"
#include "sepa/ui/frmsepaeinzelsatz.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/reportpreview.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTreeView>

#include <memory>
#include <tuple>

using Kind = ScriptedDialogService::Kind;

// The evaluations window on a real archive: the files list, editing one file's transaction
// and writing the file again, deleting files with the number range following, and the
// statistics with their chart.
class TestFrmUebersicht : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Archive keys returned by the three archive calls in init. init checks they are 1, 2 and 3,
    // and the tests depend on that when they call select(w, n) or use SQL with WHERE SEPAIndex =
    // n.
    QList<qint32> m_files;

    // Shared client name for the Anweisender row, each archived file's account holder and the
    // direct list queries. The window's client drop-downs start on this name, as
    // everyDropDownCanBeCleared checks.
    static QString client() { return QStringLiteral("Sportverein Grün-Weiß Köln e.V."); }

    // Writes a one-row SEPA order of kind art through SepaDateiSchreiben with Archivieren set, so
    // that header and detail rows land in the archive tables. It returns the archive key. On a
    // failed write it only warns, and init's QCOMPARE on the keys then fails.
    qint32 archive(const QString &art, const QDate &date, const QString &betrag)
    {
        SepaAuftrag a;
        a.Ordner = m_home->path(QStringLiteral("out"));
        a.Art = art;
        a.Kontoinhaber = client();
        a.Bankname = QStringLiteral("Commerzbank");
        a.IBAN = QStringLiteral("DE89370400440532013000");
        a.BICFI = QStringLiteral("COBADEFFXXX");
        a.ReferenzID = QStringLiteral("NOTPROVIDED");
        a.Ausfuehrungsdatum = date.toString(Qt::ISODate);
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        // Only direct debits ("DD") get the CORE instrument and the RCUR sequence type; for a
        // transfer both stay empty. The statistics tab later shows such a debit as
        // "Folge-Lastschrift".
        a.LastCode = art == QLatin1String("DD") ? QStringLiteral("CORE") : QString();
        a.LastType = art == QLatin1String("DD") ? QStringLiteral("RCUR") : QString();
        a.PainVersion = sepaArtVonCode(art)->painVersion;
        a.Archivieren = true;
        PaymentRow r;
        r.Mandat = QStringLiteral("M-1");
        r.Ausstellungsdatum = QStringLiteral("15.01.2024");
        r.Name = QStringLiteral("Änne Köhler");
        r.Verwendungszweck = QStringLiteral("Beitrag");
        r.Betrag = betrag;
        r.Land = QStringLiteral("DE");
        r.IBAN = QStringLiteral("DE43500105170012345678");
        a.Zeilen = {r};
        // The control sum and record count must agree with the single row: the same amount string,
        // e.g. "10,00" with a German decimal comma, and a count of "1".
        a.Kontrollsumme = betrag;
        a.AnzahlDatensaetze = QStringLiteral("1");
        const SepaResult result = SepaDateiSchreiben(a);
        if (!result.written())
            qWarning() << result.message;
        // Only the XML file is deleted; the archive rows stay behind. The out folder therefore
        // holds no file, and the rewrite tests look for their output in a separate folder.
        QFile::remove(result.path);
        return result.sepaIndex;
    }

    // Scans every row of the files tab and makes current each row whose key equals index, so with
    // duplicate keys the last match wins. If no row matches, the current index is left unchanged.
    static void select(FrmUebersicht *w, qint32 index)
    {
        for (int row = 0; row < w->model(0)->rowCount(); ++row) {
            if (w->model(0)->key(row) == index)
                w->list(0)->setCurrentIndex(w->model(0)->index(row, 0));
        }
    }

    // The report a menu entry of the tab shows, written to PDF and read back as text.
    static QString previewText(FrmUebersicht *w, int tab, QString *report = nullptr)
    {
        // Triggering "mnuVorschau" opens the report. The preview is then found by searching all
        // widgets for a visible ReportPreview, and the last one found is used. If none is visible,
        // an empty string comes back and the caller's contains check fails.
        w->menu(tab)->findChild<QAction *>(QStringLiteral("mnuVorschau"))->trigger();
        ReportPreview *preview = nullptr;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *p = qobject_cast<ReportPreview *>(widget); p && p->isVisible())
                preview = p;
        }
        if (!preview)
            return {};
        // The preview's objectName identifies the report, and callers compare it against names
        // such as "rptStatistik".
        if (report)
            *report = preview->objectName();
        // The PDF goes into a temporary directory that is removed when out leaves scope. Only the
        // extracted text survives.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("bericht.pdf"));
        QString error;
        const bool written = BandRenderer(preview->report()).writePdf(pdf, &error);
        preview->close();
        // After the close, posted deferred deletes are processed right away, so a preview
        // scheduled for deletion is gone before the next lookup through allWidgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!written)
            qWarning("%s", qPrintable(error));
        // The pages' text is joined with spaces and simplified, so callers can match phrases that
        // span line breaks in the PDF.
        return ReportFixture::simplified(ReportFixture::pdfPages(pdf).join(QLatin1Char(' ')));
    }

    // The next archive key is the stored 'SEPAIndex' value plus one; for example, a stored 3
    // yields 4.
    int nextKey() const
    {
        return m_home->db()
                   .scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'"))
                   .toInt()
            + 1;
    }

private slots:
    // Runs once, before the first test.
    void initTestCase() { prepareUiTest(); }

    // Every test gets its own TestHome and a clock fixed at 20.11.2026 09:00 UTC+1, so any date
    // the code derives from the clock can be repeated.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        QVERIFY(QDir().mkpath(m_home->path(QStringLiteral("out"))));
        Clock::setFixed(QDateTime(QDate(2026, 11, 20), QTime(9, 0), QTimeZone(3600)));
        // The client row repeats the account data used by archive(). The payee M-1 is linked to
        // account 4711, "Beiträge", which the statistics tab shows in its account column.
        m_home->db().execute(
            QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) "
                           "VALUES (:name, 'DE98ZZZ09999999999', 'DE', '37040044', '532013000', 'Commerzbank', "
                           "'DE89370400440532013000', 'COBADEFFXXX')"),
            {{QStringLiteral("name"), client()}});
        m_home->db().execute(QStringLiteral("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('4711', "
                                            "'Beiträge')"));
        m_home->db().execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Land, Fibukonto) VALUES "
                                            "('M-1', 'Änne Köhler', 'DE43500105170012345678', 'DE', '4711')"));
        // The three files are a 10,00 debit on 30.10.2026, a 4,00 transfer on 03.11.2026 and a
        // 20,00 debit on 01.12.2026. The totals checked later all come from these three amounts.
        m_files = {archive(QStringLiteral("DD"), QDate(2026, 10, 30), QStringLiteral("10,00")),
                   archive(QStringLiteral("TRF"), QDate(2026, 11, 3), QStringLiteral("4,00")),
                   archive(QStringLiteral("DD"), QDate(2026, 12, 1), QStringLiteral("20,00"))};
        QCOMPARE(m_files, (QList<qint32> {1, 2, 3}));
    }

    // The windows are closed before the home and its database are destroyed. The clock is then set
    // back to a null QDateTime.
    void cleanup()
    {
        closeChildWindows();
        m_home.reset();
        Clock::setFixed(QDateTime());
    }

    void filesListFollowsTheFilters()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        QCOMPARE(w->tabs()->currentIndex(), 0);
        // With the default filters, all three files are listed.
        QCOMPARE(w->model(0)->rowCount(), 3);
        QCOMPARE(w->model(0)->row(1).at(2), QStringLiteral("Überweisung"));
        // The files tab shows transfers as negative and debits as positive, so the total is 10,00
        // − 4,00 + 20,00 = 26,00.
        QCOMPARE(w->model(0)->row(1).at(7), QStringLiteral("-4,00 €"));
        QCOMPARE(w->summe()->text(), QStringLiteral("Summe: 26,00 €"));

        // No client and no dates: every file of every client.
        w->filter(0, 0)->setText(QString());
        w->filter(0, 1)->setText(QString());
        // With the to-date at 30.11.2026, only the files dated 30.10 and 03.11 remain; the 01.12
        // debit drops out, leaving 2 rows.
        w->filter(0, 2)->setDate(QDate(2026, 11, 30));
        // The setters above do not reload the list, so listeLaden(0) rebuilds the files tab from
        // the new filters.
        w->listeLaden(0);
        QCOMPARE(w->model(0)->rowCount(), 2);
        saveScreenshot(w, QStringLiteral("frmuebersicht"));
    }

    // The road of a correction: the file is opened from the list, one amount changed, the
    // file written again; it is valid and carries the new amount.
    void editAndWriteAgain()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        // File 1 is the 10,00 direct debit.
        select(w, 1);
        // Runs when FrmSEPAEinzelsatz opens modally. It switches editing on, sets field 9 to 12,50
        // €, stores the change with speichern and only then rejects, so the stored change survives
        // the reject. edit.seen() proves the dialog really opened.
        WhenModal<FrmSEPAEinzelsatz> edit([](FrmSEPAEinzelsatz *dialog) {
            dialog->chkBearbeiten()->setChecked(true);
            dialog->txt(9)->setText(QStringLiteral("12,50 €"));
            dialog->speichern();
            dialog->reject();
        });
        w->Bearbeiten();
        QVERIFY(edit.seen());

        const QString out = m_home->path(QStringLiteral("neu"));
        QVERIFY(QDir().mkpath(out));
        // Setting "LW" points the rewrite at the new folder, where the file is then expected as
        // SEPA-LST.XML.
        Settings::save(QStringLiteral("LW"), out);
        select(w, 1);
        // Queues a yes for the confirmation that ErneutErstellen asks.
        dialogs.answerQuestion(true);
        QString shownSum;
        // Field 7 is read before SepaDateiErstellen, so the check shows what the user saw before
        // the file was written.
        WhenModal<FrmSEPA> create([&shownSum](FrmSEPA *dialog) {
            shownSum = dialog->txtSepa(7)->text();
            dialog->SepaDateiErstellen();
            dialog->reject();
        });
        QVERIFY(w->ErneutErstellen());
        // The dialog shows the sum the file is written with, the corrected one.
        QCOMPARE(shownSum, QStringLiteral("12,50 €"));
        QVERIFY(create.seen());
        const QString path = out + QStringLiteral("/SEPA-LST.XML");
        // Any schema violations are joined into the failure message, so a failing run names them.
        const QStringList errors = sepaSchemaErrors(path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        // The XML uses a decimal point. Both the instructed amount and the control sum read 12.50,
        // not the old 10,00, so the header sum was derived from the edited row.
        QVERIFY(xml.contains("<InstdAmt Ccy=\"EUR\">12.50</InstdAmt>"));
        QVERIFY(xml.contains("<CtrlSum>12.50</CtrlSum>"));
    }

    // The accompanying sheet offered after writing a file again describes that file: its own
    // message identifier and collection date, and the count and sum of the rows it holds.
    void theSheetAfterWritingAgainDescribesTheNewFile()
    {
        ScriptedDialogService dialogs;
        // A row corrected in an archive of an earlier version, whose header kept the old sum.
        m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET Betrag = 12.5 WHERE SEPAIndex = 1"));
        // The old message identifier is read before the rewrite so that the sheet can later be
        // checked not to carry it.
        const QString oldId = m_home->db()
                                  .scalar(QStringLiteral("SELECT NachrichtenID FROM SEPAKoepfe WHERE SEPAIndex = 1"))
                                  .toString();
        // The clock is moved to 24.11.2026 14:05, the date that must appear on the sheet.
        Clock::setFixed(QDateTime(QDate(2026, 11, 24), QTime(14, 5), QTimeZone(3600)));
        auto *w = openChild<FrmUebersicht>();
        const QString out = m_home->path(QStringLiteral("neu"));
        QVERIFY(QDir().mkpath(out));
        Settings::save(QStringLiteral("LW"), out);
        select(w, 1);
        dialogs.answerQuestion(true); // write again
        dialogs.answerQuestion(true); // the accompanying sheet
        WhenModal<FrmSEPA> create([](FrmSEPA *dialog) {
            dialog->SepaDateiErstellen();
            dialog->reject();
        });
        QVERIFY(w->ErneutErstellen());
        QVERIFY(create.seen());
        // Exactly two questions were asked, in this order.
        QCOMPARE(dialogs.texts(Kind::Question), (QStringList {MessageText(56), MessageText(52)}));
        QFile file(out + QStringLiteral("/SEPA-LST.XML"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        // section(..., 1, 1) takes the text after the first opening tag, and section(..., 0, 0)
        // cuts it at the closing tag. A missing tag gives an empty string, which the next check
        // rejects.
        const QString msgId = xml.section(QStringLiteral("<MsgId>"), 1, 1).section(QStringLiteral("</MsgId>"), 0, 0);
        const QDate collected = QDate::fromString(
            xml.section(QStringLiteral("<ReqdColltnDt>"), 1, 1).section(QStringLiteral("</ReqdColltnDt>"), 0, 0),
            Qt::ISODate);
        QVERIFY(!msgId.isEmpty() && msgId != oldId);
        QVERIFY(collected.isValid());

        // This preview was opened by the yes to the sheet question, not by a menu entry, so
        // previewText cannot be used here.
        ReportPreview *preview = nullptr;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *p = qobject_cast<ReportPreview *>(widget); p && p->isVisible())
                preview = p;
        }
        QVERIFY(preview);
        QTemporaryDir pdfDir;
        const QString pdf = pdfDir.filePath(QStringLiteral("zettel.pdf"));
        QString error;
        QVERIFY2(BandRenderer(preview->report()).writePdf(pdf, &error), qPrintable(error));
        preview->close();
        const QString text = ReportFixture::simplified(ReportFixture::pdfPages(pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(msgId), qPrintable(text));
        QVERIFY(!text.contains(oldId));
        // The collection date from the new XML appears in German form. 24.11.2026 is the fixed
        // clock's day. The sum 12,50 comes from the detail row, not from the header's old 10,00.
        QVERIFY(text.contains(collected.toString(QStringLiteral("dd.MM.yyyy"))));
        QVERIFY(text.contains(QStringLiteral("24.11.2026")));
        QVERIFY(text.contains(QStringLiteral("Summe: 12,50 €")));
    }

    void deletingResetsTheNumberRange_data()
    {
        // Each row gives the file to delete, the answer to the question, the number of files left
        // and the expected next key.
        QTest::addColumn<qint32>("file");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("next");
        // With the range stored at 9, deleting file 3 leaves 1 and 2, so the next key is 3.
        // Deleting file 2 leaves a highest key of 3, so the next is 4. Answering No deletes
        // nothing, yet the range still drops from 9 to 3, so the next key is 4.
        QTest::newRow("the highest: its number is reused") << 3 << true << 2 << 3;
        QTest::newRow("one in the middle") << 2 << true << 2 << 4;
        QTest::newRow("answered No") << 3 << false << 3 << 4;
    }

    void deletingResetsTheNumberRange()
    {
        QFETCH(qint32, file);
        QFETCH(bool, yes);
        QFETCH(int, files);
        QFETCH(int, next);
        // A number range that ran ahead of the archive is set back by any delete command; another
        // range, stored before it, is left alone.
        m_home->db().execute(QStringLiteral("DELETE FROM NummernKreise"));
        // The 'Rechnung' row is stored before 'SEPAIndex' and must keep its value 77 after the
        // reset.
        m_home->db().execute(
            QStringLiteral("INSERT INTO NummernKreise (Schluessel, Wert) VALUES ('Rechnung', 77), ('SEPAIndex', 9)"));
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        // A to-date at the end of the year brings the 01.12 file into the list, so every key in
        // the data rows can be selected.
        w->filter(0, 2)->setDate(QDate(2026, 12, 31));
        w->listeLaden(0);
        select(w, file);
        dialogs.answerQuestion(yes);
        // Loeschen returns the answer given: true when confirmed, false when declined.
        QCOMPARE(w->Loeschen(), yes);
        // The same single question is asked whether the answer is yes or no.
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(57)});
        QCOMPARE(w->model(0)->rowCount(), files);
        QCOMPARE(nextKey(), next);
        QCOMPARE(
            m_home->db().scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'Rechnung'")).toInt(),
            77);
    }

    // Deletes all three files directly through sepaArchivLoeschen, without the window.
    void anEmptyArchiveStartsAtOne()
    {
        Database &db = m_home->db();
        for (qint32 index : m_files)
            QVERIFY(sepaArchivLoeschen(db, index));
        // Deleting a key that is already gone returns false.
        QVERIFY(!sepaArchivLoeschen(db, 1));
        sepaNummernkreisZuruecksetzen(db);
        // Once no file is left, the reset makes nextKey return 1.
        QCOMPARE(nextKey(), 1);
    }

    // With no account chosen every account counts ("*"); the chart shows the months of the
    // period, direct debits and transfers apart.
    void statisticsAndChart()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        // On tab 1, field 1 is the from-date, field 2 the to-date and field 4 the account.
        // selectListRow(-1) clears the account choice.
        w->filter(1, 1)->setDate(QDate(2026, 1, 1));
        w->filter(1, 2)->setDate(QDate(2026, 12, 31));
        w->filter(1, 4)->selectListRow(-1);
        // Switching to tab 1 loads its list; no explicit listeLaden is needed.
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(w->model(1)->rowCount(), 3);
        QCOMPARE(w->model(1)->row(0).at(9), QStringLiteral("Beiträge"));
        // The payee's column holds names and is headed so.
        QCOMPARE(w->model(1)->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Name"));
        // The statistics use the opposite sign to the files tab, with debits negative: −10 + 4 −
        // 20 = −26.
        QCOMPARE(w->summe()->text(), QStringLiteral("Summe: -26,00 €"));
        const auto *series = qobject_cast<QBarSeries *>(w->chart()->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->barSets().size(), 2);
        QCOMPARE(series->barSets().at(0)->count(), 3); // October, November, December
        // The bars hold magnitudes, so October's debit is 10.0 although the list shows −10,00.
        QCOMPARE(series->barSets().at(0)->at(0), 10.0);
        QCOMPARE(series->barSets().at(1)->at(1), 4.0);
        // The amounts' axis in round steps with the currency.
        auto *axis = qobject_cast<QCategoryAxis *>(w->chart()->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        // The highest monthly bar is December's 20, which gives labels every 5 € from 0 up to 20.
        QCOMPARE(axis->categoriesLabels(), (QStringList {"0 €", "5 €", "10 €", "15 €", "20 €"}));
        saveScreenshot(w, QStringLiteral("frmuebersicht_statistik"));

        // A period without transactions: no bars and no scale, and the chart says so.
        w->filter(1, 2)->setDate(QDate(2026, 2, 28));
        w->listeLaden(1);
        QCOMPARE(w->model(1)->rowCount(), 0);
        QVERIFY(w->chart()->chart()->series().isEmpty());
        QVERIFY(w->chart()->chart()->axes().isEmpty());
        QCOMPARE(w->chart()->chart()->title(), QStringLiteral("Summen je Monat: keine Daten"));
        // The to-date is restored without a reload. The checks that follow call SepaStatistikListe
        // directly.
        w->filter(1, 2)->setDate(QDate(2026, 12, 31));

        // An account nobody has: nothing.
        m_home->db().execute(QStringLiteral("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('9999', 'Leer')"));
        // Account 9999 exists, but no payee is linked to it.
        const StatistikListe none = SepaStatistikListe(m_home->db(), client(), QDate(2026, 1, 1), QDate(2026, 12, 31),
                                                       QStringLiteral("9999"), QString());
        QVERIFY(none.rows.isEmpty());

        // A payee without an accounting account counts with every account chosen, and alone
        // under "Ohne Zuordnung" ("*").
        m_home->db().execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Land) VALUES "
                                            "('M-2', 'Olaf Ohnekonto', 'DE02500105171000000001', 'DE')"));
        // Adds a second row to file 1: position 2, amount 3, for a payee M-2 who has no Fibukonto.
        m_home->db().execute(QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, Empfaenger, "
                                            "IBAN, Betrag) VALUES (1, 'DD', 2, 'M-2', 'Olaf Ohnekonto', "
                                            "'DE02500105171000000001', 3)"));
        const StatistikListe all
            = SepaStatistikListe(m_home->db(), client(), QDate(2026, 1, 1), QDate(2026, 12, 31), QString(), QString());
        // Across all accounts there are 4 rows: −10 − 3 + 4 − 20 = −29,00, i.e. −2900 cents.
        QCOMPARE(all.rows.size(), 4);
        QCOMPARE(all.summeCent, qint64(-2900));
        // "*" selects only payees without an account, which leaves the added M-2 row.
        const StatistikListe ohne = SepaStatistikListe(m_home->db(), client(), QDate(2026, 1, 1), QDate(2026, 12, 31),
                                                       QStringLiteral("*"), QString());
        QCOMPARE(ohne.rows.size(), 1);
        QCOMPARE(ohne.rows.text(0, 3), QStringLiteral("Olaf Ohnekonto"));
    }

    // The statistics rows show every cell as loaded, and sorting by a column carries each row's
    // key and return mark along with its texts.
    void monthAxisSteps_data()
    {
        // Each row gives the highest monthly value and the expected axis step and top. For
        // example, 67.3 gives step 20 and top 80, the first multiple of 20 at or above it. 400
        // lies exactly on a step and stays the top. Both 0.4 and 0 give step 1 and top 1.
        QTest::addColumn<double>("highest");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("top");
        QTest::newRow("tens") << 67.3 << qint64(20) << qint64(80);
        QTest::newRow("small") << 10.0 << qint64(5) << qint64(10);
        QTest::newRow("below one euro") << 0.4 << qint64(1) << qint64(1);
        QTest::newRow("on a step") << 400.0 << qint64(100) << qint64(400);
        QTest::newRow("thousands") << 1234.0 << qint64(500) << qint64(1500);
        // Just under four million rounds up to 4000000 with steps of one million.
        QTest::newRow("millions") << 3999999.99 << qint64(1000000) << qint64(4000000);
        QTest::newRow("nothing") << 0.0 << qint64(1) << qint64(1);
    }

    void monthAxisSteps()
    {
        QFETCH(double, highest);
        QFETCH(qint64, step);
        QFETCH(qint64, top);
        // monatsAchse is checked directly, without the window.
        const MonatsAchse achse = monatsAchse(highest);
        QCOMPARE(achse.schritt, step);
        QCOMPARE(achse.hoechstwert, top);
    }

    void statisticsRowsFollowSorting()
    {
        // A return with code AM04 for position 1 of file 3 marks that row.
        m_home->db().execute(
            QStringLiteral("INSERT INTO SEPARueckgaben (SEPAIndex, pos, Grund) VALUES (3, 1, 'AM04')"));
        // The same position of a later file with another name and no purpose keeps its own texts.
        QCOMPARE(m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET Empfaenger = 'Änne Köhler-Weiß', "
                                                     "Verwendungszweck = NULL WHERE SEPAIndex = 3")),
                 1);
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        w->filter(1, 1)->setDate(QDate(2026, 1, 1));
        w->filter(1, 2)->setDate(QDate(2026, 12, 31));
        w->filter(1, 4)->selectListRow(-1);
        w->tabs()->setCurrentIndex(1);
        TextRowsModel *model = w->model(1);
        QCOMPARE(model->rowCount(), 3);
        // A row holds one text per column, as the size check shows.
        const QStringList first = model->row(0);
        QCOMPARE(first.size(), model->columnCount());
        // Columns 2 to 7 are kind, name, IBAN, an empty column 5, purpose and date; column 8 is
        // the amount and column 9 the account. Column 10, the return text, is empty for file 1.
        QCOMPARE(first.mid(2, 6),
                 (QStringList {QStringLiteral("Folge-Lastschrift"), QStringLiteral("Änne Köhler"),
                               QStringLiteral("DE43500105170012345678"), QString(), QStringLiteral("Beitrag"),
                               QStringLiteral("30.10.2026")}));
        QCOMPARE(first.mid(8, 3), (QStringList {QStringLiteral("-10,00 €"), QStringLiteral("Beiträge"), QString()}));
        QCOMPARE(model->row(1).at(2), QStringLiteral("Überweisung"));
        QCOMPARE(model->row(1).at(8), QStringLiteral("4,00 €"));

        // Both helpers read the model in its current order, so they reflect the most recent sort.
        const auto column = [model](int c) {
            QStringList texts;
            for (int row = 0; row < model->rowCount(); ++row)
                texts << model->data(model->index(row, c)).toString();
            return texts;
        };
        const auto keys = [model] {
            QList<qint32> k;
            for (int row = 0; row < model->rowCount(); ++row)
                k << model->key(row);
            return k;
        };
        struct Order
        {
            Qt::SortOrder order;
            QList<qint32> keys;
        };
        // By the date's text: 01.12., 03.11., 30.10.
        for (const Order &o : {Order {Qt::AscendingOrder, {3, 2, 1}}, Order {Qt::DescendingOrder, {1, 2, 3}}}) {
            // Column 7 is sorted as text, so "01.12.2026" < "03.11.2026" < "30.10.2026". Ascending
            // therefore gives keys 3, 2, 1, which is not date order.
            model->sort(7, o.order);
            QCOMPARE(keys(), o.keys);
            for (int row = 0; row < model->rowCount(); ++row) {
                // In every order, the mark and the return text stay with key 3, so they move with
                // their row.
                QCOMPARE(model->marked(row), model->key(row) == 3);
                QCOMPARE(model->row(row).at(10),
                         model->key(row) == 3 ? rueckgabeGrundText(QStringLiteral("AM04")) : QString());
            }
        }
        model->sort(7, Qt::AscendingOrder);
        // The amounts follow their keys: key 3 is −20,00, key 2 is 4,00 and key 1 is −10,00.
        QCOMPARE(column(8),
                 (QStringList {QStringLiteral("-20,00 €"), QStringLiteral("4,00 €"), QStringLiteral("-10,00 €")}));
        QCOMPARE(column(0), (QStringList {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
        QCOMPARE(column(3),
                 (QStringList {QStringLiteral("Änne Köhler-Weiß"), QStringLiteral("Änne Köhler"),
                               QStringLiteral("Änne Köhler")}));
        // File 3's NULL purpose is shown as an empty text.
        QCOMPARE(column(6), (QStringList {QString(), QStringLiteral("Beitrag"), QStringLiteral("Beitrag")}));

        // Loading again starts from the database's order.
        w->listeLaden(1);
        QCOMPARE(keys(), (QList<qint32> {1, 2, 3}));
    }

    // Each tab's "Vorschau" shows its report with the tab's filters: the accompanying sheet of
    // the selected file, the statistics of the period, the client's manual bookings.
    void reportsOfTheTabs()
    {
        ScriptedDialogService dialogs;
        // Of the three bookings, ArchivJN −1 marks two as archived (1 + 4 = 5) and 0 leaves one
        // open (2).
        m_home->db().execute(QStringLiteral("INSERT INTO Buchungen (Mandant, Mandat, Datum, Name, Betrag, ArchivJN) "
                                            "VALUES (:c, 'M-1', '2026-11-01', 'Anton Archiv', 1, -1), "
                                            "(:c, 'M-2', '2026-11-02', 'Olga Offen', 2, 0), "
                                            "(:c, 'M-3', '2026-11-03', 'Clara Archiv', 4, -1)"),
                             {{QStringLiteral("c"), client()}});
        auto *w = openChild<FrmUebersicht>();
        QString report;

        // Without a selected file the sheet has nothing to show.
        QVERIFY(!w->Bericht(0, true));
        select(w, 1);
        QString text = previewText(w, 0, &report);
        // File 1 is a debit, so its sheet is headed Lastschrift; file 2, a transfer, gets the
        // Überweisung heading.
        QCOMPARE(report, QStringLiteral("rptBegleitzettelSEPA"));
        QVERIFY2(text.contains(QStringLiteral("Datenträger Begleitschreiben Lastschrift (SEPA)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Änne Köhler")));
        QVERIFY(text.contains(QStringLiteral("Summe: 10,00 €")));
        select(w, 2);
        QVERIFY(previewText(w, 0).contains(QStringLiteral("Überweisung (SEPA)")));

        w->filter(1, 1)->setDate(QDate(2026, 1, 1));
        w->filter(1, 2)->setDate(QDate(2026, 12, 31));
        w->filter(1, 4)->selectListRow(-1);
        w->tabs()->setCurrentIndex(1);
        // With no payee and no account chosen, the order carries "*" for both, together with the
        // client's IBAN.
        QCOMPARE(w->berichtAuftrag(1, true).Name, QStringLiteral("*"));
        QCOMPARE(w->berichtAuftrag(1, true).Fibukonto, QStringLiteral("*"));
        QCOMPARE(w->berichtAuftrag(1, true).IBAN, QStringLiteral("DE89370400440532013000"));
        text = previewText(w, 1, &report);
        QCOMPARE(report, QStringLiteral("rptStatistik"));
        QVERIFY2(text.contains(QStringLiteral("Buchungsstatistik")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("01.01.2026 - 31.12.2026")));
        // The name appears once per transaction row, and there is one subtotal per kind.
        QCOMPARE(text.count(QStringLiteral("Änne Köhler")), 3);
        QCOMPARE(text.count(QStringLiteral("Zwischensumme:")), 2); // direct debits and transfers
        QVERIFY(text.contains(QStringLiteral("Gesamtsumme: -26,00 €")));
        // A chosen payee and account go to the report as they are.
        QVERIFY(w->filter(1, 3)->setValue(QStringLiteral("M-1")));
        QVERIFY(w->filter(1, 4)->setValue(QStringLiteral("4711")));
        QCOMPARE(w->berichtAuftrag(1, true).Name, QStringLiteral("M-1"));
        QCOMPARE(w->berichtAuftrag(1, true).Fibukonto, QStringLiteral("4711"));
        // The total stays −26,00 because all three transactions belong to payee M-1 and account
        // 4711.
        QVERIFY(previewText(w, 1).contains(QStringLiteral("Gesamtsumme: -26,00 €")));

        w->tabs()->setCurrentIndex(2);
        text = previewText(w, 2, &report);
        QCOMPARE(report, QStringLiteral("rptBuchungManuell"));
        QVERIFY2(text.contains(QStringLiteral("Manuelle Buchung (Archiv)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Anton Archiv")) && text.contains(QStringLiteral("Clara Archiv")));
        QVERIFY(!text.contains(QStringLiteral("Olga Offen")));
        // Only the archived bookings are included: 1 + 4 = 5,00.
        QVERIFY(text.contains(QStringLiteral("Gesamtsumme: 5,00 €")));
        // Unchecking the archive box lists only the open booking, 2,00, and drops "(Archiv)" from
        // the title.
        w->archivBox()->setChecked(false);
        w->listeLaden(2);
        text = previewText(w, 2);
        QVERIFY(text.contains(QStringLiteral("Olga Offen")));
        QVERIFY(!text.contains(QStringLiteral("(Archiv)")));
        QVERIFY(text.contains(QStringLiteral("Gesamtsumme: 2,00 €")));
        QVERIFY(dialogs.entries(Kind::Message).isEmpty());

        // An empty list prints nothing and says nothing.
        w->filter(2, 1)->setText(QString());
        w->listeLaden(2);
        QVERIFY(!w->Bericht(2, true));
        QVERIFY(dialogs.entries(Kind::Message).isEmpty());

        // On a machine with a default printer, the test ends here.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a printer: printing without a preview would put paper out");
        // "mnuDrucken" prints without a preview. With no default printer, the failure text is the
        // only message expected.
        w->menu(0)->findChild<QAction *>(QStringLiteral("mnuDrucken"))->trigger();
        QCOMPARE(dialogs.texts(Kind::Message),
                 QStringList {"Drucken fehlgeschlagen!\nBitte kontrollieren Sie die Verbindung zu Ihrem Drucker!"});
    }

    // A date typed into a filter that does not exist is named; the list keeps the last valid
    // filter, and the field shows it again.
    void aDateThatDoesNotExistIsNamed_data()
    {
        // Each row gives a tab and the index of one of its date filters; the returns tab is
        // addressed through TabRueckgaben.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("field");
        QTest::newRow("files, from") << 0 << 1;
        QTest::newRow("files, to") << 0 << 2;
        QTest::newRow("transactions, from") << 1 << 1;
        QTest::newRow("bookings, to") << 2 << 2;
        QTest::newRow("returns, from") << int(FrmUebersicht::TabRueckgaben) << 1;
    }

    void aDateThatDoesNotExistIsNamed()
    {
        QFETCH(int, tab);
        QFETCH(int, field);
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        w->tabs()->setCurrentIndex(tab);
        CaptionedField *date = w->filter(tab, field);
        // The starting date must be valid, because the test expects the field to fall back to it.
        const QDate before = date->date();
        QVERIFY(before.isValid());
        const QString total = w->summe()->text();
        const int rows = w->model(tab)->rowCount();
        date->lineEdit()->setFocus();
        date->lineEdit()->selectAll();
        // Typing the digits fills the field as 31.02.2026, a day that does not exist.
        QTest::keyClicks(date->lineEdit(), QStringLiteral("31022026"));
        QCOMPARE(date->text(), QStringLiteral("31.02.2026"));
        // editingFinished is emitted by hand so that validation runs as if the focus had left the
        // field.
        emit date->lineEdit()->editingFinished();
        // Exactly one message is shown, MessageText(220) filled with the typed text and the
        // field's caption.
        QCOMPARE(dialogs.texts(Kind::Message),
                 QStringList {MessageText(220).arg(QStringLiteral("31.02.2026"), date->caption())});
        // The field falls back to the earlier date, and the unchanged row count and total show the
        // list was not reloaded.
        QCOMPARE(date->date(), before);
        QCOMPARE(w->model(tab)->rowCount(), rows);
        QCOMPARE(w->summe()->text(), total);
    }

    // "(alle)" heads the client, payee and account drop-downs: a chosen filter can be cleared,
    // and every client's files are listed together. A changed filter reloads its list.
    void everyDropDownCanBeCleared()
    {
        // A second client reuses the first client's account data.
        m_home->db().execute(
            QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) "
                           "VALUES ('Kegelclub Alle Neune', 'DE98ZZZ09999999999', 'DE', '37040044', '532013000', "
                           "'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"));
        // File 2 now belongs to the second client, so the default client filter lists only files 1
        // and 3.
        m_home->db().execute(QStringLiteral("UPDATE SEPAKoepfe SET Kontoinhaber = 'Kegelclub Alle Neune' "
                                            "WHERE SEPAIndex = 2"));
        // A payee who is not in the address book.
        m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET Mandat = 'M-9' WHERE SEPAIndex = 3"));
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        for (int tab = 0; tab < 3; ++tab) {
            // On tabs 0 to 2, row 0, column 1 of the client list is "(alle)", while the shown
            // value is the first client.
            QCOMPARE(w->filter(tab, 0)->listCell(0, 1), QStringLiteral("(alle)"));
            QCOMPARE(w->filter(tab, 0)->text(), client());
        }
        QCOMPARE(w->model(0)->rowCount(), 2);
        // Row 0 is "(alle)". valueChanged is emitted by hand to trigger the reload, which lists
        // all 3 files again with the same 26,00 total.
        w->filter(0, 0)->selectListRow(0);
        emit w->filter(0, 0)->valueChanged();
        QCOMPARE(w->model(0)->rowCount(), 3);
        QCOMPARE(w->model(0)->row(1).at(3), QStringLiteral("Kegelclub Alle Neune"));
        QCOMPARE(w->summe()->text(), QStringLiteral("Summe: 26,00 €"));

        w->tabs()->setCurrentIndex(1);
        // Ending the period on 31.12.2026 shows the client's 2 transactions from files 1 and 3.
        // The payee and account drop-downs stay on row 0, "(alle)".
        w->filter(1, 2)->setDate(QDate(2026, 12, 31));
        emit w->filter(1, 2)->editingFinished();
        QCOMPARE(w->model(1)->rowCount(), 2);
        QCOMPARE(w->filter(1, 3)->currentListRow(), 0);
        QCOMPARE(w->filter(1, 4)->currentListRow(), 0);
        // One payee, then "(alle)" again.
        QVERIFY(w->filter(1, 3)->setValue(QStringLiteral("M-1")));
        emit w->filter(1, 3)->valueChanged();
        QCOMPARE(w->model(1)->rowCount(), 1);
        w->filter(1, 3)->selectListRow(0);
        emit w->filter(1, 3)->valueChanged();
        QCOMPARE(w->model(1)->rowCount(), 2);
        QCOMPARE(w->berichtAuftrag(1, true).Name, QStringLiteral("*"));
        QCOMPARE(w->berichtAuftrag(1, true).Fibukonto, QStringLiteral("*"));
        QVERIFY(dialogs.entries(Kind::Message).isEmpty());

        // The reports are made for one client.
        w->filter(1, 0)->selectListRow(0);
        emit w->filter(1, 0)->valueChanged();
        QVERIFY(!w->Bericht(1, true));
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(221)});
    }

    // Bookings collected in one file: a payee of the address book with an account, and one who
    // is not in the address book (a row from a CSV list). For the period and client, the
    // files, the transactions and the bookings show the same total (the transactions tab shows
    // direct debits as negative amounts); "Ohne Zuordnung" holds the payee without account.
    // The advance-notice column names when the notice went out as the list's dates are shown.
    void noticeTimeInTheLanguage_data()
    {
        // For each language code, the expected column 6 is the notice time followed by its
        // recipient: German as dd.MM.yyyy HH:mm, GB as yyyy-MM-dd HH:mm.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German") << "DE"
                                << "04.11.2026 09:30 anne@example.org";
        QTest::newRow("English") << "GB"
                                 << "2026-11-04 09:30 anne@example.org";
    }

    void noticeTimeInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        Buchung b;
        b.mandantId = m_home->db().scalar(QStringLiteral("SELECT ID FROM Anweisender")).toLongLong();
        b.mandant = client();
        b.mandat = QStringLiteral("M-1");
        b.datum = QDate(2024, 1, 15);
        b.name = QStringLiteral("Änne Köhler");
        b.betragCent = 1500;
        b.iban = QStringLiteral("DE43500105170012345678");
        const qint64 id = BuchungSpeichern(m_home->db(), b);
        // The notice time and recipient are written with SQL directly onto the saved booking.
        m_home->db().execute(QStringLiteral("UPDATE Buchungen SET VorabinfoAm = '2026-11-04 09:30:00', "
                                            "VorabinfoAn = 'anne@example.org' WHERE ID = :id"),
                             {{QStringLiteral("id"), id}});
        // The language is switched only around BuchungenListe and reset to "DE" before any
        // QCOMPARE can fail and leave it changed.
        AppState::instance().LanguageCode = language;
        const AuswertungsListe list
            = BuchungenListe(m_home->db(), client(), QDate(2000, 1, 1), QDate(2999, 12, 31), false);
        AppState::instance().LanguageCode = QStringLiteral("DE");
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows.first().value(6), shown);
    }

    void theTotalsOfThreeTabsAgree()
    {
        Database &db = m_home->db();
        // The client's ID is looked up by name; 0 would mean no row matched.
        const qint64 clientId = db.scalar(QStringLiteral("SELECT ID FROM Anweisender WHERE Kontoinhaber = :n"),
                                          {{QStringLiteral("n"), client()}})
                                    .toLongLong();
        QVERIFY(clientId != 0);
        QList<qint64> ids;
        // Payee M-1 is in the address book with an account; CSV-7 is in neither. Together 3000 +
        // 123450 = 126450 cents, i.e. 1.264,50, the control sum set below.
        for (const auto &[mandat, name, iban, betrag] :
             {std::tuple {"M-1", "Änne Köhler", "DE43500105170012345678", qint64(3000)},
              std::tuple {"CSV-7", "Carla Listig", "DE67100700000009876543", qint64(123450)}}) {
            Buchung b;
            b.mandantId = clientId;
            b.mandant = client();
            b.mandat = QString::fromUtf8(mandat);
            b.datum = QDate(2024, 1, 15); // signed long before the period
            b.name = QString::fromUtf8(name);
            b.verwendungszweck = QStringLiteral("Beitrag");
            b.betragCent = betrag;
            b.iban = QString::fromUtf8(iban);
            ids << BuchungSpeichern(db, b);
        }
        SepaAuftrag a;
        a.Ordner = m_home->path(QStringLiteral("out"));
        a.Art = QStringLiteral("DD");
        a.Kontoinhaber = client();
        a.IBAN = QStringLiteral("DE89370400440532013000");
        a.BICFI = QStringLiteral("COBADEFFXXX");
        a.ReferenzID = QStringLiteral("NOTPROVIDED");
        // 15.12.2026 falls inside the period 10.12 to 31.12 that is typed into the filters later.
        a.Ausfuehrungsdatum = QStringLiteral("2026-12-15");
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        a.LastCode = QStringLiteral("CORE");
        a.LastType = QStringLiteral("RCUR");
        a.PainVersion = sepaArtVonCode(a.Art)->painVersion;
        a.Archivieren = true;
        // The client's bookings become payment rows formatted with a German locale, whose decimal
        // comma matches the control sum string.
        for (const Buchung &b : BuchungenLaden(db, clientId, false))
            a.Zeilen << ZahlungAusBuchung(b, QLocale(QLocale::German, QLocale::Germany));
        a.Kontrollsumme = QStringLiteral("1.264,50");
        a.AnzahlDatensaetze = QStringLiteral("2");
        const SepaResult written = SepaDateiSchreiben(a);
        QVERIFY2(written.written(), qPrintable(written.message));
        // Both bookings are linked to the new archive key; the return value 2 counts them.
        QCOMPARE(BuchungenArchivieren(db, ids, written.sepaIndex), 2);

        ScriptedDialogService dialogs;
        auto *w = openChild<FrmUebersicht>();
        QStringList totals;
        for (int tab = 0; tab < 3; ++tab) {
            w->tabs()->setCurrentIndex(tab);
            // Typed as a user does; leaving a date field loads the list again.
            for (const auto &[field, typed] : {std::pair {1, "10122026"}, std::pair {2, "31122026"}}) {
                CaptionedField *date = w->filter(tab, field);
                date->lineEdit()->setFocus();
                date->lineEdit()->selectAll();
                QTest::keyClicks(date->lineEdit(), QString::fromLatin1(typed));
                emit date->lineEdit()->editingFinished();
            }
            totals << w->summe()->text();
        }
        // The files and bookings tabs show +1.264,50; the transactions tab shows the debit as
        // −1.264,50.
        QCOMPARE(totals,
                 (QStringList {QStringLiteral("Summe: 1.264,50 €"), QStringLiteral("Summe: -1.264,50 €"),
                               QStringLiteral("Summe: 1.264,50 €")}));
        QCOMPARE(w->model(1)->rowCount(), 2);
        QCOMPARE(w->model(2)->rowCount(), 2);

        w->tabs()->setCurrentIndex(1);
        // "*" keeps only CSV-7, who has no account; "4711" keeps only M-1.
        QVERIFY(w->filter(1, 4)->setValue(QStringLiteral("*")));
        emit w->filter(1, 4)->valueChanged();
        QCOMPARE(w->model(1)->rowCount(), 1);
        QCOMPARE(w->model(1)->row(0).at(3), QStringLiteral("Carla Listig"));
        QVERIFY(w->filter(1, 4)->setValue(QStringLiteral("4711")));
        emit w->filter(1, 4)->valueChanged();
        QCOMPARE(w->model(1)->rowCount(), 1);
        QCOMPARE(w->model(1)->row(0).at(3), QStringLiteral("Änne Köhler"));
        QCOMPARE(dialogs.entries(Kind::Message).size(), 0);
    }

    void bookingsTab()
    {
        ScriptedDialogService dialogs;
        // Two bookings are archived (M-1 and M-3, total 5) and one is open (M-2).
        m_home->db().execute(
            QStringLiteral("INSERT INTO Buchungen (Mandant, Mandat, Datum, Name, Betrag, ArchivJN) "
                           "VALUES (:c, 'M-1', '2026-11-01', 'A', 1, -1), "
                           "(:c, 'M-2', '2026-11-02', 'B', 2, 0), (:c, 'M-3', '2026-11-03', 'C', 4, -1)"),
            {{QStringLiteral("c"), client()}});
        auto *w = openChild<FrmUebersicht>();
        w->tabs()->setCurrentIndex(2);
        QCOMPARE(w->model(2)->rowCount(), 2);
        // Newest first: M-3, dated 03.11.2026, heads the list.
        QCOMPARE(w->model(2)->row(0).at(0), QStringLiteral("M-3")); // newest first
        QCOMPARE(w->model(2)->row(0).at(1), QStringLiteral("03.11.2026"));
        QCOMPARE(w->summe()->text(), QStringLiteral("Summe: 5,00 €"));
        // With the box unchecked, only the open booking M-2 remains.
        w->archivBox()->setChecked(false);
        w->listeLaden(2);
        QCOMPARE(w->model(2)->rowCount(), 1);
        // Emptying field 1 leaves the list with no rows.
        w->filter(2, 1)->setText(QString());
        w->listeLaden(2);
        QCOMPARE(w->model(2)->rowCount(), 0);
    }
};

// QTEST_MAIN supplies main, which runs the private slots as tests. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFrmUebersicht)
#include "tst_frmuebersicht.moc"
