/*
 * The main window: an MDI area with a white background layer, a toolbar built from a fixed table,
 * a status bar of three panels and a right-click menu. Toolbar buttons, their menu entries and the
 * DB actions of the popup run by key through the commands() table. Any entry whose key the table
 * lacks is left out. startUp places the window, reads settings, prepares a local database, loads
 * the language texts and checks the bank data. saveAndClose writes the settings and closes the
 * child windows before the databases. The file-wide pointer g_current holds the last-built window
 * and is cleared by its destructor; current() and the busy notifier reach the window through it.
 */
#include "app/ui/frmmdi.h"

#include "app/ui/frmabout.h"
#include "app/ui/frmbackground.h"
#include "app/ui/frmdatenverknuepfung.h"
#include "app/ui/frmhandbuch.h"
#include "bank/opendatabases.h"
#include "bank/ui/frmblz.h"
#include "bank/ui/frmibanrechner.h"
#include "bank/ui/frmupdate.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "comm/ui/frmdatensicherung.h"
#include "comm/ui/frmemail.h"
#include "comm/ui/frmsupportsenden.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/upgrade.h"
#include "import/sourcerow.h"
#include "import/ui/frmdta.h"
#include "import/ui/sourcelistmodel.h"
#include "masterdata/ui/frmadressbuch.h"
#include "masterdata/ui/frmanweisender.h"
#include "masterdata/ui/frmbuchungen.h"
#include "masterdata/ui/frmfibukonten.h"
#include "messages/messages.h"
#include "reports/ui/frmuebersicht.h"
#include "sepa/sepapublication.h"
#include "sepa/separueckgaben.h"
#include "sepa/ui/frmrueckgabeneinlesen.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/paymentlistmodel.h"
#include "ui/pictures.h"
#include "ui/reportpreview.h"
#include "ui/style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
struct MenuEntry
{
    // The text of a separator entry is not used.
    const char *key; // nullptr: a separator line
    const char *text;
};

struct BarButton
{
    // The key serves as command key, icon key and object name; an empty entries list makes a plain
    // button.
    const char *key;
    const char *text;
    const char *toolTip;
    QList<MenuEntry> entries;
};

// The toolbar from left to right, in German; the language tables give the other texts.
const QList<BarButton> &barButtons()
{
    // The table is built once, on the first call.
    static const QList<BarButton> buttons {
        {"btnStammdaten",
         "Stammdaten",
         "Stammdaten",
         {{"btnBank", "Banken"},
          {"btnEMail", "E-Mail"},
          {"btnFibu", "Fibu-Konten"},
          {nullptr, "-"},
          {"btnBeenden", "Beenden"}}},
        {"btnAdressen",
         "Adressen",
         "Mandanten und Zahlungsempfänger",
         {{"btnMandant", "Mandant"}, {nullptr, "-"}, {"btnKunden", "Kunden"}}},
        {"btnSepa",
         "Sepa",
         "Erstellen Sie \"Manuell\" oder aus einer Datei Sepa Datei(en)",
         {{"btnAusDatei", "Aus Datei"},
          {"btnManuell", "Manuell"},
          {nullptr, "-"},
          {"btnRueckgaben", "Rückgaben einlesen"},
          {nullptr, "-"},
          {"btnIban", "IBAN Rechner"}}},
        {"btnAuswertung", "Auswertung", "Übersicht der Zahlungen", {}},
        {"btnSprache", "Sprache", "Sprache wechseln (Deutsch - Englisch)", {}},
        {"btnExtras",
         "Extras",
         "Extras",
         {{"btnBackup", "Datensicherung"},
          {"btnInfo", "Info"},
          {nullptr, "-"},
          {"btnSupport", "Support"},
          {nullptr, "-"},
          {"btnUpdate", "Update durchführen"}}},
        {"btnHilfe", "Hilfe", "Hilfe Online abrufen", {}},
    };
    return buttons;
}

// Whether the address answers a GET with status 200; the window waits for the answer.
bool addressAnswers(const QUrl &url)
{
    // The manager, reply and loop live only for this call. The transfer timeout of 15000 ms ends
    // the wait after 15 seconds without data.
    QNetworkAccessManager manager;
    manager.setTransferTimeout(15000);
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Other events keep running while the loop waits, but clicks and keys are held back until the
    // reply finishes.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The address counts only with no network error and an HTTP status of exactly 200.
    const bool ok = reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    reply->deleteLater();
    return ok;
}
} // namespace

namespace {
// Set by the constructor and cleared by the destructor of the same window.
FrmMDI *g_current = nullptr;

bool wiedervorlageUebergeben(const SepaWiedervorlage &liste)
{
    // Each open FrmDTA holding rows asks the user. The first refusal stops the hand-over with
    // false before any window is opened for the list.
    for (ChildWindow *window : ChildWindows::all()) {
        auto *open = qobject_cast<FrmDTA *>(window);
        // A list being worked on is replaced only when the user agrees.
        if (open && (open->paymentModel()->rowCount() > 0 || open->sourceModel()->rowCount() > 0)
            && !Dialogs::question(open,
                                  isGerman() ? QStringLiteral("Der Arbeitsbereich enthält schon eine Liste. "
                                                              "Soll sie ersetzt werden?")
                                             : QStringLiteral("The workspace holds a list already. Replace it?")))
            return false;
    }
    // The result of Wiedervorlage becomes the answer to the evaluations window.
    return openChild<FrmDTA>()->Wiedervorlage(liste);
}
} // namespace

FrmMDI *FrmMDI::current()
{
    return g_current;
}

QHash<QString, std::function<void(FrmMDI &)>> &FrmMDI::commands()
{
    // The table is built once, on first use, by an immediately called lambda. Its keys are the
    // object names from barButtons plus the popup's mnuDatenbankManager. Each command receives the
    // window by reference.
    static QHash<QString, std::function<void(FrmMDI &)>> table = [] {
        QHash<QString, std::function<void(FrmMDI &)>> t;
        t.insert(QStringLiteral("btnSprache"), [](FrmMDI &w) { w.switchLanguage(); });
        t.insert(QStringLiteral("btnHilfe"), [](FrmMDI &w) { w.openHandbook(); });
        t.insert(QStringLiteral("btnInfo"), [](FrmMDI &) { openChild<FrmAbout>(); });
        t.insert(QStringLiteral("btnBeenden"), [](FrmMDI &w) { w.close(); });
        t.insert(QStringLiteral("btnBank"), [](FrmMDI &) { openChild<FrmBLZ>(); });
        t.insert(QStringLiteral("btnIban"), [](FrmMDI &) { openChild<FrmIBANRechner>(); });
        t.insert(QStringLiteral("btnAusDatei"), [](FrmMDI &) { openChild<FrmDTA>(); });
        t.insert(QStringLiteral("btnMandant"), [](FrmMDI &) { openChild<FrmAnweisender>(); });
        t.insert(QStringLiteral("btnKunden"), [](FrmMDI &) { openChild<FrmAdressbuch>(); });
        t.insert(QStringLiteral("btnFibu"), [](FrmMDI &) { openChild<FrmFibukonten>(); });
        t.insert(QStringLiteral("btnManuell"), [](FrmMDI &) { openChild<FrmBuchungen>(); });
        t.insert(QStringLiteral("btnAuswertung"), [](FrmMDI &) { openChild<FrmUebersicht>(); });
        t.insert(QStringLiteral("btnRueckgaben"), [](FrmMDI &w) {
            // A count of zero or below means nothing was read, so no evaluations window is
            // reloaded.
            if (::RueckgabenEinlesen(&w) <= 0)
                return;
            // An open evaluations window shows the new marks at once.
            for (ChildWindow *window : ChildWindows::all()) {
                if (auto *overview = qobject_cast<FrmUebersicht *>(window))
                    overview->listeLaden(overview->tabs()->currentIndex());
            }
        });
        // False opens the update window without starting a download.
        t.insert(QStringLiteral("btnUpdate"), [](FrmMDI &w) { w.openUpdateWindow(false); });
        t.insert(QStringLiteral("btnEMail"), [](FrmMDI &) { FrmEmail::Aufruf(QString()); });
        t.insert(QStringLiteral("btnBackup"), [](FrmMDI &) { openChild<FrmDatensicherung>(); });
        t.insert(QStringLiteral("btnSupport"), [](FrmMDI &) { FrmSupportSenden::Aufruf(); });
        t.insert(QStringLiteral("mnuDatenbankManager"), [](FrmMDI &) { openChild<FrmDatenverknuepfung>(); });
        return t;
    }();
    return table;
}

FrmMDI::FrmMDI(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMDI"));
    // Set first, so current() already answers while the rest of the window is built.
    g_current = this;
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(Qt::white);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    ChildWindows::setArea(m_area);

    // The background is a child of the viewport, kept below the sub windows. The event filter
    // passes the viewport's own resizes to layoutBackground.
    m_background = new FrmBackground(this, m_area->viewport());
    m_background->lower();
    m_area->viewport()->installEventFilter(this);

    buildToolBar();

    // Returned debits to collect again go from the evaluations window to the workspace.
    FrmUebersicht::setWiedervorlageZiel([](const SepaWiedervorlage &liste) { return wiedervorlageUebergeben(liste); });

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    // Panels 1 to 3: the first stretches in the normal area, and the other two are permanent on
    // the right. Panel n is at index n-1 of m_panels.
    for (int i = 1; i <= 3; ++i) {
        auto *panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("Panel(%1)").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        if (i == 1)
            statusBar()->addWidget(panel, 1);
        else
            statusBar()->addPermanentWidget(panel);
        m_panels << panel;
    }

    // While another program writes the database, the status bar says why nothing moves. The
    // bar is repainted at once: events are not run, as they could reach the waiting database.
    Database::setBusyNotifier([](bool waiting) {
        // The lambda captures nothing, so it reaches the window through g_current and does nothing
        // without one.
        FrmMDI *window = g_current;
        if (!window)
            return;
        QStatusBar *bar = window->statusBar();
        const QString text = Database::busyWaitingText();
        // Comparing the message keeps waits and ends paired. A second wait notice pushes no
        // further cursor, and an end restores the cursor only while the wait text is shown.
        if (waiting && bar->currentMessage() != text) {
            bar->showMessage(text);
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            bar->repaint();
        } else if (!waiting && bar->currentMessage() == text) {
            bar->clearMessage();
            QGuiApplication::restoreOverrideCursor();
        }
    });
}

FrmMDI::~FrmMDI()
{
    // Each registration is undone only while it still points at this window, so a later main
    // window keeps its own.
    if (ChildWindows::area() == m_area)
        ChildWindows::setArea(nullptr);
    if (g_current == this) {
        g_current = nullptr;
        Database::setBusyNotifier(nullptr);
    }
}

void FrmMDI::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("cBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(48, 48));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setFont(Style::schemeFont(9.75));
    m_toolBar->setStyleSheet(QStringLiteral(
        "QToolBar { background: white; border-bottom: 1px solid rgb(200,200,200); spacing: 4px; padding: 2px; }"
        "QToolButton { color: black; border: 1px solid transparent; border-radius: 3px; padding: 2px 6px; "
        "background: white; }"
        "QToolButton:hover, QToolButton:pressed { border: 1px solid red; background: white; }"
        "QToolButton::menu-indicator { image: none; }"
        "QToolButton:disabled { background: rgb(224,224,224); }"));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // Entries and buttons whose key has no command are not shown.
    const auto &known = commands();
    for (const BarButton &button : barButtons()) {
        const QString key = QString::fromLatin1(button.key);
        QMenu *menu = nullptr;
        if (!button.entries.isEmpty()) {
            menu = new QMenu(this);
            menu->setObjectName(key + QStringLiteral("Menu"));
            // A separator is added only once an entry follows something already in the menu.
            // Leading, doubled and trailing separators therefore vanish. Example: if btnRueckgaben
            // had no command, the two separators around it would collapse into one before btnIban.
            bool pendingSeparator = false;
            for (const MenuEntry &entry : button.entries) {
                if (!entry.key) {
                    pendingSeparator = !menu->actions().isEmpty();
                    continue;
                }
                const QString entryKey = QString::fromLatin1(entry.key);
                if (!known.contains(entryKey))
                    continue; // its window comes with a later part of the program
                if (pendingSeparator)
                    menu->addSeparator();
                pendingSeparator = false;
                QAction *action = menu->addAction(QString::fromUtf8(entry.text));
                action->setObjectName(entryKey);
                connect(action, &QAction::triggered, this, [this, entryKey] { runCommand(entryKey); });
            }
            // A menu left without any entry is deleted, and its button is dropped with it.
            if (menu->actions().isEmpty()) {
                delete menu;
                continue;
            }
        } else if (!known.contains(key)) {
            continue;
        }
        // The action belongs to the toolbar; its icon comes from the same key.
        auto *action = new QAction(Pictures::toolbarIcon(key), QString::fromUtf8(button.text), m_toolBar);
        action->setObjectName(key);
        Style::setHintToolTip(action, QString::fromUtf8(button.toolTip));
        m_toolBar->addAction(action);
        if (menu) {
            // A button with a menu only opens its menu.
            action->setMenu(menu);
            // widgetForAction returns the toolbar's button for the action. InstantPopup opens the
            // menu on press, with no separate arrow.
            if (auto *tool = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action))) {
                tool->setPopupMode(QToolButton::InstantPopup);
                // The menu took the mouse, so the button never hears it leave: without this it
                // keeps its red frame after the menu has closed.
                // Should the pointer rest on the button, it enters it again once the menu is gone.
                connect(menu, &QMenu::aboutToHide, tool, [tool] {
                    tool->setAttribute(Qt::WA_UnderMouse, false);
                    tool->update();
                });
            }
        } else {
            connect(action, &QAction::triggered, this, [this, key] { runCommand(key); });
        }
        // The button widget takes the same object name as its action.
        if (QWidget *tool = m_toolBar->widgetForAction(action))
            tool->setObjectName(key);
    }
}

void FrmMDI::runCommand(const QString &key)
{
    // An unknown key or an empty function does nothing.
    const auto command = commands().constFind(key);
    if (command != commands().constEnd() && *command)
        (*command)(*this);
}

QString FrmMDI::statusPanelText(int panel) const
{
    // Panels are numbered from 1; a number outside 1 to the panel count gives an empty string.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

void FrmMDI::setStatusPanelText(int panel, const QString &text)
{
    if (panel >= 1 && panel <= m_panels.size())
        m_panels.at(panel - 1)->setText(text);
}

void FrmMDI::startUp()
{
    AppState &state = AppState::instance();
    // The stored geometry is in twips and is converted to pixels before it is fitted onto the
    // screen.
    const WindowGeometry g = geometryFromSettings();
    placeOnScreen(QRect(Style::twipsToPixels(g.left), Style::twipsToPixels(g.top), Style::twipsToPixels(g.width),
                        Style::twipsToPixels(g.height)));

    state.LanguageCode = Settings::read(QStringLiteral("Language"));
    state.LastBankUpdate = Settings::read(QStringLiteral("LastUpdate"));
    // The first caption uses the stored language; it is set again once the effective language is
    // known.
    setCaption();
    state.DatabasePath = Settings::read(QStringLiteral("DB"));

    // This does nothing unless a database is open and local.
    prepareLocalDatabase();
    // Said once at the start: a data folder others can change is no place for payment data.
    if (!state.ServerDatabase) {
        // Only a local database is checked against the data folder.
        const QStringList warnings = dataFolderWarnings(DataFolder::root(), state.DatabasePath);
        if (!warnings.isEmpty())
            Dialogs::message(this, warnings.join(QStringLiteral("\n\n")), DialogService::Icon::Warning);
    }
    // The language database is created when missing; one that cannot be opened or created
    // is said once instead of leaving the windows German without a word.
    if (state.DatabaseOpen && !state.LanguageDatabaseAvailable)
        Dialogs::message(this, QStringLiteral("The program couldn't find language moduls!"),
                         DialogService::Icon::Critical);
    // effectiveLanguage decides from the stored code and from whether the language database is
    // available.
    state.LanguageCode = effectiveLanguage(state.LanguageCode, state.LanguageDatabaseAvailable);
    QtTexteLaden(state.LanguageCode);
    setCaption();
    // Windows show and read numbers and amounts in the format of the program's language, not
    // the system's, so a German list reads the same under an English desktop. Set once here:
    // rows read before a switch of language are never read again in another format.
    QLocale::setDefault(messageLocale());
    setProgramStatus();
    SpracheAnwenden(this, state.LanguageCode);

    // A failed check opens the update window and starts its download.
    bankDataCheck();

    // Asks with message 74 when bankUpdateReminderDue finds a reminder due, judged from the last
    // update date and today.
    if (bankUpdateReminderDue(parseDateText(state.LastBankUpdate), Clock::today())) {
        if (Dialogs::question(this, MessageText(74)))
            openUpdateWindow(false);
    }
    // The background text is filled last, in the language just set.
    m_background->BackgroundOption();
    layoutBackground();
}

void FrmMDI::prepareLocalDatabase()
{
    const AppState &state = AppState::instance();
    // Only an open local database is upgraded and settled.
    if (!state.DatabaseOpen || state.ServerDatabase)
        return;
    UpgradeQuestions questions;
    // The upgrade asks its questions through these callbacks, with dialogs parented to this
    // window.
    questions.askYesNo = [this](const QString &question) {
        return Dialogs::service().question(this, question, DialogService::Icon::Question, true,
                                           Dialogs::defaultTitle());
    };
    questions.askText = [this](const QString &prompt, const QString &preset) {
        return Dialogs::input(this, prompt, preset);
    };
    // A failed upgrade does not stop the SEPA settlement that follows.
    try {
        SchemaUpgrade(MainDatabase(), questions).run();
    } catch (const DbError &) {
        // the upgrade stops at its first failure and says nothing
    }
    // SEPA files whose publication a crash interrupted are settled and reported.
    try {
        const QStringList notes = SepaArchivAbgleichen(MainDatabase());
        if (!notes.isEmpty())
            Dialogs::message(this, notes.join(QStringLiteral("\n\n")), DialogService::Icon::Information);
    } catch (const DbError &e) {
        Dialogs::message(this, e.description(), DialogService::Icon::Critical);
    }
}

void FrmMDI::placeOnScreen(const QRect &stored)
{
    // The stored size may come from a larger screen (the first start asks for 1667x1000): the
    // window, with its frame, is fitted into the available screen and moved onto it.
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown) {
        setGeometry(stored);
        return;
    }
    const QRect available = shown->availableGeometry();
    // The frame is the outer size minus the client size. Before the window manager frames the
    // window they match, so 8 by 40 pixels is assumed, except on the offscreen platform.
    QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0 && QGuiApplication::platformName() != QLatin1String("offscreen"))
        frame = QSize(8, 40); // title bar and border before the window manager has framed it
    const QSize size = stored.size().boundedTo(available.size() - frame);
    // The position is clamped so that the window and its frame fit. Example: available 0 to 1919,
    // stored left 1500, width 1000 gives a maximum left of 1920-1000-8 = 912, so the window moves
    // to 912.
    const int left = qBound(available.left(), stored.left(), available.right() + 1 - size.width() - frame.width());
    const int top = qBound(available.top(), stored.top(), available.bottom() + 1 - size.height() - frame.height());
    move(left, top);
    resize(size);
}

void FrmMDI::setCaption()
{
    const AppState &state = AppState::instance();
    // The title joins ProductCaption, the user name, and SQL or local as ServerDatabase says.
    if (isGerman())
        setWindowTitle(
            state.ProductCaption + QStringLiteral(" | Anwender: ") + state.UserName
            + (state.ServerDatabase ? QStringLiteral(" | Datenbank = SQL") : QStringLiteral(" | Datenbank = lokal")));
    else
        setWindowTitle(
            state.ProductCaption + QStringLiteral(" | User: ") + state.UserName
            + (state.ServerDatabase ? QStringLiteral(" | Database = SQL") : QStringLiteral(" | Database = local")));
}

void FrmMDI::setProgramStatus()
{
    setStatusPanelText(1,
                       isGerman() ? QStringLiteral("Status: Programm geladen, Datenbank vorhanden und geöffnet!")
                                  : QStringLiteral("Status: Program loaded database available and open!"));
}

void FrmMDI::bankDataCheck()
{
    AppState &state = AppState::instance();
    bool passed = false;
    QString failure = QStringLiteral("Es konnten keine Bankdaten ermittelt werden!\nBitte führen Sie das Update "
                                     "durch!\nDie Daten müssen geladen werden!");
    // The count is reset first, so a failed query leaves 0.
    state.BankCount = 0;
    if (state.DatabaseOpen) {
        try {
            // An empty BLZ table keeps the update message. A DbError replaces it with the message
            // about the connection. Without an open database, the update message stays.
            state.BankCount = MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) AS Anzahl FROM BLZ")).toInt();
            passed = state.BankCount != 0;
        } catch (const DbError &) {
            failure = QStringLiteral("Es konnten keine Daten ermittelt werden!\nBitte prüfen Sie die Verbindung zur "
                                     "Datenbank!");
        }
    }
    if (passed)
        return;
    Dialogs::message(this, failure, DialogService::Icon::Critical);
    // Every failed check opens the update window and starts the download.
    openUpdateWindow(true);
}

void FrmMDI::openUpdateWindow(bool startDownload)
{
    FrmUpdate *update = openChild<FrmUpdate>();
    if (startDownload)
        update->Download();
}

void FrmMDI::switchLanguage()
{
    AppState &state = AppState::instance();
    // GB becomes DE; any other code becomes GB.
    state.LanguageCode = state.LanguageCode == QLatin1String("GB") ? QStringLiteral("DE") : QStringLiteral("GB");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QtTexteLaden(state.LanguageCode);
    setCaption();
    SpracheAnwenden(this, state.LanguageCode);
    // Each child window receives the scheme's language settings, the texts, and a new title when
    // the language database is available, then its own languageChanged.
    for (ChildWindow *window : ChildWindows::all()) {
        // The scheme's language-bound settings first: date masks, button hints, calculator.
        SteuerelementeGestalten(window);
        SpracheAnwenden(window, state.LanguageCode);
        if (state.LanguageDatabaseAvailable)
            window->setWindowTitle(FormularTitel(window));
        window->languageChanged();
    }
    // Report previews in the area receive their own languageChanged.
    for (QMdiSubWindow *sub : m_area->subWindowList()) {
        if (auto *preview = qobject_cast<ReportPreview *>(sub->widget()))
            preview->languageChanged();
    }
    m_background->BackgroundOption();
    QApplication::restoreOverrideCursor();
}

void FrmMDI::chooseNextLanguage(const QString &code)
{
    AppState &state = AppState::instance();
    // The code is stored even when it matches the current language, so saveAndClose writes it.
    // Only a different code asks for a restart and closes the window.
    state.PendingLanguage = code;
    if (state.LanguageCode == code)
        return;
    Dialogs::message(this, QStringLiteral("Program must be restarted!"), DialogService::Icon::Information);
    close();
}

void FrmMDI::openHandbook()
{
    // The installed handbook stands in whenever the maker's one cannot be had.
    const QString installed = DataFolder::shippedFile(QStringLiteral("doc/handbuch.html"));
    // Other languages try the PDF in the data folder's Hilfe directory, then the installed HTML,
    // then a message.
    if (!isGerman()) {
        const QString path = DataFolder::path(QStringLiteral("Hilfe/Handbook.pdf"));
        if (QFileInfo::exists(path))
            openHandbookFile(path, installed);
        else if (!installed.isEmpty())
            openHandbookFile(installed, installed);
        else
            Dialogs::message(this, QStringLiteral("Handbook isn't in Folder .\\Hilfe!"),
                             DialogService::Icon::Information);
        return;
    }
    // German tries the HandbookUrl setting first. Its address is checked synchronously under a
    // wait cursor before the desktop is asked to open it.
    const QUrl handbook(Settings::read(QStringLiteral("HandbookUrl")));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool reachable = handbook.isValid() && addressAnswers(handbook);
    QApplication::restoreOverrideCursor();
    if (reachable && Dialogs::service().openUrl(handbook))
        return;
    if (!installed.isEmpty())
        openHandbookFile(installed, installed);
    else
        Dialogs::message(this, QStringLiteral("Das Handbuch wird online abgefragt!"), DialogService::Icon::Information);
}

void FrmMDI::openHandbookFile(const QString &path, const QString &html)
{
    // path is the file for the desktop to open. html is the HTML file for the program's own
    // viewer; when it is empty, only the location is reported.
    if (Dialogs::service().openUrl(QUrl::fromLocalFile(path)))
        return;
    // No program opens it: say where it lies, and offer the program's own view of the HTML one.
    const QString where = QDir::toNativeSeparators(path);
    if (html.isEmpty()) {
        Dialogs::message(this, MessageText(261).arg(where), DialogService::Icon::Information);
        return;
    }
    if (!Dialogs::question(this, MessageText(260).arg(where)))
        return;
    FrmHandbuch *viewer = openChild<FrmHandbuch>();
    // A viewer that shows nothing is closed again, and the HTML file's location is reported
    // instead.
    if (!viewer->zeigen(html)) {
        viewer->closeWindow();
        Dialogs::message(this, MessageText(261).arg(QDir::toNativeSeparators(html)), DialogService::Icon::Information);
    }
}

QMenu *FrmMDI::createPopupMenu()
{
    // Menu texts are looked up under this window's object name, with the German text as default.
    const QString form = objectName();
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("mnuHidden"));

    QMenu *view = popup->addMenu(UebersetzterText(form, QStringLiteral("mnuAnsicht"), QStringLiteral("Ansicht")));
    view->setObjectName(QStringLiteral("mnuAnsicht"));
    // The colour schemes of this menu have no function; they are shown, but not offered.
    for (const auto &[name, text] : {std::pair {"mnuBlau", "Blau"}, std::pair {"mnuGruen", "Grün"},
                                     std::pair {"mnuSchwarz", "Schwarz"}, std::pair {"mnuSilber", "Silber"}}) {
        QAction *action = view->addAction(UebersetzterText(form, QString::fromLatin1(name), QString::fromUtf8(text)));
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(false);
    }

    QMenu *language = popup->addMenu(UebersetzterText(form, QStringLiteral("mnuSprache"), QStringLiteral("Sprache")));
    language->setObjectName(QStringLiteral("mnuSprache"));
    QAction *deutsch
        = language->addAction(UebersetzterText(form, QStringLiteral("mnuDeutsch"), QStringLiteral("Deutsch")));
    deutsch->setObjectName(QStringLiteral("mnuDeutsch"));
    connect(deutsch, &QAction::triggered, this, [this] { chooseNextLanguage(QStringLiteral("DE")); });
    QAction *english
        = language->addAction(UebersetzterText(form, QStringLiteral("mnuEnglisch"), QStringLiteral("Englisch")));
    english->setObjectName(QStringLiteral("mnuEnglisch"));
    connect(english, &QAction::triggered, this, [this] { chooseNextLanguage(QStringLiteral("GB")); });

    // "DB" offers the backup and the database manager once those windows exist.
    QMenu *db = new QMenu(UebersetzterText(form, QStringLiteral("mnuDB"), QStringLiteral("DB")), popup);
    db->setObjectName(QStringLiteral("mnuDB"));
    for (const auto &[name, text, command] :
         {std::tuple {"mnuDatensicherung", "Daten-Sicherung", "btnBackup"},
          std::tuple {"mnuDatenbankManager", "Datenbank-Manager", "mnuDatenbankManager"}}) {
        const QString key = QString::fromLatin1(command);
        // Entries whose command is not in the table are left out.
        if (!commands().contains(key))
            continue;
        QAction *action = db->addAction(UebersetzterText(form, QString::fromLatin1(name), QString::fromUtf8(text)));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, key] { runCommand(key); });
    }
    if (!db->actions().isEmpty())
        popup->addMenu(db);
    return popup;
}

void FrmMDI::closeEvent(QCloseEvent *event)
{
    // m_closing makes sure the settings are saved only once, even if a close event comes again.
    if (!m_closing)
        saveAndClose();
    event->accept();
}

void FrmMDI::saveAndClose()
{
    m_closing = true;
    AppState &state = AppState::instance();
    // A language chosen for the next start is the one saved.
    if (!state.PendingLanguage.isEmpty())
        state.LanguageCode = state.PendingLanguage;
    // Position and size are stored in twips, under keys spelled as startUp's geometry reading
    // expects.
    Settings::save(QStringLiteral("Mainleft"), QString::number(Style::pixelsToTwips(x())));
    Settings::save(QStringLiteral("MainTop"), QString::number(Style::pixelsToTwips(y())));
    Settings::save(QStringLiteral("MainWidth"), QString::number(Style::pixelsToTwips(width())));
    Settings::save(QStringLiteral("MainHeight"), QString::number(Style::pixelsToTwips(height())));
    Settings::save(QStringLiteral("Language"), state.LanguageCode);
    Settings::save(QStringLiteral("LastUpdate"), state.LastBankUpdate);
    Settings::save(QStringLiteral("DB"), state.DatabasePath);
    // The windows go first, so that what they store when closing (column widths) still
    // reaches the databases.
    m_area->closeAllSubWindows();
    // Child windows outside the area's sub window list are closed as well.
    for (ChildWindow *window : ChildWindows::all())
        window->close();
    // The databases close last, after every window has stored its data.
    CloseDatabases();
}

void FrmMDI::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the area first, so the viewport size read below is current.
    QMainWindow::resizeEvent(event);
    layoutBackground();
}

bool FrmMDI::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes of the viewport alone, such as when scroll bars appear, also place the background.
    // The event is then passed on.
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        layoutBackground();
    return QMainWindow::eventFilter(watched, event);
}

void FrmMDI::layoutBackground()
{
    // The background fills the client area but the last 200 twips; a narrower area keeps the
    // previous width.
    const QSize area = m_area->viewport()->size();
    const int margin = Style::twipsToPixels(200);
    int width = m_background->width();
    // Example in twips: an area 3000 wide gives the background 2800. An area of 200 or less keeps
    // the previous width instead of becoming zero or negative.
    if (Style::pixelsToTwips(area.width()) >= 201)
        width = area.width() - margin;
    m_background->setGeometry(0, 0, width, area.height());
    // Lowered again so the background stays behind every sub window.
    m_background->lower();
}
