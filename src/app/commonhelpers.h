#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Null or empty gives the default, anything else its text.
QString NzText(const QVariant &value, const QString &defaultText = {});

// Saturday and Sunday move to the following Monday; every other day stays.
QDate NaechsterWerktag(const QDate &date);

// What handing a text to the desktop does: nothing for an empty text, the browser for a text
// starting with "http" (exact case) or "www." (any case), else it is run as a command line.
enum class AddressAction { Nothing, Browser, CommandLine };
AddressAction addressActionFor(const QString &text);
