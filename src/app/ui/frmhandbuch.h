#pragma once

#include "ui/childwindow.h"

class QTextBrowser;

// The program's own view of the HTML handbook, for a desktop without a program that opens it.
// Links inside the handbook are followed here; links to the web go to the browser.
class FrmHandbuch : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmHandbuch(QWidget *parent = nullptr);

    // Shows the handbook file; false when it cannot be read.
    bool zeigen(const QString &path);
    QTextBrowser *browser() const { return m_browser; }
    // Room for a page of the handbook; the client area keeps it inside.
    QSize sizeHint() const override;

private:
    QTextBrowser *m_browser;
};
