/*
 * Validates SEPA XML documents with libxml2 against the .xsd file named after the message version
 * in the document's root namespace. validateSepaDocument reads the version and looks for the
 * schema file. It takes the parsed schema from a process-wide cache, which is keyed by absolute
 * path and checked against the file's modification time and size. It then parses and validates the
 * document. Errors from libxml2 are collected into the result through collectError. The global
 * libxml2 error handler is set for one validation and reset afterwards.
 */
#include "sepa/schemavalidation.h"

#include "base/commonhelpers.h"
#include "base/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

namespace {

// Caps the collected messages. Later libxml2 errors are dropped, so a badly broken document yields
// at most this many lines.
constexpr int kMaxErrors = 50;

struct ErrorSink
{
    QStringList *errors;
};

void collectError(void *userData, xmlErrorPtr error)
{
    auto *sink = static_cast<ErrorSink *>(userData);
    if (!error || sink->errors->size() >= kMaxErrors)
        return;
    QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    if (error->line > 0)
        message = QStringLiteral("Zeile %1: %2").arg(error->line).arg(message);
    sink->errors->append(message);
}

// A parsed schema, kept while its file stays unchanged: parsing one takes longer than
// validating a large document.
struct CachedSchema
{
    // Together with size, decides whether the file changed since it was parsed.
    QDateTime modified;
    qint64 size = 0;
    // Owned by the entry. It is freed when it is replaced by a fresh parse or by ~SchemaCache.
    xmlSchemaPtr schema = nullptr;
};

// The parsed schemas, freed when the program ends.
struct SchemaCache
{
    QHash<QString, CachedSchema> entries;

    SchemaCache() = default;
    SchemaCache(const SchemaCache &) = delete;
    SchemaCache &operator=(const SchemaCache &) = delete;
    ~SchemaCache()
    {
        for (const CachedSchema &entry : std::as_const(entries)) {
            if (entry.schema)
                xmlSchemaFree(entry.schema);
        }
    }
};

// The static cache is created on first use and destroyed at program exit, which frees every schema
// still held.
QHash<QString, CachedSchema> &schemaCache()
{
    static SchemaCache cache;
    return cache.entries;
}

xmlSchemaPtr loadSchema(const QString &path, QStringList *errors)
{
    const QFileInfo info(path);
    // operator[] creates an empty entry for a new path. A parse that fails therefore leaves an
    // entry with a null schema, and the next call parses again.
    CachedSchema &entry = schemaCache()[info.absoluteFilePath()];
    if (entry.schema && entry.modified == info.lastModified() && entry.size == info.size())
        return entry.schema;
    if (entry.schema) {
        xmlSchemaFree(entry.schema);
        entry.schema = nullptr;
    }
    // encodeName gives the path as bytes in the file system's encoding, which is what libxml2
    // takes.
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(file.constData());
    if (!parser)
        return nullptr;
    ErrorSink sink {errors};
    // Parser errors go into the caller's list, so a schema that fails to parse reports why;
    // validateSepaDocument then puts its own line first.
    xmlSchemaSetParserStructuredErrors(parser, collectError, &sink);
    entry.schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    entry.modified = info.lastModified();
    entry.size = info.size();
    return entry.schema;
}

} // namespace

QString sepaSchemaFolder()
{
    return Settings::read(QStringLiteral("SchemaFolder"));
}

QString sepaMessageVersion(const QByteArray &document)
{
    // The root element's default namespace, read from the start of the document.
    static const QRegularExpression ns(
        QStringLiteral(R"(<Document\b[^>]*\bxmlns\s*=\s*["']urn:iso:std:iso:20022:tech:xsd:([A-Za-z0-9.]+)["'])"));
    // Only the first 4096 bytes are searched, which is room for the root start tag. The pattern is
    // not anchored, so an XML declaration before <Document is skipped. For example,
    // xmlns="urn:iso:std:iso:20022:tech:xsd:pain.008.001.08" gives "pain.008.001.08".
    const QRegularExpressionMatch match = ns.match(QString::fromUtf8(document.left(4096)));
    return match.hasMatch() ? match.captured(1) : QString();
}

SchemaValidation validateSepaDocument(const QByteArray &document, const QString &schemaFolder)
{
    SchemaValidation result;
    const QString version = sepaMessageVersion(document);
    if (version.isEmpty()) {
        result.status = SchemaValidation::Status::Invalid;
        result.errors << QStringLiteral(
            "Das Dokument ist keine SEPA-Nachricht (kein Namensraum urn:iso:std:iso:20022:tech:xsd:...).");
        return result;
    }
    result.schemaFile = QDir(schemaFolder).filePath(version + QStringLiteral(".xsd"));
    // A missing schema file returns with the default status NoSchema, and schemaFile holds the
    // path that was looked for.
    if (!QFileInfo(result.schemaFile).isFile())
        return result;

    xmlSchemaPtr schema = loadSchema(result.schemaFile, &result.errors);
    if (!schema) {
        result.status = SchemaValidation::Status::Invalid;
        result.errors.prepend(QStringLiteral("Die Schemadatei %1 kann nicht gelesen werden.").arg(result.schemaFile));
        return result;
    }

    ErrorSink sink {&result.errors};
    // The document parser reports through the global handler and the validator through its own;
    // both feed the same list.
    xmlSetStructuredErrorFunc(&sink, collectError);
    // No network access and no entity expansion: the document is outside input.
    xmlDocPtr doc = xmlReadMemory(document.constData(), int(document.size()), "document.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOWARNING);
    bool ok = false;
    if (doc) {
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(validator, collectError, &sink);
        // xmlSchemaValidateDoc returns 0 only for a valid document. A document that fails to parse
        // leaves ok false.
        ok = xmlSchemaValidateDoc(validator, doc) == 0;
        xmlSchemaFreeValidCtxt(validator);
        xmlFreeDoc(doc);
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // Any collected message makes the result Invalid, even when validation returned 0.
    result.status = ok && result.errors.isEmpty() ? SchemaValidation::Status::Valid : SchemaValidation::Status::Invalid;
    // Ensures that an Invalid result from this point carries at least one message, for example
    // when parsing failed without reporting.
    if (!ok && result.errors.isEmpty())
        result.errors << QStringLiteral("Das Dokument entspricht nicht dem Schema %1.").arg(result.schemaFile);
    return result;
}

SchemaValidation validateSepaFile(const QString &path, const QString &schemaFolder)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SchemaValidation result;
        result.status = SchemaValidation::Status::Invalid;
        result.errors << QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, fileErrorText(file));
        return result;
    }
    return validateSepaDocument(file.readAll(), schemaFolder);
}
