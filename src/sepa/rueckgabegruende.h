#pragma once

#include <QList>
#include <QString>

// The reason codes banks give for returned, refunded and rejected SEPA payments (the
// R-transactions of the SEPA rulebooks), with a short text in both languages and whether the
// creditor may collect the same payment again as a new direct debit.
struct RueckgabeGrund
{
    QString code; // "AM04"
    QString textDe;
    QString textEn;
    bool erneutEinziehbar = false;

    // The text in the program's language.
    QString text() const;
};

// Every known code, in alphabetical order.
const QList<RueckgabeGrund> &rueckgabeGruende();
// The entry of a code (compared without case and surrounding blanks); nullptr when unknown.
const RueckgabeGrund *rueckgabeGrund(const QString &code);
// "AM04 Deckung unzureichend" in the program's language; an unknown code is shown with
// "unbekannter Grund" / "unknown reason", an empty one as that text alone.
QString rueckgabeGrundText(const QString &code);
// Whether a payment returned for this reason may be collected again; false for unknown codes,
// since a new collection against the debtor's will costs charges and trust.
bool rueckgabeErneutEinziehbar(const QString &code);
