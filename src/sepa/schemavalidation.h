#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Validation of SEPA documents against XML schema files with libxml2. The schema of a
// document is the file "<message version>.xsd" in the schema folder, the message version
// being the last part of the document's namespace ("pain.008.001.08").
struct SchemaValidation
{
    enum class Status { Valid, Invalid, NoSchema };
    Status status = Status::NoSchema;
    QString schemaFile; // the file used, or the one looked for
    QStringList errors; // "Zeile 12: ..." per problem, the first ones only

    bool valid() const { return status == Status::Valid; }
};

// The folder of the setting SchemaFolder (by default "xsd" in the data folder).
QString sepaSchemaFolder();

// The message version named by the namespace of the document's root element, or empty
// when the document names none.
QString sepaMessageVersion(const QByteArray &document);

// Validates a document (UTF-8, with or without byte-order mark). NoSchema when the folder
// has no schema file for the document's message version.
SchemaValidation validateSepaDocument(const QByteArray &document, const QString &schemaFolder);
// The same for a file; a file that cannot be read is Invalid with the reason.
SchemaValidation validateSepaFile(const QString &path, const QString &schemaFolder);
