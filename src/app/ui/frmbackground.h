#pragma once

#include <QWidget>

class FrmMDI;
class QLabel;

// The fixed window behind every child window: the product picture at the top right and the
// product name with its version.
class FrmBackground : public QWidget
{
    Q_OBJECT

public:
    explicit FrmBackground(FrmMDI *mainWindow, QWidget *parent);

    // Sets the label and the three status panels in the current language.
    void BackgroundOption();
    QString labelText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FrmMDI *m_main;
    QLabel *m_picture;
    QLabel *m_label;
};
