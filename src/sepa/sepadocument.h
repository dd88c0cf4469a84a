#pragma once

#include "sepa/clssepa.h"
#include "sepa/sepachecks.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringEncoder>

// Building the document of a SEPA file in memory from its checked header and transactions.
namespace SepaDokument {

// The document, kept as UTF-8 from the start: a file of 32,767 transactions is never held
// twice. Texts are encoded straight into the bytes.
class Utf8Text
{
public:
    explicit Utf8Text(qsizetype reserve)
    {
        m_bytes.reserve(reserve);
        m_bytes.append("\xEF\xBB\xBF", 3); // byte-order mark
    }

    Utf8Text &operator+=(const QString &text)
    {
        append(text);
        return *this;
    }

    // Literals of this file are ASCII tags and white space.
    Utf8Text &operator+=(QLatin1String ascii)
    {
        m_bytes.append(ascii.data(), ascii.size());
        return *this;
    }

    // Appends its arguments in order: ASCII literals and bytes as they are, texts encoded.
    template<typename... Parts> void add(const Parts &...parts) { (put(parts), ...); }

    QByteArray take() { return std::move(m_bytes); }
    // The bytes gathered since the last clear(); clear() keeps the room for the next ones.
    QByteArrayView bytes() const { return m_bytes; }
    void clear() { m_bytes.resize(0); }

private:
    void put(QLatin1String ascii) { m_bytes.append(ascii.data(), ascii.size()); }
    void put(QLatin1Char ascii) { m_bytes.append(ascii.toLatin1()); }
    void put(QByteArrayView bytes) { m_bytes.append(bytes.data(), bytes.size()); }
    void put(const QByteArray &bytes) { m_bytes.append(bytes); }
    void put(const QString &text) { append(text); }

    void append(QStringView text)
    {
        const qsizetype size = m_bytes.size();
        const qsizetype needed = m_encoder.requiredSpace(text.size());
        if (m_bytes.capacity() - size < needed)
            m_bytes.reserve(qMax(m_bytes.capacity() + m_bytes.capacity() / 2, size + needed));
        m_bytes.resize(size + needed);
        char *end = m_encoder.appendToBuffer(m_bytes.data() + size, text);
        m_bytes.resize(end - m_bytes.constData());
    }

    QByteArray m_bytes;
    QStringEncoder m_encoder {QStringEncoder::Utf8};
};

// Assembles the document. `neu` selects the layout of a new file, else that of a file
// written again from the archive (no postal addresses, no dated comments).
class DocumentBuilder
{
public:
    DocumentBuilder(const SepaAuftrag &a, const SepaPruefung::Kopf &kopf, bool neu);

    void begin(Utf8Text &d, const QString &msgId, const QDateTime &now, int anzahl, qint64 summe);
    void transaction(Utf8Text &d, const SepaPruefung::Posten &p);
    void end(Utf8Text &d);

private:
    const SepaAuftrag &m_a;
    const SepaPruefung::Kopf &m_kopf;
    bool m_neu;
    clsSEPA m_s;
    QByteArray m_xo;
    QByteArray m_xc;
};

} // namespace SepaDokument
