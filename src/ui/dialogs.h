#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QWidget;

// Every message box, question, input box, file and folder dialog of the program, and the
// hand-over of addresses and programs to the desktop, goes through one service, so that
// tests can answer it and see what was shown.
class DialogService
{
public:
    enum class Icon { None, Critical, Warning, Information, Question };

    virtual ~DialogService() = default;

    virtual void message(QWidget *parent, const QString &text, Icon icon, const QString &title) = 0;
    // Yes/No; true for Yes.
    virtual bool question(QWidget *parent, const QString &text, Icon icon, bool defaultNo, const QString &title) = 0;
    // std::nullopt when cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &title,
                                         const QString &preset)
        = 0;
    // Empty text when cancelled. `selectedFilter`, when given, names the filter the dialog opens
    // on and receives the one the user chose.
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                             QString *selectedFilter = nullptr)
        = 0;
    // Several files at once; an empty list when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
        = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &path, const QString &filter) = 0;
    virtual QString folder(QWidget *parent, const QString &caption, const QString &folder) = 0;

    // The desktop: a web address or document for its default handler; one program file started
    // on its own, without a shell and without arguments (false with the reason in `error`).
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool startProgram(const QString &program, QString *error) = 0;
};

namespace Dialogs {
DialogService &service();
// Replaces the service (tests); nullptr returns to the real dialogs. The caller keeps ownership.
void setService(DialogService *service);

QString defaultTitle(); // "Korvelt"

// Shortcuts with the usual title.
void message(QWidget *parent, const QString &text, DialogService::Icon icon, const QString &title = defaultTitle());
bool question(QWidget *parent, const QString &text, bool defaultNo = false, const QString &title = defaultTitle());
std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &preset = {},
                             const QString &title = defaultTitle());
// The file-open dialog on the filter chosen last time with the same filter list (kept in the
// settings); `chosenFilter` receives the filter of this choice, which tells the file's kind.
QString openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                 QString *chosenFilter);
} // namespace Dialogs

// The real dialogs: QMessageBox, QInputDialog, QFileDialog, QDesktopServices, QProcess.
class WidgetDialogService : public DialogService
{
public:
    void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override;
    bool question(QWidget *parent, const QString &text, Icon icon, bool defaultNo, const QString &title) override;
    std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &title,
                                 const QString &preset) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                     QString *selectedFilter = nullptr) override;
    QStringList openFiles(QWidget *parent, const QString &caption, const QString &folder,
                          const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &path, const QString &filter) override;
    QString folder(QWidget *parent, const QString &caption, const QString &folder) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, QString *error) override;
};

// Answers from a script and records everything asked; for tests and unattended runs. Installs
// itself on construction and restores the previous service when destroyed.
class ScriptedDialogService : public DialogService
{
public:
    enum class Kind { Message, Question, Input, OpenFile, SaveFile, Folder, OpenUrl, StartProgram };
    struct Entry
    {
        Kind kind;
        QString text; // message/question/prompt text, caption, address or program
        QString title;
        Icon icon = Icon::None;
        QStringList arguments; // of a file dialog: the folder or path, then the filter offered
    };

    ScriptedDialogService();
    ~ScriptedDialogService() override;
    ScriptedDialogService(const ScriptedDialogService &) = delete;
    ScriptedDialogService &operator=(const ScriptedDialogService &) = delete;

    // Queued answers, used in order; when a queue is empty a question is answered No, an input
    // cancelled, a file or folder dialog cancelled, and the desktop reports success.
    void answerQuestion(bool yes) { m_questionAnswers << yes; }
    void answerInput(const std::optional<QString> &text) { m_inputAnswers << text; }
    // A file answer of an open dialog may name the filter chosen with it; without one the
    // filter offered is kept when it shows the file, else the first that shows it is taken
    // (none when no filter does), as a person picking the file would.
    void answerFile(const QString &path, const QString &filter = {})
    {
        m_fileAnswers << path;
        m_filterAnswers << filter;
    }
    // The answer of the next dialog that opens several files.
    void answerFiles(const QStringList &paths) { m_filesAnswers << paths; }
    void answerFolder(const QString &path) { m_folderAnswers << path; }
    // A failed program start gives kScriptedStartFailure as its reason.
    void setDesktopSucceeds(bool ok) { m_desktopOk = ok; }
    static constexpr const char *kScriptedStartFailure = "scripted start failure";

    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry> entries(Kind kind) const;
    QStringList texts(Kind kind) const;
    int count(Kind kind) const { return int(entries(kind).size()); }
    void clear() { m_entries.clear(); }

    void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override;
    bool question(QWidget *parent, const QString &text, Icon icon, bool defaultNo, const QString &title) override;
    std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &title,
                                 const QString &preset) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                     QString *selectedFilter = nullptr) override;
    QStringList openFiles(QWidget *parent, const QString &caption, const QString &folder,
                          const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &path, const QString &filter) override;
    QString folder(QWidget *parent, const QString &caption, const QString &folder) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, QString *error) override;

private:
    DialogService *m_previous = nullptr;
    QList<Entry> m_entries;
    QList<bool> m_questionAnswers;
    QList<std::optional<QString>> m_inputAnswers;
    QStringList m_fileAnswers;
    QStringList m_filterAnswers;
    QList<QStringList> m_filesAnswers;
    QStringList m_folderAnswers;
    bool m_desktopOk = true;
};
