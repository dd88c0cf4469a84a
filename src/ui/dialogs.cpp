/*
 * Routes every dialog and desktop hand-over through one replaceable DialogService. The Dialogs
 * functions ask service(), which returns an installed service or else a lazily built
 * WidgetDialogService that shows the real Qt dialogs, each parented to the caller's top-level
 * window or to the active window. ScriptedDialogService installs itself on construction, records
 * each request as an Entry and answers from queues filled beforehand; when a queue runs dry it
 * answers No, cancels, or reports desktop success. Dialogs::openFile adds one remembered filter
 * per filter list, kept in the settings.
 */
#include "ui/dialogs.h"

#include "base/commonhelpers.h"
#include "base/settings.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {
// Null until setService installs a service, and service() falls back to the widget dialogs while
// it is null; the service it points to is not owned here.
DialogService *g_service = nullptr;

WidgetDialogService &widgetService()
{
    // Function-local static, built on first use and shared by every call made without an installed
    // service.
    static WidgetDialogService service;
    return service;
}

QMessageBox::Icon boxIcon(DialogService::Icon icon)
{
    switch (icon) {
    case DialogService::Icon::Critical:
        return QMessageBox::Critical;
    case DialogService::Icon::Warning:
        return QMessageBox::Warning;
    case DialogService::Icon::Information:
        return QMessageBox::Information;
    case DialogService::Icon::Question:
        return QMessageBox::Question;
    // None leaves the switch and falls through to NoIcon below.
    case DialogService::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The patterns of one filter entry: "Text (Tab-Separator) (*.txt)" shows "*.txt".
QStringList filterPatterns(const QString &entry)
{
    // The last pair of parentheses is used, so a description with its own parentheses still yields
    // only the patterns: "CSV (*.csv *.txt)" gives *.csv and *.txt. An entry without a closing
    // parenthesis after the opening one counts as a single pattern, trimmed.
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {entry.trimmed()};
    return entry.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QWidget *ownerOf(QWidget *parent)
{
    // A dialog belongs to the caller's top-level window, not to the child widget itself; without a
    // parent the active window is used, which may be none.
    return parent ? parent->window() : QApplication::activeWindow();
}
} // namespace

DialogService &Dialogs::service()
{
    return g_service ? *g_service : widgetService();
}

void Dialogs::setService(DialogService *service)
{
    // Stores the pointer only, so whoever installs a service must keep it alive while it is
    // installed.
    g_service = service;
}

QString Dialogs::defaultTitle()
{
    return QStringLiteral("Korvelt");
}

void Dialogs::message(QWidget *parent, const QString &text, DialogService::Icon icon, const QString &title)
{
    service().message(parent, text, icon, title);
}

bool Dialogs::question(QWidget *parent, const QString &text, bool defaultNo, const QString &title)
{
    // The question icon is always used here; only Dialogs::message lets callers choose an icon.
    return service().question(parent, text, DialogService::Icon::Question, defaultNo, title);
}

std::optional<QString> Dialogs::input(QWidget *parent, const QString &prompt, const QString &preset,
                                      const QString &title)
{
    // The service takes the title before the preset, the reverse of this function's parameter
    // order.
    return service().input(parent, prompt, title, preset);
}

QString Dialogs::openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                          QString *chosenFilter)
{
    // One remembered choice per filter list: the windows that open files each have their own.
    const QString key = QStringLiteral("FileFilter")
        + QString::fromLatin1(QCryptographicHash::hash(filter.toUtf8(), QCryptographicHash::Md5).toHex().left(12));
    // The key is FileFilter plus the first 12 hex digits of the MD5 hash of the whole filter list,
    // so windows with the identical list text share one remembered filter. The value read goes in
    // as the filter the dialog opens on and comes back as the one chosen.
    QString selected = Settings::read(key, QString());
    const QString path = service().openFile(parent, caption, folder, filter, &selected);
    // Saved only when a file was picked and a filter came back, so a cancelled dialog keeps the
    // earlier choice.
    if (!path.isEmpty() && !selected.isEmpty())
        Settings::save(key, selected);
    // On cancel the caller gets an empty filter, never the remembered one.
    if (chosenFilter)
        *chosenFilter = path.isEmpty() ? QString() : selected;
    return path;
}

void WidgetDialogService::message(QWidget *parent, const QString &text, Icon icon, const QString &title)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, ownerOf(parent));
    box.exec();
}

bool WidgetDialogService::question(QWidget *parent, const QString &text, Icon icon, bool defaultNo,
                                   const QString &title)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, ownerOf(parent));
    // With defaultNo the No button is the default, so pressing Enter declines.
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> WidgetDialogService::input(QWidget *parent, const QString &prompt, const QString &title,
                                                  const QString &preset)
{
    bool ok = false;
    // ok is false only when the dialog was cancelled; an accepted empty text still comes back as
    // an empty string, not nullopt.
    const QString text = QInputDialog::getText(ownerOf(parent), title, prompt, QLineEdit::Normal, preset, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetDialogService::openFile(QWidget *parent, const QString &caption, const QString &folder,
                                      const QString &filter, QString *selectedFilter)
{
    return QFileDialog::getOpenFileName(ownerOf(parent), caption, folder, filter, selectedFilter);
}

QStringList WidgetDialogService::openFiles(QWidget *parent, const QString &caption, const QString &folder,
                                           const QString &filter)
{
    return QFileDialog::getOpenFileNames(ownerOf(parent), caption, folder, filter);
}

QString WidgetDialogService::saveFile(QWidget *parent, const QString &caption, const QString &path,
                                      const QString &filter)
{
    return QFileDialog::getSaveFileName(ownerOf(parent), caption, path, filter);
}

QString WidgetDialogService::folder(QWidget *parent, const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(ownerOf(parent), caption, folder);
}

bool WidgetDialogService::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool WidgetDialogService::startProgram(const QString &program, QString *error)
{
    return startProgramFile(program, error);
}

ScriptedDialogService::ScriptedDialogService()
    : m_previous(g_service)
{
    // The previously installed service, possibly none, was saved above, so nested scripted
    // services unwind in reverse order.
    Dialogs::setService(this);
}

ScriptedDialogService::~ScriptedDialogService()
{
    // Restores only while still installed, so a service installed later is not overwritten.
    if (g_service == this)
        Dialogs::setService(m_previous);
}

QList<ScriptedDialogService::Entry> ScriptedDialogService::entries(Kind kind) const
{
    QList<Entry> result;
    // Keeps the recorded order among entries of the requested kind.
    for (const Entry &entry : m_entries) {
        if (entry.kind == kind)
            result << entry;
    }
    return result;
}

QStringList ScriptedDialogService::texts(Kind kind) const
{
    QStringList result;
    for (const Entry &entry : m_entries) {
        if (entry.kind == kind)
            result << entry.text;
    }
    return result;
}

void ScriptedDialogService::message(QWidget *, const QString &text, Icon icon, const QString &title)
{
    // Records only; a message has no answer to queue.
    m_entries << Entry {Kind::Message, text, title, icon, {}};
}

bool ScriptedDialogService::question(QWidget *, const QString &text, Icon icon, bool, const QString &title)
{
    m_entries << Entry {Kind::Question, text, title, icon, {}};
    // defaultNo is ignored here: an empty queue always answers No.
    return m_questionAnswers.isEmpty() ? false : m_questionAnswers.takeFirst();
}

std::optional<QString> ScriptedDialogService::input(QWidget *, const QString &prompt, const QString &title,
                                                    const QString &preset)
{
    // The preset goes into arguments so tests can check what the box offered.
    m_entries << Entry {Kind::Input, prompt, title, Icon::None, {preset}};
    if (m_inputAnswers.isEmpty())
        return std::nullopt;
    return m_inputAnswers.takeFirst();
}

QString ScriptedDialogService::openFile(QWidget *, const QString &caption, const QString &folder, const QString &filter,
                                        QString *selectedFilter)
{
    // The offered filter is recorded before selectedFilter is overwritten with the choice below.
    const QString offered = selectedFilter ? *selectedFilter : QString();
    m_entries << Entry {Kind::OpenFile, caption, {}, Icon::None, {folder, offered}};
    // With no queued file the dialog counts as cancelled, and selectedFilter is left as it came
    // in.
    if (m_fileAnswers.isEmpty())
        return {};
    const QString path = m_fileAnswers.takeFirst();
    // answerFile queues a filter, maybe empty, with every path, and saveFile drops one with each
    // path it takes, so this queue holds an entry whenever the file queue does.
    QString chosen = m_filterAnswers.takeFirst();
    // Without a scripted filter one is picked from the file name. For the filter "Text
    // (*.txt);;CSV (*.csv)", no offered filter and the path data/b.CSV, the *.txt pattern fails
    // and *.csv matches case-insensitively, so "CSV (*.csv)" is chosen.
    if (chosen.isEmpty()) {
        const QString name = QFileInfo(path).fileName();
        const auto shows = [&name](const QString &entry) {
            for (const QString &pattern : filterPatterns(entry)) {
                const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                                  QRegularExpression::CaseInsensitiveOption);
                if (wildcard.match(name).hasMatch())
                    return true;
            }
            return false;
        };
        const QStringList entries = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        // The offered filter wins when it shows the file, even when an earlier entry would show it
        // too.
        if (!offered.isEmpty() && shows(offered))
            chosen = offered;
        for (qsizetype i = 0; chosen.isEmpty() && i < entries.size(); ++i) {
            if (shows(entries.at(i)))
                chosen = entries.at(i);
        }
    }
    // chosen stays empty when no entry's pattern matches the file name.
    if (selectedFilter)
        *selectedFilter = chosen;
    return path;
}

QStringList ScriptedDialogService::openFiles(QWidget *, const QString &caption, const QString &folder,
                                             const QString &filter)
{
    // Multi-file dialogs are recorded as OpenFile as well, with the whole filter list as the
    // second argument, since no filter is offered.
    m_entries << Entry {Kind::OpenFile, caption, {}, Icon::None, {folder, filter}};
    return m_filesAnswers.isEmpty() ? QStringList() : m_filesAnswers.takeFirst();
}

QString ScriptedDialogService::saveFile(QWidget *, const QString &caption, const QString &path, const QString &)
{
    m_entries << Entry {Kind::SaveFile, caption, {}, Icon::None, {path}};
    if (m_fileAnswers.isEmpty())
        return {};
    // Shares the file queue with openFile; the filter answered with this path is dropped so the
    // two queues stay paired for later open dialogs.
    m_filterAnswers.removeFirst();
    return m_fileAnswers.takeFirst();
}

QString ScriptedDialogService::folder(QWidget *, const QString &caption, const QString &folder)
{
    m_entries << Entry {Kind::Folder, caption, {}, Icon::None, {folder}};
    return m_folderAnswers.isEmpty() ? QString() : m_folderAnswers.takeFirst();
}

bool ScriptedDialogService::openUrl(const QUrl &url)
{
    m_entries << Entry {Kind::OpenUrl, url.toString(), {}, Icon::None, {}};
    // m_desktopOk is true until setDesktopSucceeds changes it.
    return m_desktopOk;
}

bool ScriptedDialogService::startProgram(const QString &program, QString *error)
{
    m_entries << Entry {Kind::StartProgram, program, {}, Icon::None, {}};
    // The reason is written only on failure, and only when the caller passed somewhere to put it.
    if (!m_desktopOk && error)
        *error = QString::fromLatin1(kScriptedStartFailure);
    return m_desktopOk;
}
