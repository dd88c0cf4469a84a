#pragma once

#include "import/sourcerow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The readers of line-oriented payment files: the tab-separated text layout (mandate, name,
// remittance, amount, bank code, account, country, street, number, post code, town) and the
// CSV layout (mandate, name, remittance, amount, bank code, account, country, IBAN).
//
// The bytes are UTF-8 when they start with a byte-order mark or are valid UTF-8, otherwise
// Windows-1252. A line ends at CR, CR LF or LF. A field that begins with a double quote is a
// quoted field: separators, line breaks and doubled quotes inside it belong to the value;
// every other quote is an ordinary character.

// The text of a file's bytes after the rule above, without a byte-order mark.
QString decodeImportText(const QByteArray &data);

// "Tab" (in any case) stands for the tab character; an empty word for ";".
QString separatorFromWord(const QString &word);

// The lines of a text split into fields at the separator.
QList<QStringList> splitDelimited(const QString &text, const QString &separator);

// The tab-separated text reader. The separator word is "Tab" when the workspace calls it.
// At least 11 fields per line; a shorter line ends the reading silently, the rows before
// stay. An amount that is no number empties the list and leaves message 36.
SourceReadResult TextAnzeigen(const QString &path, const QString &separatorWord, const ImportSettings &settings);
SourceReadResult TextLesen(const QByteArray &data, const QString &separatorWord, const ImportSettings &settings);

// The CSV reader, split at the settings' separator. At least 8 fields per line. An IBAN in
// field 7 gives bank code, account and country (unless SkipIbanCheck); otherwise the IBAN is
// computed from them. `db` is the open main database (country layouts); without one no IBAN
// is computed and a line with an IBAN ends the reading.
SourceReadResult CSVAnzeigen(const QString &path, const ImportSettings &settings, Database *db);
SourceReadResult CSVLesen(const QByteArray &data, const ImportSettings &settings, Database *db);
