#include "comm/emailoption.h"

#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kSealPrefix = "sb1:";

QString mailKey()
{
    return Settings::read(QStringLiteral("MailKey"));
}

// Reads the key, creating it (readable by the user only) when the file does not exist yet.
bool loadKey(bool create, QByteArray *key, QString *error)
{
    const QString path = secretKeyFile();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        *key = file.readAll();
        if (key->size() == crypto_secretbox_KEYBYTES)
            return true;
        if (error)
            *error = QStringLiteral("Die Schlüsseldatei %1 ist beschädigt.").arg(path);
        return false;
    }
    if (!create) {
        if (error)
            *error = QStringLiteral("Die Schlüsseldatei %1 fehlt.").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray fresh(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(fresh.data(), size_t(fresh.size()));
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 || ::write(fd, fresh.constData(), size_t(fresh.size())) != fresh.size()) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.constData());
        }
        if (error)
            *error = QStringLiteral("Die Schlüsseldatei %1 kann nicht angelegt werden.").arg(path);
        return false;
    }
    ::close(fd);
    *key = fresh;
    return true;
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString secretKeyFile()
{
    return Settings::folder() + QStringLiteral("/mail.key");
}

QString sealSecret(const QString &secret, QString *error)
{
    if (secret.isEmpty())
        return {};
    QByteArray key;
    if (!sodiumReady()) {
        *error = QStringLiteral("Die Verschlüsselung steht nicht zur Verfügung.");
        return {};
    }
    if (!loadKey(true, &key, error))
        return {};
    const QByteArray plain = secret.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return QString::fromLatin1(kSealPrefix + sealed.toBase64());
}

std::optional<QString> openSecret(const QString &sealed)
{
    if (sealed.isEmpty())
        return QString();
    const QByteArray text = sealed.toLatin1();
    if (!text.startsWith(kSealPrefix) || !sodiumReady())
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(text.mid(kSealPrefix.size()));
    if (raw.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    QByteArray key;
    if (!loadKey(false, &key, nullptr))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(raw.constData());
    const qsizetype cipherSize = raw.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    const int failed = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                                  nonce + crypto_secretbox_NONCEBYTES, size_t(cipherSize), nonce,
                                                  reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    if (failed)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

QString scrambleMailText(const QString &text, const QString &key)
{
    if (text.isEmpty() || key.isEmpty())
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        // Only the low seven bits change, so a surrogate stays a surrogate of its kind.
        const char16_t k = key.at(i % key.size()).unicode() & 0x7f;
        if (c != k)
            out[i] = QChar(char16_t(c ^ k));
    }
    return out;
}

MailAccount EmailOptions::account() const
{
    MailAccount a;
    a.server = Server.trimmed();
    a.port = Port;
    a.userName = Benutzername;
    a.password = Passwort;
    a.authenticate = Authentifizierung;
    a.senderAddress = EmailAbsender.trimmed();
    a.senderName = AbsenderName;
    return withTlsRule(a);
}

std::optional<EmailOptions> loadEmailOptions(Database &db, QString *warning)
{
    Cursor row = db.snapshot(QStringLiteral("SELECT * FROM EmailOption"));
    if (row.recordCount() == 0)
        return std::nullopt;
    row.moveFirst();
    const QString key = mailKey();
    EmailOptions o;
    o.Server = scrambleMailText(row.text(QStringLiteral("Server")), key);
    o.Port = row.text(QStringLiteral("Port")).isEmpty() ? 25 : row.value(QStringLiteral("Port")).toInt();
    o.Benutzername = scrambleMailText(row.text(QStringLiteral("Benutzername")), key);
    o.AbsenderName = scrambleMailText(row.text(QStringLiteral("AbsenderName")), key);
    o.EmailAbsender = scrambleMailText(row.text(QStringLiteral("EmailAbsender")), key);
    o.Vertraulichkeit = row.value(QStringLiteral("Vertraulichkeit")).toInt();
    o.Prioritaet = row.value(QStringLiteral("Prioritaet")).toInt();
    o.Lesebestaetigung = row.value(QStringLiteral("Lesebestaetigung")).toInt() != 0;
    o.Authentifizierung = row.value(QStringLiteral("Authentifizierung")).toInt() != 0;
    const std::optional<QString> password = openSecret(row.text(QStringLiteral("Passwort")));
    if (password) {
        o.Passwort = *password;
    } else if (warning) {
        *warning = QStringLiteral("Das gespeicherte Kennwort kann nicht mehr gelesen werden (Schlüsseldatei %1). "
                                  "Bitte geben Sie es in den Einstellungen neu ein.")
                       .arg(secretKeyFile());
    }
    return o;
}

bool saveEmailOptions(Database &db, const EmailOptions &options, QString *error)
{
    if (options.Port < 1 || options.Port > 65535) {
        *error = QStringLiteral("Der Port %1 liegt nicht zwischen 1 und 65535.").arg(options.Port);
        return false;
    }
    QString sealed;
    if (!options.Passwort.isEmpty()) {
        sealed = sealSecret(options.Passwort, error);
        if (sealed.isEmpty())
            return false;
    }
    const QString key = mailKey();
    try {
        Transaction transaction(db);
        db.execute(QStringLiteral("DELETE FROM EmailOption"));
        db.execute(QStringLiteral("INSERT INTO EmailOption (Server, Port, Benutzername, Passwort, AbsenderName, "
                                  "EmailAbsender, Vertraulichkeit, Prioritaet, Lesebestaetigung, Authentifizierung) "
                                  "VALUES (:server, :port, :user, :password, :name, :address, :conf, :prio, "
                                  ":receipt, :auth)"),
                   {{QStringLiteral("server"), scrambleMailText(options.Server.trimmed(), key)},
                    {QStringLiteral("port"), options.Port},
                    {QStringLiteral("user"), scrambleMailText(options.Benutzername, key)},
                    {QStringLiteral("password"), sealed},
                    {QStringLiteral("name"), scrambleMailText(options.AbsenderName, key)},
                    {QStringLiteral("address"), scrambleMailText(options.EmailAbsender.trimmed(), key)},
                    {QStringLiteral("conf"), options.Vertraulichkeit},
                    {QStringLiteral("prio"), options.Prioritaet},
                    {QStringLiteral("receipt"), options.Lesebestaetigung ? -1 : 0},
                    {QStringLiteral("auth"), options.Authentifizierung ? -1 : 0}});
        transaction.commit();
    } catch (const DbError &e) {
        *error = e.description();
        return false;
    }
    return true;
}
