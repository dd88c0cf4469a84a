#pragma once

#include <QDate>
#include <QDateTime>

// The program's notion of "now". Tests set a fixed moment so that date rules (weekdays,
// quarters, message identifiers) can be checked; the program itself never sets it.
namespace Clock {
QDateTime now();
QDate today();
void setFixed(const QDateTime &moment); // an invalid moment returns to the system clock
} // namespace Clock
