#pragma once

#include "ui/childwindow.h"

class CaptionedField;
class QLabel;
class QPushButton;

// "Datenverbindungs-Manager": chooses the database the program works on, the local file or a
// server database reached through an ODBC data source, and switches to it at once.
class FrmDatenverknuepfung : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmDatenverknuepfung(QWidget *parent = nullptr);
    void opened() override;
    void languageChanged() override;

    QLabel *lblDaten(int index) const { return m_labels[index]; }
    CaptionedField *txtDaten(int index) const { return index == 0 ? m_path : m_source; }
    CaptionedField *txtBenutzer() const { return m_user; }
    CaptionedField *txtKennwort() const { return m_password; }
    QPushButton *Command1() const { return m_usePath; }
    QPushButton *cmdNewODBC() const { return m_newSource; }
    QPushButton *cmdOK() const { return m_connect; }

    // "Diese DB verwenden": the local file of the path field.
    void DieseDbVerwenden();
    // The chosen data source, with user and password.
    void DatenquelleVerbinden();
    // The user's odbc.ini in the desktop's editor, made with an example when missing.
    void NeueEinrichten();
    // "(keine)" and the data sources unixODBC knows.
    void DatenquellenFuellen();

    // The odbc.ini the driver manager reads the user's data sources from.
    static QString userOdbcIni();

private:
    void sourceChosen();
    void refreshSources();
    // Closes the other windows first; false when one of them stays open.
    bool closeOtherWindows();
    // Asks, switches and reports; true when the program works on the new database.
    bool switchTo(const QString &path, const QString &source, const QString &password);

    QLabel *m_labels[3];
    CaptionedField *m_path;
    CaptionedField *m_source;
    CaptionedField *m_user;
    CaptionedField *m_password;
    QPushButton *m_usePath;
    QPushButton *m_newSource;
    QPushButton *m_connect;
};
