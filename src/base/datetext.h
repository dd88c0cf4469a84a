#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// How the program shows a date in a language ("DE" or "GB"): "dd.MM.yyyy" in German,
// "yyyy-MM-dd" in English, as the date fields of that language take it. Windows, lists and
// reports all show dates this way.
QString dateFormatFor(const QString &languageCode);
// A date in that format; an invalid date gives an empty text.
QString shownDateText(const QDate &date, const QString &languageCode);
// A moment as the record stamps show it: the date in that format and the time to the second.
QString shownMomentText(const QDateTime &moment, const QString &languageCode);
