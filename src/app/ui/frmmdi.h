#pragma once

#include <QHash>
#include <QMainWindow>

#include <functional>

class FrmBackground;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

// The main window: toolbar, client area with the background, status bar, and the load and
// shut-down sequences of the program.
class FrmMDI : public QMainWindow
{
    Q_OBJECT

public:
    explicit FrmMDI(QWidget *parent = nullptr);
    ~FrmMDI() override;

    // The main window of the run, for windows that show their state in the status bar or
    // change the caption; nullptr while there is none.
    static FrmMDI *current();

    // The load sequence: place, language, caption, upgrade, status, bank-data check and the
    // update reminder. Runs once after the window is shown.
    void startUp();
    // A local database is brought up to the current schema and SEPA files whose publication
    // was interrupted are settled; at start-up and after the database manager switched.
    void prepareLocalDatabase();

    // What a toolbar key (or a hidden-menu entry) does; keys without a command are not shown.
    // A window joins the toolbar by one entry in the table of commands(); the hidden "DB" menu
    // uses the keys "btnBackup" and "mnuDatenbankManager".
    static QHash<QString, std::function<void(FrmMDI &)>> &commands();
    void runCommand(const QString &key);

    // Switches German/English at once for every open window.
    void switchLanguage();
    // Chooses the language of the next start ("DE" or "GB").
    void chooseNextLanguage(const QString &code);
    void openHandbook();
    void openUpdateWindow(bool startDownload);

    QMdiArea *mdiArea() const { return m_area; }
    QToolBar *toolBar() const { return m_toolBar; }
    FrmBackground *background() const { return m_background; }
    QString statusPanelText(int panel) const; // 1 to 3
    void setStatusPanelText(int panel, const QString &text);
    // Panel 1: the program is loaded and its database open, in the current language.
    void setProgramStatus();
    // "Zahlorix | Anwender: … | Datenbank = lokal" (or "SQL" for a server database).
    void setCaption();
    // The context menu of the toolbar with the menus "Ansicht", "Sprache" and "DB".
    QMenu *createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOnScreen(const QRect &stored);
    // Opens a handbook file on the desktop; without a program for it, names its place and offers
    // the HTML handbook (empty: none) in the program's own viewer.
    void openHandbookFile(const QString &path, const QString &html);
    void buildToolBar();
    void bankDataCheck();
    void saveAndClose();
    void layoutBackground();

    QMdiArea *m_area = nullptr;
    QToolBar *m_toolBar = nullptr;
    FrmBackground *m_background = nullptr;
    QList<QLabel *> m_panels;
    bool m_closing = false;
};
