/*
 * Tests the interactive export on a real QTableView backed by a QStandardItemModel through a
 * QSortFilterProxyModel that sorts by name. listTableOfView reads the view in display order,
 * taking the check states from the first column. exportViewWithDialog asks for a file, writes it
 * and reports through dialogs. ScriptedDialogService records every dialog request and hands back
 * scripted answers, so the tests check dialog texts, icons and counts. init builds a fresh home,
 * model and view for each test, and cleanup destroys them in reverse order.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "messages/messages.h"
#include "reports/ui/listexportdialog.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedDialogService::Kind;

// The export with its save dialog on a real list view: what the view shows is what the file
// holds, the messages afterwards, and the selection the export leaves.
class TestListExportDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // The proxy refers to the model and the view to the proxy, so cleanup resets the view first
    // and the model last.
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<QSortFilterProxyModel> m_sorted;
    std::unique_ptr<QTableView> m_view;

    // Returns an empty array when the file cannot be opened, so a missing file never matches
    // expected content.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // A source list: check boxes in the first column, sorted by name in the view.
        m_model = std::make_unique<QStandardItemModel>(0, 3);
        m_model->setHorizontalHeaderLabels({"Mandat", "Name", "Betrag"});
        const QList<QStringList> rows {
            {"M-1", "Zeller", "1.234,50 €"}, {"M-2", "Adam", "12,00 €"}, {"M-3", "Meier; Sohn", "5,00 €"}};
        const QList<bool> checked {true, false, true};
        for (int i = 0; i < rows.size(); ++i) {
            QList<QStandardItem *> items;
            for (const QString &cell : rows.at(i))
                items << new QStandardItem(cell);
            // Only the first cell gets a check box, and that is the column whose states
            // listTableOfView reports.
            items.first()->setCheckable(true);
            items.first()->setCheckState(checked.at(i) ? Qt::Checked : Qt::Unchecked);
            m_model->appendRow(items);
        }
        m_sorted = std::make_unique<QSortFilterProxyModel>();
        m_sorted->setSourceModel(m_model.get());
        m_view = std::make_unique<QTableView>();
        m_view->setObjectName(QStringLiteral("lvTable"));
        m_view->setModel(m_sorted.get());
        m_view->setSortingEnabled(true);
        // Sorting Name ascending gives the display order Adam, Meier; Sohn, Zeller, that is source
        // rows 1, 2 and 0.
        m_view->sortByColumn(1, Qt::AscendingOrder);
        m_view->resize(520, 200);
        m_view->show();
    }

    void cleanup()
    {
        m_view.reset();
        m_sorted.reset();
        m_model.reset();
        m_home.reset();
    }

    void tableOfView()
    {
        const ListTable table = listTableOfView(m_view.get());
        QCOMPARE(table.headers, (QStringList {"Mandat", "Name", "Betrag"}));
        QCOMPARE(table.rows.size(), 3);
        QCOMPARE(table.rows.at(0), (QStringList {"M-2", "Adam", "12,00 €"})); // display order
        // The flags follow display order: Adam is unchecked, Meier and Zeller are checked.
        QCOMPARE(table.checked, (QList<bool> {false, true, true}));
    }

    void exportsRows_data()
    {
        QTest::addColumn<bool>("excel");
        QTest::addColumn<bool>("checkedOnly");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("selectedSourceRow");
        // "Meier; Sohn" is quoted because it holds the Excel separator. Source row 0, Zeller, is
        // last in display order in both cases, so it ends up selected.
        QTest::newRow("all rows, excel")
            << true << false << "alle.csv"
            << "alle.csv"
            << QByteArray("Mandat;Name;Betrag\r\nM-2;Adam;12,00 €\r\nM-3;\"Meier; Sohn\";5,00 €\r\n"
                          "M-1;Zeller;1.234,50 €\r\n")
            << 0;
        // The chosen name has no ending, so the text format adds ".txt". Only Meier and Zeller are
        // checked.
        QTest::newRow("checked rows, text, ending added")
            << false << true << "markiert"
            << "markiert.txt"
            << QByteArray("Mandat\tName\tBetrag\r\nM-3\tMeier; Sohn\t5,00 €\r\nM-1\tZeller\t1.234,50 €\r\n") << 0;
    }

    void exportsRows()
    {
        QFETCH(bool, excel);
        QFETCH(bool, checkedOnly);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, content);
        QFETCH(int, selectedSourceRow);
        QTemporaryDir dir;
        ScriptedDialogService dialogs;
        // The save dialog is answered with this path, and the open question that follows is
        // answered yes.
        dialogs.answerFile(dir.filePath(chosen));
        dialogs.answerQuestion(true);
        exportViewWithDialog(m_view.get(), excel ? ExportFormat::Excel : ExportFormat::Text,
                             checkedOnly ? ExportRows::Checked : ExportRows::All);

        const QString path = dir.filePath(written);
        QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF") + content);
        const QList<ScriptedDialogService::Entry> saves = dialogs.entries(Kind::SaveFile);
        QCOMPARE(saves.size(), 1);
        // The save dialog's title names the format.
        QCOMPARE(saves.first().text, excel ? QStringLiteral("Excel Export") : QStringLiteral("Text Export"));
        QCOMPARE(dialogs.texts(Kind::Question),
                 QStringList {QStringLiteral("Datei ") + path
                              + QStringLiteral(" erfolgreich erstellt!\nÖffnen der Datei?")});
        // Answering yes opens the written file exactly once.
        QCOMPARE(dialogs.count(Kind::OpenUrl), 1);
        QVERIFY(dialogs.texts(Kind::OpenUrl).first().endsWith(written));
        // The last exported row is the selected one: Zeller, the first row of the source.
        QCOMPARE(m_sorted->mapToSource(m_view->currentIndex()).row(), selectedSourceRow);
    }

    void cancelledOrEmptyDoesNothing()
    {
        ScriptedDialogService dialogs;
        // With no file answer scripted, the export stops after the save dialog and shows no
        // message or question.
        exportViewWithDialog(m_view.get(), ExportFormat::Excel, ExportRows::All); // no file chosen
        QCOMPARE(dialogs.count(Kind::SaveFile), 1);
        QCOMPARE(dialogs.count(Kind::Message), 0);
        QCOMPARE(dialogs.count(Kind::Question), 0);

        dialogs.clear();
        // With every row removed, the export shows no dialog at all, not even the save dialog.
        m_model->removeRows(0, m_model->rowCount());
        exportViewWithDialog(m_view.get(), ExportFormat::Excel, ExportRows::All);
        QVERIFY(dialogs.entries().isEmpty());
    }

    void failureMessages_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::newRow("file texts") << false;
        QTest::newRow("numbered messages") << true;
    }

    void failureMessages()
    {
        QFETCH(bool, numbered);
        QTemporaryDir dir;
        // The folder "fehlt" does not exist, so writing must fail.
        const QString path = dir.filePath(QStringLiteral("fehlt/liste.csv"));
        ScriptedDialogService dialogs;
        dialogs.answerFile(path);
        exportViewWithDialog(m_view.get(), ExportFormat::Excel, ExportRows::All,
                             numbered ? ExportMessages::Numbered : ExportMessages::FileTexts);
        const QList<ScriptedDialogService::Entry> messages = dialogs.entries(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().icon, DialogService::Icon::Critical);
        // A failure is a single critical message: numbered mode shows MessageText(19), file-text
        // mode names the path. No open question follows.
        QCOMPARE(messages.first().text,
                 numbered ? MessageText(19)
                          : QStringLiteral("Datei ") + path + QStringLiteral(" konnte nicht erstellt werden!"));
        QCOMPARE(dialogs.count(Kind::Question), 0);
    }

    void numberedSuccessAsksMessage18()
    {
        QTemporaryDir dir;
        ScriptedDialogService dialogs;
        dialogs.answerFile(dir.filePath(QStringLiteral("adressen.csv")));
        // Answering no keeps the file but opens nothing.
        dialogs.answerQuestion(false);
        exportViewWithDialog(m_view.get(), ExportFormat::Excel, ExportRows::All, ExportMessages::Numbered);
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(18)});
        QCOMPARE(dialogs.count(Kind::OpenUrl), 0);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("adressen.csv"))));
    }

    void accessDeniedWarnsFirst()
    {
        QTemporaryDir dir;
        const QString locked = dir.filePath(QStringLiteral("gesperrt"));
        QVERIFY(QDir().mkpath(locked));
        // Same locking as in the export tests: readable but not writable, with a probe for users
        // who can write anyway.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString path = locked + QStringLiteral("/liste.csv");
        QFile probe(path);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write into read-only folders");
        }
        ScriptedDialogService dialogs;
        // Calls the write step directly with no parent widget, bypassing the save dialog.
        const bool written
            = exportListToFileShown(nullptr, listTableOfView(m_view.get()), path, ExportFormat::Excel, ExportRows::All);
        // Restored before the checks so a failing check cannot leave the folder locked.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!written);
        const QList<ScriptedDialogService::Entry> messages = dialogs.entries(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("Fehlber beim erstellen der Datei ") + path);
        // Access denied is reported as a warning, unlike the critical message for other failures.
        QCOMPARE(messages.first().icon, DialogService::Icon::Warning);
    }
};

QTEST_MAIN(TestListExportDialog)
#include "tst_listexportdialog.moc"
