/*
 * Gives the widest a list column may grow, converted from twips, and the pixel width one cell's
 * text needs, focus margins included.
 */
#include "ui/columnfit.h"

#include "ui/style.h"

#include <QStyle>
#include <QWidget>

int SpaltenBreiteHoechstens()
{
    return Style::twipsToPixels(6000);
}

int ZellenBreite(const QWidget *view, const QString &text)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}
