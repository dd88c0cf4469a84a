#pragma once

#include <QString>

class QWidget;

// How wide list columns grow: to their longest value, up to a limit beyond which a value is
// cut and shown whole as its tooltip. Lists (SpaltenBreiteAnpassen) and the drop-down lists of
// the captioned field follow the same rule.

// The widest a column grows for its values.
int SpaltenBreiteHoechstens();
// The width a list cell of the view needs for the text, margins included.
int ZellenBreite(const QWidget *view, const QString &text);
