#pragma once

#include <QDate>

// The days on which payments are settled. NaechsterWerktag (common helpers) moves a date to
// the first of them.

// True for a day on which TARGET2 settles payments: no Saturday or Sunday, not 1 January,
// Good Friday, Easter Monday, 1 May, 25 or 26 December.
bool istTarget2Tag(const QDate &date);

// The settlement day `days` settlement days after `from` (days 0: NaechsterWerktag(from)).
QDate target2TageNach(const QDate &from, int days);
