/*
 * Sends plain-text e-mails with an optional attachment over SMTP through libcurl, loaded at the
 * first send. sendMail checks the sender, zips the attachment into a temporary folder when asked,
 * prepares one curl handle with TLS, timeouts and login, then sends one message per recipient with
 * its own envelope, headers and MIME body, recording a MailDelivery for each. Header texts go
 * through headerSafe, encodedWords, mailbox and attachmentDisposition, so no line break or raw
 * 8-bit byte reaches a header. A failure that ends the connection is copied to the remaining
 * recipients without trying them.
 */
#include "comm/mailsender.h"

#include "base/settings.h"
#include "base/sharedlibrary.h"
#include "base/ziplibrary.h"
#include "messages/messages.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <curl/curl.h>

#include <memory>

#include <arpa/inet.h>

namespace {
// Texts in headers: plain when printable ASCII, else RFC 2047 words of at most 75 characters.
QByteArray encodedWords(const QString &text)
{
    // headerSafe runs first, so line breaks are already blanks; any code outside 0x20 to 0x7E then
    // forces encoded words.
    const QString value = headerSafe(text);
    bool plain = true;
    for (const QChar c : value)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain)
        return value.toLatin1();
    QByteArray out;
    QByteArray chunk;
    // flush closes one encoded word; each word after the first starts a folded continuation line,
    // CRLF followed by a blank.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        QString one(value.at(i));
        // A surrogate pair is taken as one character, so its four UTF-8 bytes never split across
        // two words.
        if (value.at(i).isHighSurrogate() && i + 1 < value.size())
            one += value.at(++i);
        const QByteArray bytes = one.toUtf8();
        // 45 bytes give 60 Base64 characters; with the 12 characters of "=?UTF-8?B?" and "?=" a
        // word has at most 72, under the limit of 75.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray mailbox(const QString &name, const QString &address)
{
    const QByteArray addr = headerSafe(address).toUtf8();
    // A blank name gives the bare form with angle brackets only.
    if (name.trimmed().isEmpty())
        return "<" + addr + ">";
    QByteArray shown = encodedWords(name.trimmed());
    // A plain name becomes a quoted string with backslashes and quotes escaped; encoded words must
    // stay unquoted.
    if (!shown.startsWith("=?")) {
        shown.replace('\\', "\\\\");
        shown.replace('"', "\\\"");
        shown = '"' + shown + '"';
    }
    return shown + " <" + addr + ">";
}

// The attachment's Content-Disposition: a name of printable ASCII as it is, any other in the
// RFC 2231 form (UTF-8, percent-encoded), so that no raw 8-bit byte goes into a header.
QByteArray attachmentDisposition(const QString &fileName)
{
    const QByteArray utf8 = fileName.toUtf8();
    bool plain = true;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // A quote or backslash also forces the encoded form, since it would end or escape the
        // quoted filename.
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\')
            plain = false;
    }
    if (plain)
        return "Content-Disposition: attachment; filename=\"" + utf8 + '"';
    static const QByteArray attrChars = "!#$&+-.^_`|~";
    QByteArray encoded;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits and attrChars stay as they are; every other byte becomes %XX in
        // upper-case hex, so ü (UTF-8 C3 BC) gives %C3%BC and a blank %20.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || attrChars.contains(c))
            encoded += c;
        else
            encoded += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
    }
    return "Content-Disposition: attachment; filename*=UTF-8''" + encoded;
}

QByteArray crlfText(const QString &text)
{
    QString t = text;
    // CRLF and lone CR become LF first, then every LF becomes CRLF, so "a\r\nb\rc" yields
    // "a\r\nb\r\nc" without doubled breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

// Packs one file into a zip archive in the folder; empty on failure.
QString packFile(const QString &file, const QString &folder, QString *error)
{
    const QFileInfo info(file);
    // The archive is named after the file plus .zip inside the given folder, so Daten.db becomes
    // Daten.db.zip.
    const QString target = folder + QLatin1Char('/') + info.fileName() + QStringLiteral(".zip");
    const ZipLibrary &lib = zipLibrary();
    if (!lib.usable()) {
        *error = QStringLiteral("Der Dateianhang kann nicht gepackt werden: %1").arg(lib.failure);
        return {};
    }
    int code = 0;
    // ZIP_TRUNCATE empties an archive of that name if one already exists.
    zip_t *archive = lib.zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        *error = QStringLiteral("Der Dateianhang kann nicht gepackt werden (%1).").arg(code);
        return {};
    }
    zip_source_t *source = lib.zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
    // Once zip_file_add succeeds the archive owns the source, so the source is freed here only
    // when adding failed.
    if (!source || lib.zip_file_add(archive, info.fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        *error = QStringLiteral("Der Dateianhang kann nicht gepackt werden: %1")
                     .arg(QString::fromUtf8(lib.zip_strerror(archive)));
        if (source)
            lib.zip_source_free(source);
        lib.zip_discard(archive);
        return {};
    }
    // zip_close writes the archive; when it fails the archive is still open and has to be
    // discarded.
    if (lib.zip_close(archive) != 0) {
        *error = QStringLiteral("Der Dateianhang kann nicht gepackt werden: %1")
                     .arg(QString::fromUtf8(lib.zip_strerror(archive)));
        lib.zip_discard(archive);
        return {};
    }
    return target;
}

// libcurl, loaded when the first message is sent: it brings TLS, HTTP/2, LDAP and Kerberos
// libraries along, which every other command would load at its start for nothing.
struct CurlLibrary
{
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_mime_init) mime_init = nullptr;
    decltype(&curl_mime_free) mime_free = nullptr;
    decltype(&curl_mime_addpart) mime_addpart = nullptr;
    decltype(&curl_mime_data) mime_data = nullptr;
    decltype(&curl_mime_filedata) mime_filedata = nullptr;
    decltype(&curl_mime_filename) mime_filename = nullptr;
    decltype(&curl_mime_headers) mime_headers = nullptr;
    decltype(&curl_mime_type) mime_type = nullptr;
    decltype(&curl_mime_encoder) mime_encoder = nullptr;
    QString failure; // why it cannot be used; empty when loaded and started

    CurlLibrary()
    {
        SharedLibrary shared("libcurl.so.4");
        if (!shared.opened()) {
            failure = shared.failure();
            return;
        }
        // Each function is resolved by name; any missing name becomes one failure text, and
        // curl_global_init runs only when all are present.
        shared.resolve(global_init, "curl_global_init");
        shared.resolve(easy_init, "curl_easy_init");
        shared.resolve(easy_setopt, "curl_easy_setopt");
        shared.resolve(easy_perform, "curl_easy_perform");
        shared.resolve(easy_cleanup, "curl_easy_cleanup");
        shared.resolve(easy_strerror, "curl_easy_strerror");
        shared.resolve(slist_append, "curl_slist_append");
        shared.resolve(slist_free_all, "curl_slist_free_all");
        shared.resolve(mime_init, "curl_mime_init");
        shared.resolve(mime_free, "curl_mime_free");
        shared.resolve(mime_addpart, "curl_mime_addpart");
        shared.resolve(mime_data, "curl_mime_data");
        shared.resolve(mime_filedata, "curl_mime_filedata");
        shared.resolve(mime_filename, "curl_mime_filename");
        shared.resolve(mime_headers, "curl_mime_headers");
        shared.resolve(mime_type, "curl_mime_type");
        shared.resolve(mime_encoder, "curl_mime_encoder");
        if (!shared.missing().isEmpty())
            failure = QStringLiteral("libcurl.so.4 is too old (no MIME functions)");
        else if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            failure = QStringLiteral("curl_global_init failed");
    }
};

const CurlLibrary &curl()
{
    // The function-local static loads libcurl at the first call; every later call shares that
    // instance and its failure text.
    static const CurlLibrary library;
    return library;
}

struct CurlDeleter
{
    // The deleters go through curl() too, so every unique_ptr frees its object with the functions
    // of the loaded library.
    void operator()(CURL *h) const { curl().easy_cleanup(h); }
};
struct SlistDeleter
{
    void operator()(curl_slist *l) const { curl().slist_free_all(l); }
};
struct MimeDeleter
{
    void operator()(curl_mime *m) const { curl().mime_free(m); }
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only the server's replies are kept; what the client sends carries the login.
    if (type == CURLINFO_HEADER_IN)
        static_cast<QByteArray *>(user)->append(data, qsizetype(size));
    // libcurl expects a debug callback to return 0.
    return 0;
}

QString lastReply(const QByteArray &replies)
{
    // The last line of the collected replies is the server's final answer, such as "250 OK" after
    // a message was accepted; trimming drops the trailing line break first.
    const QList<QByteArray> lines = replies.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).trimmed();
}

// Failures after which no further message can get through the same way.
bool endsTheConnection(CURLcode code)
{
    // These codes concern the connection, the login or the URL rather than one recipient; after
    // any other code the next recipient is still tried.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return true;
    default:
        return false;
    }
}

QString failureText(CURLcode code, const char *buffer, const MailAccount &account)
{
    if (code == CURLE_USE_SSL_FAILED)
        return QStringLiteral("Der Server %1 bietet keine verschlüsselte Verbindung (STARTTLS) an; ohne sie werden "
                              "keine Anmeldedaten gesendet.")
            .arg(account.server);
    if (code == CURLE_LOGIN_DENIED)
        return QStringLiteral("Der Server %1 hat die Anmeldung abgelehnt.").arg(account.server);
    // The text in libcurl's error buffer is preferred; when it is empty the library's generic text
    // for the code is used.
    const QString detail = QString::fromUtf8(buffer && *buffer ? buffer : curl().easy_strerror(code));
    // A server with its own certificate: our sentence says what to do, the library's text follows.
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CERTPROBLEM)
        return MessageText(223).arg(account.server) + QStringLiteral("\n(") + detail + QLatin1Char(')');
    if (code == CURLE_SSL_CACERT_BADFILE)
        return MessageText(224).arg(Settings::read(QStringLiteral("MailCaFile"))) + QStringLiteral("\n(") + detail
            + QLatin1Char(')');
    return detail;
}

QByteArray urlFor(const MailAccount &account)
{
    QString host = account.server.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // Port 465 uses smtps, TLS from the first byte; every other port starts plain, and
    // CURLOPT_USE_SSL decides about STARTTLS.
    const QString scheme = account.port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(account.port).toUtf8();
}
} // namespace

MailAccount withTlsRule(MailAccount account)
{
    // Only a loopback server is exempt from TLS; any other host, a name that cannot be parsed
    // included, requires it.
    account.requireTls = !isLoopbackHost(account.server);
    return account;
}

bool MailOutcome::allSent() const
{
    // No deliveries counts as not sent, so an outcome that stopped before the first recipient is
    // never allSent.
    if (!error.isEmpty() || deliveries.isEmpty())
        return false;
    for (const MailDelivery &d : deliveries)
        if (!d.sent)
            return false;
    return true;
}

QStringList MailOutcome::failedRecipients() const
{
    QStringList failed;
    for (const MailDelivery &d : deliveries)
        if (!d.sent)
            failed << d.recipient;
    return failed;
}

QString MailOutcome::failureReport() const
{
    QStringList lines;
    if (!error.isEmpty())
        lines << error;
    for (const MailDelivery &d : deliveries)
        if (!d.sent)
            lines << d.recipient + QStringLiteral(": ") + d.error;
    return lines.join(QLatin1Char('\n'));
}

QStringList splitRecipients(const QString &text)
{
    QStringList recipients;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            recipients << address;
    }
    return recipients;
}

bool isValidEmailAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')))
        return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    // The address alone: a "?" would start the headers and body of a mailto link ("attach=…"),
    // and "&", "%", blanks, commas and brackets belong to further recipients, encodings or
    // display names, never to one plain address.
    static const QString localMarks = QStringLiteral(".!#$'*+/=^_`{|}~-");
    for (const QChar c : local) {
        if (!(c.isLetterOrNumber() || localMarks.contains(c)))
            return false;
    }
    // The local part may neither start nor end with a dot, and the domain needs at least one dot.
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) || domain.isEmpty()
        || !domain.contains(QLatin1Char('.')))
        return false;
    // Every label must be non-empty and may not begin or end with a hyphen, so "a@x..de" and
    // "a@-x.de" fail.
    for (const QString &label : domain.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('-')))
                return false;
        }
    }
    return true;
}

QString headerSafe(const QString &value)
{
    QString safe = value;
    // CRLF is replaced first, so one line break becomes one blank rather than two.
    safe.replace(QLatin1String("\r\n"), QLatin1String(" "));
    safe.replace(QLatin1Char('\r'), QLatin1Char(' '));
    safe.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return safe;
}

bool isLoopbackHost(const QString &host)
{
    QString h = host.trimmed();
    // Brackets as written around a URL host are removed before parsing.
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // IPv4 loopback addresses written inside IPv6 count too.
    const QByteArray text = h.toLatin1();
    if (h.contains(QLatin1Char(':'))) {
        in6_addr v6;
        if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
            return false;
        // ::1 and IPv4-mapped addresses ::ffff:127.x.y.z count as loopback; other IPv6 addresses
        // do not.
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    in_addr v4;
    return ::inet_pton(AF_INET, text.constData(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

MailOutcome sendMail(const MailAccount &account, const QStringList &recipients, const MailMessage &message)
{
    const CurlLibrary &curl = ::curl();
    MailOutcome outcome;
    // The library failure is checked first, so without a usable libcurl the call fails as a whole
    // with no deliveries.
    if (!curl.failure.isEmpty()) {
        outcome.error = QStringLiteral("Die Mail-Bibliothek kann nicht gestartet werden (%1).").arg(curl.failure);
        return outcome;
    }
    if (recipients.isEmpty()) {
        outcome.error = QStringLiteral("Es ist kein Empfänger angegeben.");
        return outcome;
    }
    const QString sender
        = account.senderAddress.trimmed().isEmpty() ? account.userName.trimmed() : account.senderAddress.trimmed();
    if (!isValidEmailAddress(sender)) {
        outcome.error = QStringLiteral("Die Absenderadresse \"%1\" ist ungültig.").arg(sender);
        return outcome;
    }

    // The temporary folder, and any zip packed into it, lives until sendMail returns, after the
    // last recipient.
    QTemporaryDir packFolder;
    QString attachment;
    // An attachment path that is not an existing file is left out and the mail goes without it.
    if (!message.attachment.isEmpty() && QFileInfo(message.attachment).isFile()) {
        attachment = message.attachment;
        // packAboveKB counts KiB: 100 gives a limit of 102400 bytes, and only a larger file is
        // zipped.
        const qint64 limit = qint64(message.packAboveKB) * 1024;
        if (message.packAttachment && QFileInfo(attachment).size() > limit) {
            if (!packFolder.isValid()) {
                outcome.error = QStringLiteral("Für den gepackten Dateianhang fehlt ein temporärer Ordner.");
                return outcome;
            }
            attachment = packFile(attachment, packFolder.path(), &outcome.error);
            if (attachment.isEmpty())
                return outcome;
        }
    }

    // One handle serves all recipients, so its connection can be reused between the messages.
    const std::unique_ptr<CURL, CurlDeleter> handle(curl.easy_init());
    if (!handle) {
        outcome.error = QStringLiteral("Die Mail-Bibliothek kann nicht gestartet werden.");
        return outcome;
    }
    CURL *h = handle.get();
    const QByteArray url = urlFor(account);
    const QByteArray user = account.userName.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray from = "<" + headerSafe(sender).toUtf8() + ">";
    const QByteArray caFile = QFile::encodeName(Settings::read(QStringLiteral("MailCaFile")));
    const QString shownName = message.senderName.trimmed().isEmpty() ? account.senderName : message.senderName;
    // errorBuffer and replies are handed to libcurl by address, so both have to live until the
    // last transfer ends.
    char errorBuffer[CURL_ERROR_SIZE];
    QByteArray replies;

    curl.easy_setopt(h, CURLOPT_URL, url.constData());
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer slower than one byte per second for 60 seconds is aborted; connecting may take at
    // most 30 seconds.
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Verbose output is switched on so that onDebug receives the server's reply lines.
    curl.easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl.easy_setopt(h, CURLOPT_DEBUGFUNCTION, onDebug);
    curl.easy_setopt(h, CURLOPT_DEBUGDATA, &replies);
    if (account.requireTls) {
        // CURLUSESSL_ALL makes the transfer fail rather than send the login unencrypted when the
        // server offers no TLS.
        curl.easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    } else {
        // On this machine the line never leaves it: encrypt when offered, no certificate check.
        curl.easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // A MailCaFile setting replaces the default CA bundle, for servers with a certificate of their
    // own.
    if (!caFile.isEmpty())
        curl.easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    // Without authenticate no login is attempted, even when a user name is set.
    if (account.authenticate) {
        curl.easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl.easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl.easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());

    QString connectionFailure;
    for (const QString &recipient : recipients) {
        MailDelivery delivery;
        delivery.recipient = recipient;
        // After a connection failure the remaining recipients are not tried; each gets the same
        // error.
        if (!connectionFailure.isEmpty()) {
            delivery.error = connectionFailure;
            outcome.deliveries << delivery;
            continue;
        }
        // The headerSafe comparison also refuses any line break in the address, which would split
        // the RCPT and To lines.
        if (!isValidEmailAddress(recipient) || recipient != headerSafe(recipient)) {
            delivery.error = QStringLiteral("Die E-Mail-Adresse ist ungültig.");
            outcome.deliveries << delivery;
            continue;
        }

        const QByteArray to = "<" + recipient.trimmed().toUtf8() + ">";
        std::unique_ptr<curl_slist, SlistDeleter> rcpt(curl.slist_append(nullptr, to.constData()));

        QList<QByteArray> headerLines;
        // Message-ID pairs a fresh UUID with the sender's domain, so each recipient's copy gets
        // its own ID.
        headerLines << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1()
                    << "From: " + mailbox(shownName, sender) << "To: " + mailbox(QString(), recipient.trimmed())
                    << "Subject: " + encodedWords(message.subject)
                    << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@"
                + headerSafe(sender.section(QLatin1Char('@'), 1)).toUtf8() + ">";
        if (!message.replyTo.trimmed().isEmpty())
            headerLines << "Reply-To: " + mailbox(QString(), message.replyTo.trimmed());
        // Priorities other than 1 and 5 become 3; X-Priority and Importance both carry it, 1 as
        // high and 5 as low.
        const int priority = message.priority == 1 || message.priority == 5 ? message.priority : 3;
        headerLines << "X-Priority: " + QByteArray::number(priority)
                    << QByteArray("Importance: ")
                + (priority == 1       ? "high"
                       : priority == 5 ? "low"
                                       : "normal");
        static const char *const sensitivity[] = {nullptr, "Personal", "Private", "Company-Confidential"};
        // Confidentiality 1 to 3 selects Personal, Private or Company-Confidential; 0 or any other
        // value adds no Sensitivity header.
        if (message.confidentiality >= 1 && message.confidentiality <= 3)
            headerLines << QByteArray("Sensitivity: ") + sensitivity[message.confidentiality];
        if (message.readReceipt)
            headerLines << "Disposition-Notification-To: " + mailbox(QString(), sender);
        curl_slist *rawHeaders = nullptr;
        for (const QByteArray &line : headerLines)
            rawHeaders = curl.slist_append(rawHeaders, line.constData());
        std::unique_ptr<curl_slist, SlistDeleter> headers(rawHeaders);

        // Every recipient gets a fresh MIME tree; the text part is UTF-8 in quoted-printable with
        // CRLF line ends.
        std::unique_ptr<curl_mime, MimeDeleter> mime(curl.mime_init(h));
        curl_mimepart *text = curl.mime_addpart(mime.get());
        const QByteArray body = crlfText(message.body);
        curl.mime_data(text, body.constData(), size_t(body.size()));
        curl.mime_type(text, "text/plain; charset=UTF-8");
        curl.mime_encoder(text, "quoted-printable");
        if (!attachment.isEmpty()) {
            curl_mimepart *file = curl.mime_addpart(mime.get());
            curl.mime_filedata(file, QFile::encodeName(attachment).constData());
            // libcurl would put the name into the header raw; the part carries its own header.
            curl.mime_filename(file, nullptr);
            // The final 1 hands the header list to the part, which frees it together with the MIME
            // tree.
            curl.mime_headers(
                file, curl.slist_append(nullptr, attachmentDisposition(QFileInfo(attachment).fileName()).constData()),
                1);
            curl.mime_type(file,
                           attachment.endsWith(QLatin1String(".zip")) ? "application/zip" : "application/octet-stream");
            curl.mime_encoder(file, "base64");
        }

        // The lists of this recipient are set here and cleared after the send, before their
        // unique_ptrs free them at the end of the iteration.
        curl.easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
        curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl.easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
        // Error buffer and reply log are emptied so failureText and lastReply see only this
        // message.
        errorBuffer[0] = '\0';
        replies.clear();
        const CURLcode code = curl.easy_perform(h);
        delivery.serverAnswer = lastReply(replies);
        if (code == CURLE_OK) {
            delivery.sent = true;
        } else {
            delivery.error = failureText(code, errorBuffer, account);
            if (endsTheConnection(code))
                connectionFailure = delivery.error;
        }
        outcome.deliveries << delivery;
        curl.easy_setopt(h, CURLOPT_MIMEPOST, nullptr);
        curl.easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
        curl.easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    }
    return outcome;
}

bool MakerMail::supportConfigured() const
{
    // Support mail needs server, account name, password and support mailbox; the port is not part
    // of the check.
    return !account.server.isEmpty() && !account.userName.isEmpty() && !account.password.isEmpty()
        && !supportMailbox.isEmpty();
}

bool MakerMail::backupConfigured() const
{
    return !account.server.isEmpty() && !account.userName.isEmpty() && !account.password.isEmpty()
        && !backupMailbox.isEmpty();
}

MakerMail makerMail()
{
    MakerMail maker;
    maker.account.server = Settings::read(QStringLiteral("MakerMailServer")).trimmed();
    // An empty or non-numeric MakerMailPort gives port 0 from toInt.
    maker.account.port = Settings::read(QStringLiteral("MakerMailPort")).toInt();
    maker.account.userName = Settings::read(QStringLiteral("MakerMailAccount")).trimmed();
    maker.account.password = Settings::read(QStringLiteral("MakerMailPassword"));
    maker.account.authenticate = true;
    // The account name doubles as sender address, and withTlsRule requires TLS unless the server
    // is a loopback host.
    maker.account.senderAddress = maker.account.userName;
    maker.account.senderName = QStringLiteral("Korvelt");
    maker.account = withTlsRule(maker.account);
    maker.supportMailbox = Settings::read(QStringLiteral("MakerSupportMailbox")).trimmed();
    maker.backupMailbox = Settings::read(QStringLiteral("MakerBackupMailbox")).trimmed();
    return maker;
}
