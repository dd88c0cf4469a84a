#pragma once

#include "sepa/clssepa.h"
#include "sepa/sepachecks.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringEncoder>

#include <cstring>

// Building the document of a SEPA file in memory from its checked header and transactions.
namespace SepaDokument {

// The document, kept as UTF-8 from the start: a file of 32,767 transactions is never held
// twice. Texts are encoded straight into the bytes.
class Utf8Text
{
public:
    explicit Utf8Text(qsizetype reserve)
    {
        grow(reserve);
        appendBytes("\xEF\xBB\xBF", 3); // byte-order mark
    }

    Utf8Text &operator+=(const QString &text)
    {
        append(text);
        return *this;
    }

    // Literals of this file are ASCII tags and white space.
    Utf8Text &operator+=(QLatin1String ascii)
    {
        appendBytes(ascii.data(), ascii.size());
        return *this;
    }

    // Appends its arguments in order: ASCII literals and bytes as they are, texts encoded.
    template<typename... Parts> void add(const Parts &...parts) { (put(parts), ...); }

    QByteArray take()
    {
        m_bytes.resize(m_used);
        m_data = nullptr;
        m_used = 0;
        return std::move(m_bytes);
    }
    // The bytes gathered since the last clear(); clear() keeps the room for the next ones.
    QByteArrayView bytes() const { return {m_data, m_used}; }
    void clear() { m_used = 0; }

private:
    void put(QLatin1String ascii) { appendBytes(ascii.data(), ascii.size()); }
    void put(QLatin1Char ascii)
    {
        const char c = ascii.toLatin1();
        appendBytes(&c, 1);
    }
    void put(QByteArrayView bytes) { appendBytes(bytes.data(), bytes.size()); }
    void put(const QByteArray &bytes) { appendBytes(bytes.constData(), bytes.size()); }
    void put(const QString &text) { append(text); }

    // The buffer is used up to m_used and grown by hand: the many small pieces of a document
    // are copied inline, without a call into QByteArray for each.
    void appendBytes(const void *data, qsizetype size)
    {
        if (m_bytes.size() - m_used < size)
            grow(size);
        std::memcpy(m_data + m_used, data, size_t(size));
        m_used += size;
    }

    void append(QStringView text)
    {
        const qsizetype needed = m_encoder.requiredSpace(text.size());
        if (m_bytes.size() - m_used < needed)
            grow(needed);
        char *end = m_encoder.appendToBuffer(m_data + m_used, text);
        m_used = end - m_data;
    }

    void grow(qsizetype needed)
    {
        m_bytes.resize(qMax(m_bytes.size() + m_bytes.size() / 2, m_used + needed));
        m_data = m_bytes.data();
    }

    QByteArray m_bytes; // sized to its room; the document is its first m_used bytes
    char *m_data = nullptr;
    qsizetype m_used = 0;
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
