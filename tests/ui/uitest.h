#pragma once

#include "ui/style.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QWidget>

// Shared by the window tests: the program's style and locale, and screenshots to look at.
inline void prepareUiTest()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Style::applyApplicationStyle(*qApp);
}

inline void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(ZX_SCREENSHOT_DIR));
    widget->grab().save(QStringLiteral(ZX_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}
