#pragma once

#include <QDialog>

class CaptionedField;
class QCheckBox;
class QPushButton;

// The import settings: whether the first row holds the column names, the field separator,
// and whether IBANs are taken unchecked. The results land in AppState.
class FrmEinstellung : public QDialog
{
    Q_OBJECT

public:
    explicit FrmEinstellung(bool textMode, QWidget *parent = nullptr);

    // Shows the dialog modally; after "Übernehmen" (true) AppState holds FirstRowHeaders,
    // FieldSeparator and SkipIbanCheck. False when the user closed it: nothing is to be read.
    static bool Aufruf(bool textMode, QWidget *parent = nullptr);
    // The example lines the dialog shows, with their real separators.
    static QStringList beispiel(bool textMode);

    QCheckBox *headersBox() const { return m_headers; }
    CaptionedField *separatorField() const { return m_separator; }
    QCheckBox *skipCheckBox() const { return m_skipCheck; }
    QPushButton *takeOverButton() const { return m_takeOver; }

public slots:
    void done(int result) override;

private:
    QCheckBox *m_headers;
    CaptionedField *m_separator;
    QCheckBox *m_skipCheck;
    QPushButton *m_takeOver;
};
