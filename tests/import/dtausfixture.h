#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Builds DTAUS files in the real block layout: A record, C records of two or more 128-byte
// blocks (two extension parts in the second block, four in every further one), E record.
namespace DtausFixture {

struct Payment
{
    QString blz;
    QString konto;
    qint64 cents = 0;
    QString name;
    QString verwendungszweck;
    QList<QPair<QString, QString>> extensions; // kind ("01", "02", "03"), text
    int recordLength = -1; // written in positions 1-4; -1 gives 187 + 29 × extensions
};

inline QByteArray text(const QString &value, int width)
{
    return value.toLatin1().left(width).leftJustified(width, ' ');
}

inline QByteArray number(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

inline QByteArray aRecord(const QString &kind = QStringLiteral("LK"), const QString &blz = QStringLiteral("37040044"),
                          const QString &name = QStringLiteral("SPORTVEREIN KOELN"),
                          const QString &date = QStringLiteral("020326"),
                          const QString &konto = QStringLiteral("0532013000"))
{
    QByteArray a = "0128A" + text(kind, 2) + text(blz, 8) + "00000000" + text(name, 27) + text(date, 6)
        + QByteArray(4, ' ') + text(konto, 10) + "0000000000" + QByteArray(15, ' ') + "        " + QByteArray(24, ' ')
        + "1";
    Q_ASSERT(a.size() == 128);
    return a;
}

inline QByteArray extensionPart(const QPair<QString, QString> &part)
{
    return text(part.first, 2) + text(part.second, 27);
}

inline QByteArray cRecord(const Payment &p)
{
    const int n = int(p.extensions.size());
    const int length = p.recordLength >= 0 ? p.recordLength : 187 + 29 * n;
    QByteArray c = (length >= 0 ? number(length, 4) : QByteArray::number(length).rightJustified(4, ' ')) + "C"
        + "37040044" + text(p.blz, 8) + text(p.konto, 10) + number(0, 13) + "05" + "000" + " " + number(0, 11)
        + "37040044" + "0532013000" + number(p.cents, 11) + "   " + text(p.name, 27) + QByteArray(8, ' ');
    c += text(QStringLiteral("SPORTVEREIN KOELN"), 27) + text(p.verwendungszweck, 27) + "1" + "  " + number(n, 2);
    for (int i = 0; i < 2; ++i)
        c += i < n ? extensionPart(p.extensions.at(i)) : QByteArray(29, ' ');
    c += QByteArray(11, ' ');
    for (int i = 2; i < n; i += 4) {
        QByteArray block;
        for (int j = i; j < i + 4; ++j)
            block += j < n ? extensionPart(p.extensions.at(j)) : QByteArray(29, ' ');
        c += block + QByteArray(12, ' ');
    }
    Q_ASSERT(c.size() % 128 == 0);
    return c;
}

// The E record's sums of account numbers and bank codes over the given payments.
struct Sums
{
    qint64 konten = 0;
    qint64 bankleitzahlen = 0;
};

inline Sums sums(const QList<Payment> &payments)
{
    Sums s;
    for (const Payment &p : payments) {
        s.konten += p.konto.trimmed().toLongLong();
        s.bankleitzahlen += p.blz.trimmed().toLongLong();
    }
    return s;
}

// Count and euro sum as given; the sums of account numbers and bank codes are those of
// `stated`, the payments the E record claims.
inline QByteArray eRecord(qint64 count, qint64 cents, const QList<Payment> &stated = {})
{
    const Sums s = sums(stated);
    QByteArray e = "0128E" + QByteArray(5, ' ') + number(count, 7) + number(0, 13) + number(s.konten, 17)
        + number(s.bankleitzahlen, 17) + number(cents, 13) + QByteArray(51, ' ');
    Q_ASSERT(e.size() == 128);
    return e;
}

inline QByteArray file(const QList<Payment> &payments, const QByteArray &a = aRecord())
{
    QByteArray data = a;
    qint64 total = 0;
    for (const Payment &p : payments) {
        data += cRecord(p);
        total += p.cents;
    }
    return data + eRecord(payments.size(), total, payments);
}

} // namespace DtausFixture
