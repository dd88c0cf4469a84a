/*
 * A child window for choosing between a local database file and an ODBC data source, and for
 * switching the running program to the choice. The constructor builds the form and wires the
 * buttons, the source list and application activation. opened() fills the fields from the
 * application state and the "Server" setting. Both switch paths run through switchTo, which first
 * closes every other child window, then calls switchDatabase and on success refreshes the path
 * field and the main window's status. Row 0 of the source list is the "(none)" entry, and
 * sourceChosen enables connecting and the login fields only for rows above it.
 */
#include "app/ui/frmdatenverknuepfung.h"

#include "app/ui/frmmdi.h"
#include "bank/databaseswitch.h"
#include "base/appstate.h"
#include "base/settings.h"
#include "db/odbcsources.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString noSource()
{
    // The text of list row 0, in the current language; callers treat that row as no data source
    // chosen.
    return isGerman() ? QStringLiteral("(keine)") : QStringLiteral("(none)");
}

void setBlue(QLabel *label)
{
    // The palette is copied, changed and set back, so only the text colour of this label changes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
}
} // namespace

FrmDatenverknuepfung::FrmDatenverknuepfung(QWidget *parent)
    : ChildWindow(QStringLiteral("frmDatenverknuepfung"), QStringLiteral("Datenverbindungs-Manager"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    layout->addWidget(frame);

    m_labels[0] = new QLabel(
        QStringLiteral("Sie haben die Wahl zwischen der lokalen Datenbank \"Daten.db\" und einer SQL-Datenbank auf "
                       "einem Server. Um mit dieser zu arbeiten, wählen Sie unten ihre ODBC-Datenquelle und "
                       "verbinden das Programm mit ihr."),
        frame);
    m_labels[0]->setWordWrap(true);
    // The larger font is set before the window takes its fixed size; three lines hold the
    // text in either language.
    m_labels[0]->setFont(Style::schemeFont(11));
    // Three line spacings plus 6 pixels of room, so the wrapped text is not cut once the window
    // takes its fixed size.
    m_labels[0]->setMinimumHeight(QFontMetrics(m_labels[0]->font()).lineSpacing() * 3 + 6);
    m_labels[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labels[1] = new QLabel(QStringLiteral("Ihre lokale Datenbank befindet sich im Verzeichnis:"), frame);
    m_labels[2] = new QLabel(QStringLiteral("Wählen oder richten Sie die ODBC-Verbindung ein"), frame);
    for (int i = 0; i < 3; ++i)
        m_labels[i]->setObjectName(QStringLiteral("lblDaten(%1)").arg(i));
    setBlue(m_labels[1]);
    setBlue(m_labels[2]);

    m_path = new CaptionedField(QStringLiteral("txtDaten(0)"), QStringLiteral("Datenbankdatei"), CaptionedField::File,
                                frame);
    m_path->setMinimumWidth(Style::twipsToPixels(6500));
    m_usePath = new QPushButton(QStringLiteral("Diese DB verwenden"), frame);
    m_usePath->setObjectName(QStringLiteral("Command1"));

    m_source = new CaptionedField(QStringLiteral("txtDaten(1)"), QStringLiteral("ODBC-Datenquelle"),
                                  CaptionedField::MultiColumn, frame);
    // The drop-down list has a single column holding the data source names.
    m_source->setListColumns({{QStringLiteral("Datenquelle"), 4000}});
    m_newSource = new QPushButton(QStringLiteral("Neue Einrichten"), frame);
    m_newSource->setObjectName(QStringLiteral("cmdNewODBC"));
    m_user
        = new CaptionedField(QStringLiteral("txtBenutzer"), QStringLiteral("Benutzer"), CaptionedField::Plain, frame);
    m_password
        = new CaptionedField(QStringLiteral("txtKennwort"), QStringLiteral("Kennwort"), CaptionedField::Plain, frame);
    m_password->lineEdit()->setEchoMode(QLineEdit::Password);

    grid->addWidget(m_labels[0], 0, 0, 1, 2);
    // The label of row 1 is bottom-aligned, so the 12 extra pixels become a gap between it and the
    // introduction above.
    grid->setRowMinimumHeight(1, m_labels[1]->sizeHint().height() + 12);
    grid->addWidget(m_labels[1], 1, 0, 1, 2, Qt::AlignBottom);
    grid->addWidget(m_path, 2, 0);
    grid->addWidget(m_usePath, 2, 1, Qt::AlignBottom);
    grid->addWidget(m_labels[2], 3, 0, 1, 2);
    grid->addWidget(m_source, 4, 0);
    grid->addWidget(m_newSource, 4, 1, Qt::AlignBottom);
    auto *login = new QHBoxLayout;
    login->setSpacing(10);
    login->addWidget(m_user);
    login->addWidget(m_password);
    grid->addLayout(login, 5, 0);
    // Six extra pixels of height for the row holding the ODBC label.
    grid->setRowMinimumHeight(3, m_labels[2]->sizeHint().height() + 6);
    grid->setColumnStretch(0, 1);

    m_connect = new QPushButton(QStringLiteral("Ausgewählte ODBC Schnittstelle mit Datenbank verbinden"), this);
    m_connect->setObjectName(QStringLiteral("cmdOK"));
    layout->addWidget(m_connect, 0, Qt::AlignRight);

    connect(m_usePath, &QPushButton::clicked, this, &FrmDatenverknuepfung::DieseDbVerwenden);
    connect(m_connect, &QPushButton::clicked, this, &FrmDatenverknuepfung::DatenquelleVerbinden);
    connect(m_newSource, &QPushButton::clicked, this, &FrmDatenverknuepfung::NeueEinrichten);
    // Both signals of the source field run sourceChosen, so any change of the selection updates
    // the enabled state.
    connect(m_source, &CaptionedField::valueChanged, this, &FrmDatenverknuepfung::sourceChosen);
    connect(m_source->comboBox(), &QComboBox::currentIndexChanged, this, &FrmDatenverknuepfung::sourceChosen);
    // Each time the application becomes active again, for instance after editing odbc.ini in
    // another program, the list is rebuilt. With this window as context object, the connection
    // ends when the window is destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshSources();
    });
}

void FrmDatenverknuepfung::languageChanged()
{
    // A filled list is rebuilt so that the "(none)" row takes the new language. An empty list is
    // left for opened() to fill.
    if (m_source->listRowCount() > 0)
        refreshSources();
    const bool de = isGerman();
    const QString title = de ? QStringLiteral("Hinweis") : QStringLiteral("Hint");
    Style::setHintToolTip(m_usePath,
                          de ? QStringLiteral("Mit der lokalen Datenbank dieser Datei arbeiten")
                             : QStringLiteral("Work with the local database of this file"),
                          title);
    Style::setHintToolTip(m_newSource,
                          de ? QStringLiteral("Die Datei odbc.ini mit Ihren Datenquellen bearbeiten")
                             : QStringLiteral("Edit the file odbc.ini with your data sources"),
                          title);
    Style::setHintToolTip(m_password,
                          de ? QStringLiteral("Leer: das gespeicherte Kennwort oder das der Datei odbc.ini. Ein "
                                              "Kennwort wird nur verschlüsselt gespeichert.")
                             : QStringLiteral("Empty: the stored password or the one of the file odbc.ini. A password "
                                              "is stored only encrypted."),
                          title);
}

void FrmDatenverknuepfung::opened()
{
    FensterEinrichten(this);
    languageChanged();
    // Disabled from the start; sourceChosen at the end sets the state the chosen row calls for.
    m_connect->setEnabled(false);
    m_path->setText(QDir::toNativeSeparators(AppState::instance().DatabasePath));
    // The list is filled before setValue, so the stored DSN can be matched against its rows.
    DatenquellenFuellen();
    const QString server = Settings::read(QStringLiteral("Server"));
    // The DSN and UID attributes are taken from the connection text stored under "Server".
    m_source->setValue(connectionValue(server, QStringLiteral("DSN")));
    m_user->setText(connectionValue(server, QStringLiteral("UID")));
    sourceChosen();
    if (FrmMDI *main = FrmMDI::current())
        main->setStatusPanelText(1,
                                 isGerman() ? QStringLiteral("Status: Datenverknüpfungs-Manager gestartet ...")
                                            : QStringLiteral("Status: Data connection manager started ..."));
}

void FrmDatenverknuepfung::DatenquellenFuellen()
{
    // The list is rebuilt from scratch: "(none)" first, then each name odbcDataSources returns,
    // and row 0 is selected.
    m_source->clearList();
    m_source->addListRow({noSource()});
    for (const QString &name : odbcDataSources())
        m_source->addListRow({name});
    m_source->selectListRow(0);
    // With row 0 selected, this disables connecting until a real source is picked.
    sourceChosen();
}

void FrmDatenverknuepfung::refreshSources()
{
    // Coming back from the editor of odbc.ini: its new data sources are offered, the choice stays.
    const QString chosen = m_source->currentListRow() > 0 ? m_source->text() : QString();
    DatenquellenFuellen();
    if (!chosen.isEmpty())
        m_source->setValue(chosen);
    sourceChosen();
}

void FrmDatenverknuepfung::sourceChosen()
{
    // Row 0 ("(none)") and any negative row count as no choice.
    const bool chosen = m_source->currentListRow() > 0;
    m_connect->setEnabled(chosen);
    m_user->setEnabled(chosen);
    m_password->setEnabled(chosen);
}

bool FrmDatenverknuepfung::closeOtherWindows()
{
    // The loop stops at the first window that stays open after closeWindow. Windows closed before
    // it stay closed, and later ones are not touched.
    for (ChildWindow *window : ChildWindows::all()) {
        if (window == this)
            continue;
        window->closeWindow();
        if (!window->isClosed())
            return false;
    }
    return true;
}

bool FrmDatenverknuepfung::switchTo(const QString &path, const QString &source, const QString &password)
{
    // A window still open would save its pending row into the other database.
    if (!closeOtherWindows())
        return false;
    // The wait cursor covers only the switch itself and is restored before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DatabaseSwitchResult result = switchDatabase({path, source, password});
    QApplication::restoreOverrideCursor();
    // The caption is set whether or not the switch worked, since setCaption reads ServerDatabase
    // from the application state as it now stands.
    if (FrmMDI *main = FrmMDI::current())
        main->setCaption();
    if (!result.ok) {
        const QString text = isGerman()
            ? QStringLiteral("Die Datenbank wurde nicht gewechselt; die bisherige bleibt in Gebrauch.\n")
            : QStringLiteral("The database was not switched; the one in use stays in use.\n");
        // The fixed first line is followed by the reason switchDatabase gave.
        Dialogs::message(this, text + result.reason, DialogService::Icon::Critical);
        return false;
    }
    // Shows DatabasePath as it stands after the switch.
    m_path->setText(QDir::toNativeSeparators(AppState::instance().DatabasePath));
    // The typed password is not left in the field after a successful switch.
    m_password->setText(QString());
    if (source.isEmpty())
        m_source->selectListRow(0);
    if (FrmMDI *main = FrmMDI::current()) {
        // A file of an earlier version works at once, not only after the next start.
        main->prepareLocalDatabase();
        main->setProgramStatus();
    }
    return true;
}

void FrmDatenverknuepfung::DieseDbVerwenden()
{
    // Nothing changes when the user declines message 70.
    if (!Dialogs::question(this, MessageText(70)))
        return;
    const QString path = QDir::fromNativeSeparators(m_path->text().trimmed());
    // An empty path, or one that is not an existing file, ends the action without a message.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // An empty source and password select the local file.
    if (switchTo(path, QString(), QString()))
        Dialogs::message(this, MessageText(73), DialogService::Icon::Information);
}

void FrmDatenverknuepfung::DatenquelleVerbinden()
{
    // A guard for row 0, on top of the button being disabled for it.
    if (m_source->currentListRow() <= 0)
        return;
    if (!Dialogs::question(this, MessageText(70)))
        return;
    QString source = m_source->text();
    const QString user = m_user->text().trimmed();
    // With a user name, the source becomes a connection text joining the DSN and UID attributes
    // with a semicolon. Without one, the bare data source name is passed.
    if (!user.isEmpty())
        source = connectionAttribute(QStringLiteral("DSN"), source) + QLatin1Char(';')
            + connectionAttribute(QStringLiteral("UID"), user);
    // The local database path is passed unchanged, so it stays stored beside the server
    // connection.
    if (!switchTo(AppState::instance().DatabasePath, source, m_password->text()))
        return;
    Dialogs::message(this, MessageText(71), DialogService::Icon::Information);
    // The window closes only after a successful connect; switching to a local file keeps it open.
    closeWindow();
}

QString FrmDatenverknuepfung::userOdbcIni()
{
    // A non-empty ODBCINI environment variable wins. Otherwise the file is .odbc.ini in the home
    // directory.
    const QString configured = qEnvironmentVariable("ODBCINI");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.odbc.ini") : configured;
}

void FrmDatenverknuepfung::NeueEinrichten()
{
    const QString path = userOdbcIni();
    QString error;
    // On failure the error text is shown and no editor is opened.
    if (!prepareUserOdbcIni(path, &error)) {
        Dialogs::message(this, error, DialogService::Icon::Critical);
        return;
    }
    // Without a program for text files the user still learns where the file is.
    if (!Dialogs::service().openUrl(QUrl::fromLocalFile(path)))
        Dialogs::message(this, MessageText(191).arg(path), DialogService::Icon::Information);
    // The list is refilled at once; later edits arrive through refreshSources when the application
    // becomes active again.
    DatenquellenFuellen();
}
