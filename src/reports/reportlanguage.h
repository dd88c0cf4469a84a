#pragma once

#include "reports/bandreport.h"

#include <QString>

// Lays a report out for a language other than German from the rows of table Berichte of the
// language database (one row per report control): the caption in the language's column and,
// where a row fills them, title, orientation, margins, band visibility and page break,
// position, size, font (a label's size one point smaller), colours, alignment, growth and data
// column; dates are shown in the language's form. A control without a row, and every empty
// cell, keeps the design. German, or no language database, changes nothing.
void BerichtAnpassen(ReportLayout &layout, const QString &reportName, const QString &languageCode);

// A text the report sets at run time (a headline word, for example) in the language: the
// caption of the report's Berichte row with that control name, else the German text.
QString Berichtstext(const QString &reportName, const QString &control, const QString &germanText,
                     const QString &languageCode);
