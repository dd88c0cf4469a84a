#pragma once

#include "import/outsidesource.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

// "Datenquelle auswählen": payment rows from an outside database. The user opens the source,
// picks a table or view, adjusts the statement or sets a condition, checks the rows and
// transfers them; the checked rows are written to the transfer file for the CSV reader.
class FrmDBAuswahl : public QDialog
{
    Q_OBJECT

public:
    explicit FrmDBAuswahl(QWidget *parent = nullptr);

    // The transfer file written by "Fertig und übertragen"; empty when nothing was transferred.
    QString transferFile() const { return m_transferFile; }

    void Oeffnen(); // "Öffnen"
    void ObjektWaehlen(bool table, const QString &name); // a click on a table or view
    void Filtern(); // "Filtern"
    void Uebertragen(); // "Fertig und übertragen"
    void AlleAuswaehlen(bool checked);

    void setKind(OutsideKind kind);
    void setSource(const QString &text);
    void setStatement(const QString &text);
    void setFilter(const OutsideFilter &filter);
    QTreeWidget *resultList() const { return m_result; }
    QListWidget *tableList() const { return m_tables; }
    QString statement() const;

    // The source as the window would open it, and the statement's filter.
    OutsideKind kind() const;
    QString sourceText() const;
    OutsideFilter filter() const;

protected:
    void done(int result) override;

private:
    void optionWechseln();
    void listenLeeren();
    void bedingungSetzen();
    std::unique_ptr<OutsideDatabase> quelleOeffnen();
    void fehlerZeigen(const OutsideError &error);

    QRadioButton *m_options[3] {};
    QLabel *m_sourceCaption = nullptr;
    QLineEdit *m_sourceText = nullptr;
    QComboBox *m_dsn = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_open = nullptr;
    QTabWidget *m_objects = nullptr;
    QListWidget *m_tables = nullptr;
    QListWidget *m_queries = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QComboBox *m_column = nullptr;
    QComboBox *m_operator = nullptr;
    QLineEdit *m_value = nullptr;
    QPushButton *m_filter = nullptr;
    QTreeWidget *m_result = nullptr;
    QCheckBox *m_all = nullptr;
    QPushButton *m_transfer = nullptr;

    OutsideRows m_rows;
    QString m_transferFile;
    // The object chosen last, and the condition as the statement field shows it: the rows are
    // read with the condition (its value bound) only while the field holds exactly that text.
    QString m_objekt;
    QString m_bedingungText;
    QString m_bedingungBasis;
    OutsideFilter m_bedingung;
};
