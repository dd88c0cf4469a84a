/*
 * Checks the program's windows, in German and in English, against a main window sized for a
 * 1366x768 screen. Each test gets a fresh home and database from init, seeded with one client, one
 * SEPA header and one detail row, plus a shown main window. cleanup tears these down in reverse
 * order and sets the language back to German. open() reaches each form through the command the
 * program uses, or builds it into m_dialog. windowsFit uses shownTexts, foreignIn and
 * wrongDateMasks to check the words and date masks; other tests cover maximising, growing windows,
 * preview return and texts after a switch.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmhandbuch.h"
#include "app/ui/frmmdi.h"
#include "bank/ui/frmdateiblzupdate.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "comm/ui/frmemaileinstellung.h"
#include "db/database.h"
#include "import/ui/frmdbauswahl.h"
#include "import/ui/frmeinstellung.h"
#include "masterdata/ui/frmausstellungsdatum.h"
#include "masterdata/ui/frmbuchungen.h"
#include "masterdata/ui/frmesatz.h"
#include "masterdata/ui/frmverwendungszweck.h"
#include "masterdata/ui/frmvorabinfo.h"
#include "reports/ui/frmuebersicht.h"
#include "sepa/ui/frmrueckgabeneinlesen.h"
#include "sepa/ui/frmsepa.h"
#include "sepa/ui/frmsepaeinzelsatz.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/reportpreview.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeView>

#include <memory>

namespace {
// Words that give away the other language in a window: English ones in a German window, German
// ones in an English window, and misspellings a German window must not show.
const QStringList &foreignWords(const QString &language)
{
    // English words that must not appear in a German window. The list includes "unmatched" and
    // "ambiguous", the field names the returns result dialog is fed in open().
    static const QStringList english {"Type",     "User",      "Ctrl",   "Del",    "Shift",  "unmatched", "ambiguous",
                                      "Preview",  "Print",     "Save",   "Cancel", "Delete", "Edit",      "Amount",
                                      "Settings", "Read-only", "Choose", "Yes",    "Close",  "Folder",    "Matched"};
    // German words and country names that must not appear in an English window. Several are short
    // and common ("und", "Sie"), so they are matched only as whole words by foreignIn.
    static const QStringList german {"Anwender",
                                     "Datenbank",
                                     "lokal",
                                     "Lastschrift",
                                     "Erst-Lastschrift",
                                     "Basis-Lastschrift",
                                     "Überweisung",
                                     "Ohne Zuordnung",
                                     "Vorschau",
                                     "Drucken",
                                     "Strg",
                                     "Entf",
                                     "Speichern",
                                     "Abbrechen",
                                     "Löschen",
                                     "Bearbeiten",
                                     "Hinzufügen",
                                     "Betrag",
                                     "Datum",
                                     "Datei",
                                     "Bitte",
                                     "nicht",
                                     "und",
                                     "oder",
                                     "Sie",
                                     "Rechner",
                                     "Kalender",
                                     "Summe",
                                     "Schließen",
                                     "Auswahl",
                                     "Deutschland",
                                     "Österreich",
                                     "Vereinigtes Königreich"};
    // A German window is checked against the English words plus the misspellings. Each misspelling
    // is matched as a whole word, just as the English words are.
    static const QStringList misspelt
        = english + QStringList {"Authentifzierung", "Ihr lokale",       "Grossbuchstaben",    "Operanten",
                                 "Emfaenger",        "Austellungsdatum", "Erstellungslaufwerk"};
    // Only "DE" selects the German-window list; any other code, "GB" included, gets the German
    // words.
    return language == QLatin1String("DE") ? misspelt : german;
}

QString plain(const QString &text)
{
    // mightBeRichText is a guess by Qt. Label text it takes for HTML is reduced to its plain text,
    // so tags such as "<b>" cannot hide a word or be matched as one.
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Everything a person reads in a window: caption, labels, buttons, frames, tabs, list headers and
// the first rows of lists, drop-down entries, menu entries with their keys, the status bar.
QStringList shownTexts(QWidget *window)
{
    // The caption is collected first, even when it is empty.
    QStringList texts {window->windowTitle()};
    // findChildren searches recursively, so widgets nested in frames, tabs and MDI children are
    // all visited.
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Menus are read before the visibility test, because a popup menu is hidden until it opens
        // and would otherwise be skipped. Shortcuts are read in native text, so a German window
        // showing "Ctrl+E" is caught by the English word "Ctrl".
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            for (QAction *action : menu->actions()) {
                texts << action->text();
                if (!action->shortcut().isEmpty())
                    texts << action->shortcut().toString(QKeySequence::NativeText);
            }
            continue;
        }
        // Widgets on tabs that are not current, and other hidden widgets, are left out. Only what
        // the window shows counts.
        if (!w->isVisibleTo(window))
            continue;
        // The cast order matters. QHeaderView derives from QAbstractItemView, so headers must be
        // tested before the general list branch, or their sections would be read as model rows.
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << plain(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(w))
            texts << frame->title();
        else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        } else if (auto *header = qobject_cast<QHeaderView *>(w); header && header->model()) {
            for (int i = 0; i < header->count(); ++i) {
                if (!header->isSectionHidden(i))
                    texts << header->model()->headerData(i, header->orientation()).toString();
            }
        } else if (auto *list = qobject_cast<QAbstractItemView *>(w); list && list->model()) {
            const QAbstractItemModel *model = list->model();
            // Only the first 20 top-level rows are read, across all columns. Child rows of trees
            // are not read, because index() is called without a parent.
            for (int row = 0; row < std::min(model->rowCount(), 20); ++row) {
                for (int column = 0; column < model->columnCount(); ++column)
                    texts << model->index(row, column).data().toString();
            }
        }
    }
    return texts;
}

// The foreign words found in the texts, each with the text it stands in. A placeholder of a
// template ("{Betrag}") is a key in both languages, not a word.
QStringList foreignIn(const QStringList &texts, const QString &language)
{
    // Each hit is reported as word and text, e.g. 'Betrag in "Betrag: 25"'. A text containing
    // several foreign words appears once per word.
    QStringList found;
    for (const QString &word : foreignWords(language)) {
        // The word must not touch a letter or digit on either side. It must also not be preceded
        // by "{" or followed by "}". So "Betrag" matches in "Betrag:" but not in "Betrags" or
        // "{Betrag}", and "Strg" matches in "Strg+E". The word is escaped, so "Read-only" is taken
        // literally.
        const QRegularExpression pattern(
            QStringLiteral("(?<![\\p{L}\\p{N}{])%1(?![\\p{L}\\p{N}}])").arg(QRegularExpression::escape(word)));
        for (const QString &text : texts) {
            if (text.contains(pattern))
                found << QStringLiteral("%1 in \"%2\"").arg(word, text);
        }
    }
    return found;
}

// Date fields take dates in the language's mask.
QStringList wrongDateMasks(QWidget *window, const QString &language)
{
    // German date fields use day.month.year masks, every other language ISO year-month-day.
    const QString mask = language == QLatin1String("DE") ? QStringLiteral("99.99.9999") : QStringLiteral("9999-99-99");
    QStringList wrong;
    // Only Date and DateAlt fields are checked. Each wrong one is reported as object name and
    // actual mask, so an empty mask shows as the name alone.
    for (CaptionedField *field : window->findChildren<CaptionedField *>()) {
        if ((field->format() == CaptionedField::Date || field->format() == CaptionedField::DateAlt)
            && field->inputMask() != mask)
            wrong << field->objectName() + QLatin1Char(' ') + field->inputMask();
    }
    return wrong;
}
} // namespace

// Every window of the program on the smallest screen it is made for: the main window as large as a
// 1366x768 screen lets it be, each window whole in its client area (or on the screen), with the
// program's icon, closing in one step without leaving an empty frame, and showing one language
// only, in German and English, with long names in the lists.
class TestWindowFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Deleted in cleanup after all child windows and the open dialog, and before the home.
    std::unique_ptr<FrmMDI> m_main;
    // Owns the one dialog open() built directly. Assigning a new one destroys the previous dialog.
    std::unique_ptr<QWidget> m_dialog;

    // Opens the window of a form the way the program does; dialogs are shown without waiting.
    QWidget *open(const QString &form)
    {
        // Windows the main window opens itself, mapped to the command name it runs. The result is
        // looked up among the child windows by form name, so a command that opens nothing yields
        // null, and the caller's QVERIFY fails.
        static const QHash<QString, QString> commands {
            {"frmAbout", "btnInfo"},
            {"frmBLZ", "btnBank"},
            {"frmIBANRechner", "btnIban"},
            {"frmUpdate", "btnUpdate"},
            {"frmDTA", "btnAusDatei"},
            {"frmAnweisender", "btnMandant"},
            {"frmAdressbuch", "btnKunden"},
            {"frmFibukonten", "btnFibu"},
            {"frmBuchungen", "btnManuell"},
            {"frmUebersicht", "btnAuswertung"},
            {"frmEmail", "btnEMail"},
            {"frmDatensicherung", "btnBackup"},
            {"frmSupportSenden", "btnSupport"},
            {"frmDatenverknuepfung", "mnuDatenbankManager"},
        };
        // The main window is already shown by init, so it is returned as it stands.
        if (form == QLatin1String("frmMDI"))
            return m_main.get();
        if (commands.contains(form)) {
            m_main->runCommand(commands.value(form));
            return ChildWindows::find(form);
        }
        if (form == QLatin1String("frmDateiBLZUpdate"))
            return openChild<FrmDateiBLZUpdate>();
        if (form == QLatin1String("frmEmailEinstellung"))
            return FrmEmailEinstellung::Aufruf();
        if (form == QLatin1String("frmHandbuch")) {
            FrmHandbuch *viewer = openChild<FrmHandbuch>();
            // The manual is loaded from the shipped documentation folder, so the viewer shows real
            // content when it is measured.
            viewer->zeigen(DataFolder::shippedFile(QStringLiteral("doc/handbuch.html")));
            return viewer;
        }
        // The report is printed for SEPA index 1, the header row init seeds, and the function
        // returns its preview window.
        if (form == QLatin1String("rptBegleitzettelSEPA")) {
            BerichtAuftrag sheet;
            sheet.Bericht = form;
            sheet.SepaIndex = 1;
            sheet.Archiv = true;
            return BerichtDrucken(sheet, m_main.get());
        }
        if (form == QLatin1String("frmSEPA"))
            m_dialog = std::make_unique<FrmSEPA>();
        else if (form == QLatin1String("frmSEPAEinzelsatz")) {
            auto editor = std::make_unique<FrmSEPAEinzelsatz>();
            // Loads record 1, the SEPA header that init inserts.
            editor->laden(1);
            m_dialog = std::move(editor);
        } else if (form == QLatin1String("frmVerwendungszweck"))
            m_dialog = std::make_unique<FrmVerwendungszweck>();
        else if (form == QLatin1String("frmAusstellungsdatum"))
            m_dialog = std::make_unique<FrmAusstellungsdatum>(true);
        else if (form == QLatin1String("frmESatz"))
            m_dialog = std::make_unique<FrmESatz>();
        else if (form == QLatin1String("frmVorabinfo"))
            m_dialog = std::make_unique<FrmVorabinfo>(1, nullptr, 1);
        else if (form == QLatin1String("frmDBAuswahl"))
            m_dialog = std::make_unique<FrmDBAuswahl>();
        else if (form == QLatin1String("frmEinstellung"))
            m_dialog = std::make_unique<FrmEinstellung>(false);
        else if (form == QLatin1String("frmRueckgabenErgebnis")) {
            // A file with an entry that fits nothing and one that fits two rows.
            SepaRueckgabenImport result;
            // The counts of one unmatched and one ambiguous entry agree with the two entries built
            // below. The ambiguous one gets two candidates.
            result.datei = m_home->path(QStringLiteral("camt054.xml"));
            result.unmatched = 1;
            result.ambiguous = 1;
            SepaRueckgabeEintrag unmatched;
            unmatched.status = SepaRueckgabeEintrag::Status::Unmatched;
            SepaRueckgabeEintrag ambiguous;
            ambiguous.status = SepaRueckgabeEintrag::Status::Ambiguous;
            ambiguous.candidates = {{1, 1}, {1, 2}};
            result.eintraege = {unmatched, ambiguous};
            auto dialog = std::make_unique<FrmRueckgabenErgebnis>(QList<SepaRueckgabenImport> {result});
            // Every tree is expanded before the dialog is shown, so it is sized, checked and
            // photographed with all branches open.
            for (auto *list : dialog->findChildren<QTreeView *>())
                list->expandAll();
            m_dialog = std::move(dialog);
        }
        // Dialogs are shown modeless, so the test goes on without a running event loop of their
        // own.
        if (m_dialog)
            m_dialog->show();
        return m_dialog.get();
    }

    // Every name here needs a branch in open(); one without a branch makes the windowsFit rows for
    // that form fail. There are 28 forms, giving 76 rows in windowsFit.
    static QStringList allForms()
    {
        return {"frmMDI",
                "frmAbout",
                "frmBLZ",
                "frmIBANRechner",
                "frmUpdate",
                "frmDateiBLZUpdate",
                "frmDTA",
                "frmAnweisender",
                "frmAdressbuch",
                "frmFibukonten",
                "frmBuchungen",
                "frmUebersicht",
                "frmEmail",
                "frmEmailEinstellung",
                "frmDatensicherung",
                "frmSupportSenden",
                "frmDatenverknuepfung",
                "frmHandbuch",
                "rptBegleitzettelSEPA",
                "frmSEPA",
                "frmSEPAEinzelsatz",
                "frmVerwendungszweck",
                "frmAusstellungsdatum",
                "frmESatz",
                "frmVorabinfo",
                "frmDBAuswahl",
                "frmEinstellung",
                "frmRueckgabenErgebnis"};
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    // Each test runs on a new home. The seeded names are long and carry umlauts, so lists and
    // headers get text that is hard to fit.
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
            "DatumAnlage, LastCode, LastType) VALUES (1, 'DD', 'Sportverein Grün-Weiß Köln-Lindenthal e.V.', "
            "'DE89370400440532013000', 'ID-260401-0900', '2026-04-02', '2026-04-01 09:00:00', 'CORE', 'FRST')"));
        db.execute(QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, Empfaenger, IBAN, "
                                  "Betrag, Verwendungszweck, DatumAnlage) VALUES (1, 'DD', 1, 'M-1', "
                                  "'Ännchen von Tharau-Müller-Lüdenscheidt', 'DE43500105170012345678', 25, "
                                  "'Beitrag April', '2026-04-01 09:00:00')"));
        m_main = std::make_unique<FrmMDI>();
        m_main->show();
        // startUp runs after show, so it works on a shown main window.
        m_main->startUp();
        // What the program takes on a 1366x768 screen below a title bar.
        m_main->resize(1366, 728);
    }

    // Teardown goes from the windows outward. The dialog and child windows go before the main
    // window, and the home with its database goes last. The language is reset so the next test
    // starts in German.
    void cleanup()
    {
        m_dialog.reset();
        for (ChildWindow *window : ChildWindows::all())
            delete window;
        m_main.reset();
        m_home.reset();
        AppState::instance().LanguageCode = QStringLiteral("DE");
    }

    void windowsFit_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("language");
        // Forms that are not modal dialogs get a third row: opened in German, then switched to
        // English while open.
        QTest::addColumn<bool>("switched"); // opened in German, then switched to English
        for (const QString &form : allForms()) {
            QTest::addRow("%s DE", qPrintable(form)) << form << "DE" << false;
            QTest::addRow("%s GB", qPrintable(form)) << form << "GB" << false;
            // Modal dialogs cannot be open while the language is switched.
            if (!form.startsWith(QLatin1String("frmSEPA")) && form != QLatin1String("frmVerwendungszweck")
                && form != QLatin1String("frmAusstellungsdatum") && form != QLatin1String("frmESatz")
                && form != QLatin1String("frmVorabinfo") && form != QLatin1String("frmDBAuswahl")
                && form != QLatin1String("frmEinstellung") && form != QLatin1String("frmRueckgabenErgebnis"))
                QTest::addRow("%s switched", qPrintable(form)) << form << "GB" << true;
        }
    }

    void windowsFit()
    {
        QFETCH(QString, form);
        QFETCH(QString, language);
        QFETCH(bool, switched);
        ScriptedDialogService dialogs;
        // After cleanup the language is German, so "DE" rows switch nothing and "GB" rows switch
        // once before opening.
        if (!switched && AppState::instance().LanguageCode != language)
            m_main->switchLanguage();
        QWidget *window = open(form);
        QVERIFY(window);
        // Lets the window finish showing and laying out before a switch or a measurement.
        QCoreApplication::processEvents();
        if (switched)
            m_main->switchLanguage();
        // The switched rows open in German and expect one switch to end in "GB".
        QCOMPARE(AppState::instance().LanguageCode, language);
        QCoreApplication::processEvents();

        // Whole inside the work area, with the program's icon.
        if (window != m_main.get()) {
            QString where;
            QVERIFY2(fitsSmallScreen(window, &where), qPrintable(where));
        }
        // A child window's icon sits on its MDI frame, other windows carry it themselves.
        // Comparing cache keys asks for the application icon itself, not merely some icon.
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        QWidget *frame = sub ? static_cast<QWidget *>(sub) : window;
        QVERIFY(!frame->windowIcon().isNull());
        QCOMPARE(frame->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());

        // One language: no word of the other one, dates in the language's mask.
        const QStringList foreign = foreignIn(shownTexts(window), language);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QStringLiteral("; "))));
        const QStringList masks = wrongDateMasks(window, language);
        QVERIFY2(masks.isEmpty(), qPrintable(masks.join(QStringLiteral("; "))));
        // Child windows are taken with the whole main window around them, as a person sees them.
        saveScreenshot(sub ? static_cast<QWidget *>(m_main.get()) : window,
                       form + QLatin1Char('_') + language + (switched ? QStringLiteral("_switched") : QString()));

        // Closing by itself takes the frame along in one step.
        if (sub) {
            QMdiArea *area = sub->mdiArea();
            // After a close the frame count must drop by exactly one, and no frame may be left
            // without its widget.
            const int before = int(area->subWindowList().size());
            if (auto *preview = qobject_cast<ReportPreview *>(window))
                preview->accept(); // what printing does at its end
            else
                window->close();
            // Deletions queued with deleteLater run here. Without this the closed frame would
            // still be counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(int(area->subWindowList().size()), before - 1);
            for (QMdiSubWindow *left : area->subWindowList())
                QVERIFY(left->widget());
        }
    }

    // A maximised window earlier does not make the next ones open larger than the client area,
    // and a window restored from maximised is whole inside it again.
    void opensInsideAfterAMaximisedWindow_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *form : {"frmBuchungen", "frmUebersicht", "frmAdressbuch", "frmEmail", "frmBLZ"})
            QTest::newRow(form) << form;
    }

    void opensInsideAfterAMaximisedWindow()
    {
        QFETCH(QString, form);
        ScriptedDialogService dialogs;
        // The first window is maximised and restored before the second opens, so any size left
        // over from maximising would show in the second window.
        QWidget *first = open(QStringLiteral("frmDTA"));
        QVERIFY(first);
        auto *firstSub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
        firstSub->showMaximized();
        QCoreApplication::processEvents();
        firstSub->showNormal();
        QCoreApplication::processEvents();
        QWidget *window = open(form);
        QVERIFY(window);
        QCoreApplication::processEvents();
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        QVERIFY(sub);
        // A window that opens maximised is skipped here; it is checked after it is restored below.
        if (!sub->isMaximized()) {
            QString where;
            QVERIFY2(fitsSmallScreen(window, &where), qPrintable(where));
        }
        sub->showMaximized();
        QCoreApplication::processEvents();
        sub->showNormal();
        QCoreApplication::processEvents();
        QString where;
        QVERIFY2(fitsSmallScreen(window, &where), qPrintable(where));
        // The earlier window must also still be whole after the later one was maximised and
        // restored.
        QVERIFY2(fitsSmallScreen(first, &where), qPrintable(where));
    }

    // A window that grows while it is open (a list of refused rows, a longer list) is pulled
    // back whole into its work area; one that cannot shrink keeps its title bar inside.
    void growingWindowsStayInside()
    {
        ScriptedDialogService dialogs;
        QWidget *window = open(QStringLiteral("frmBLZ"));
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        QVERIFY(sub);
        // The viewport rect starts at 0,0, the same coordinates the subwindow geometry is given
        // in.
        const QRect room = sub->mdiArea()->viewport()->rect();
        // Placed 2 pixels from the bottom-right corner, growing by 300 by 200 would overhang by
        // about 298 by 198 pixels unless the window is pulled back.
        sub->move(room.width() - sub->width() - 2, room.height() - sub->height() - 2);
        sub->resize(sub->width() + 300, sub->height() + 200);
        QCoreApplication::processEvents();
        QVERIFY2(
            room.contains(sub->geometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())));

        // A dialog of its own near the bottom of the screen that grows stays on the screen.
        QWidget *dialog = open(QStringLiteral("frmVerwendungszweck"));
        const QRect screen = dialog->screen()->availableGeometry();
        dialog->move(screen.left(), screen.bottom() - dialog->height());
        // Size limits are lifted so the resize really makes the dialog 150 pixels taller.
        dialog->setMinimumSize(0, 0);
        dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        dialog->resize(dialog->width(), dialog->height() + 150);
        QCoreApplication::processEvents();
        // frameGeometry includes the title bar, so it too must stay on the available screen.
        QVERIFY(screen.contains(dialog->frameGeometry()));
    }

    // A report preview that ends (printed or closed) brings back the window it was printed from.
    void previewReturnsToItsOpener()
    {
        ScriptedDialogService dialogs;
        QWidget *opener = open(QStringLiteral("frmUebersicht"));
        // Opening a second window makes it active, so the opener is active at the end only if the
        // preview brings it back.
        open(QStringLiteral("frmBLZ"));
        auto *openerSub = qobject_cast<QMdiSubWindow *>(opener->parentWidget());
        QVERIFY(openerSub);
        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.SepaIndex = 1;
        sheet.Archiv = true;
        ReportPreview *preview = BerichtDrucken(sheet, opener);
        QVERIFY(preview);
        QCoreApplication::processEvents();
        preview->accept();
        // Deletes the preview before the active subwindow is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), openerSub);
    }

    // Open windows follow a language switch also in the texts they set themselves: menu
    // entries, the total line, the caption of the bookings view.
    void textsFollowTheLanguageSwitch()
    {
        ScriptedDialogService dialogs;
        // The actions are triggered directly rather than through open(), to get the two typed
        // windows.
        m_main->findChild<QAction *>(QStringLiteral("btnAuswertung"))->trigger();
        m_main->findChild<QAction *>(QStringLiteral("btnManuell"))->trigger();
        auto *evaluations = qobject_cast<FrmUebersicht *>(ChildWindows::find(QStringLiteral("frmUebersicht")));
        auto *bookings = qobject_cast<FrmBuchungen *>(ChildWindows::find(QStringLiteral("frmBuchungen")));
        QVERIFY(evaluations && bookings);
        // Before the switch the total line is in German, so the later check of "Sum: " shows a
        // change, not an English default.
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

// Creates the application and runs every private slot above as a test, calling init and cleanup
// around each one.
QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
