#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Delimited text files as people and spreadsheet programs write them (payment lists, bank
// files). The bytes are UTF-8 when they start with a byte-order mark or are valid UTF-8,
// otherwise Windows-1252. A line ends at CR, CR LF or LF. A field that begins with a double
// quote is a quoted field: separators, line breaks and doubled quotes inside it belong to the
// value; every other quote is an ordinary character.

// The text of a file's bytes after the rule above, without a byte-order mark.
QString decodeImportText(const QByteArray &data);

// The lines of a text split into fields at the separator.
QList<QStringList> splitDelimited(const QString &text, const QString &separator);

struct DelimitedText
{
    QList<QStringList> lines;
    QList<int> lineNumbers; // per entry of `lines`: the line of the text it starts on (from 1)
    // The line where a quoted field opens that is still open at the end of the text (its
    // entry is the last of `lines`); 0 when every quoted field is closed.
    int openQuoteLine = 0;
};

// The same, with the line each record starts on and an unclosed quote found.
DelimitedText splitDelimitedText(const QString &text, const QString &separator);
