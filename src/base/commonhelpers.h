#pragma once

#include <QDate>
#include <QFileDevice>
#include <QLatin1String>
#include <QString>
#include <QUrl>
#include <QVariant>

// What a lookup gives for an unknown bank, BIC or town.
inline constexpr QLatin1String kNichtErmittelbar("Nicht ermittelbar");

// Null or empty gives the default, anything else its text.
QString NzText(const QVariant &value, const QString &defaultText = {});

// True for a non-empty text of the ASCII digits 0 to 9 only.
bool isAsciiDigits(const QString &text);

// A whole number written with at least `digits` digits, zeros in front (7 with 4 → 0007); a
// longer number drops its further leading zeros, a text that is no number stays as it is.
QString wholeNumberText(const QString &text, int digits);

// The first settlement day from `date` on: the date itself when it is one; weekends and the
// TARGET2 closing days move to the next (see base/settlementdays.h).
QDate NaechsterWerktag(const QDate &date);

// What handing a stored text to the desktop does (blanks around it do not count): nothing for
// an empty text; the browser for an http or https address with a host, or one starting with
// "www." (any case); a program for an absolute path, started as that one file without
// arguments; anything else (a command line, a relative name, another scheme) is refused. A
// stored text is never split into a program and its arguments.
enum class AddressAction { Nothing, Browser, Program, Refused };
AddressAction addressActionFor(const QString &text);
// The web address of a text the browser is to open ("www.…" becomes "http://www.…").
QUrl webAddressFor(const QString &text);

// Why a path cannot be started as a program, checked before the start so the user hears it.
enum class ProgramProblem { None, Missing, NotAFile, NotExecutable };
ProgramProblem programProblem(const QString &path);
// Starts the file as a program of its own, without a shell and without arguments, not waiting
// for it. False with the system's reason in `error` when it did not start.
bool startProgramFile(const QString &path, QString *error);

// Why a file could not be written, in words for the user. A write cut short by a full disk
// leaves the device without a text of its own ("Unknown error"), so a disk with next to no
// free space is named as the reason.
QString writeFailureReason(const QFileDevice &file);

// The reason of a failed system call (an errno value) in the program's language; the C library's
// own text, which is English whatever the language, only for a reason not named here.
QString systemErrorText(int error);
// Why a file could not be opened, read or written, in the program's language.
QString fileErrorText(const QFileDevice &file);

// An IBAN as it is stored and compared: without blanks (also no-break and other white space)
// and in capitals, so that "de89 3704 0044 0532 0130 00" and "DE89370400440532013000" are one.
QString IbanNormalisieren(const QString &iban);
