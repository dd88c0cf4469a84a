#pragma once

#include "ui/childwindow.h"

class QLabel;

// "Info über": the product picture, the version and a link to the maker's web site.
class FrmAbout : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmAbout(QWidget *parent = nullptr);
    void opened() override;

    QLabel *versionLabel() const { return m_version; }
    QLabel *linkLabel() const { return m_link; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_version;
    QLabel *m_link;
};
