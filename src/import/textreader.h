#pragma once

#include "base/delimitedtext.h"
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
// The files are read as base/delimitedtext.h describes, with these limits: the reading stops
// at the 32,768th payment line, at a line longer than 64 KiB and after 64 MiB, and refuses the
// file (messages 120, 121, 122); so a device or pipe without end costs no more than that.
// The encoding is decided per file: a file in UTF-8 but for some lines is refused naming them
// (message 123). Files, devices and pipes are read as a stream, never by their size.

// "Tab" (in any case) stands for the tab character; an empty word for ";".
QString separatorFromWord(const QString &word);

// The tab-separated text reader. The separator word is "Tab" when the workspace calls it.
// At least 11 fields per line; a shorter line ends the reading silently, the rows before
// stay. An amount that is no number, has more than two decimals or an exponent empties the
// list and leaves message 36 naming the line. A quoted field still open at the end of the
// file ends the reading with message 33 naming the line where it opened. A line with an empty
// first field is skipped; when it holds other data, message 77 names it.
SourceReadResult TextAnzeigen(const QString &path, const QString &separatorWord, const ImportSettings &settings);
SourceReadResult TextLesen(const QByteArray &data, const QString &separatorWord, const ImportSettings &settings);

// The CSV reader, split at the settings' separator. At least 8 fields per line. An IBAN in
// field 7 is taken as given (blanks removed, upper case) and never replaced: unless
// SkipIbanCheck it is checked against its country's length and check digits and, when sound,
// gives bank code, account and country for display; a bad one marks its row and message 78
// names the lines. Without an IBAN it is computed from country, bank code and account. `db`
// is the open main database (country layouts); without one no IBAN is computed and a line
// with an IBAN to check ends the reading. Amounts, quotes and skipped lines as above.
SourceReadResult CSVAnzeigen(const QString &path, const ImportSettings &settings, Database *db);
SourceReadResult CSVLesen(const QByteArray &data, const ImportSettings &settings, Database *db);
