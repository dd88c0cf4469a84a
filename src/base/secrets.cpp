/*
 * Seals and opens stored secrets with libsodium's secretbox under one key read from a file beside
 * the settings. sealSecret creates the key file when it is missing, then writes a fresh random
 * nonce followed by the box and tags the base64 text with a prefix. openSecret only reads the key,
 * so it never makes a new key that could not open older texts. Both start libsodium once through
 * sodiumReady and wipe their copy of the key after use, and an empty text stays empty both ways.
 */
#include "base/secrets.h"

#include "base/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Marks text sealed here; openSecret refuses anything that does not start with it.
const QByteArray kSealPrefix = "sb1:";

// Reads the key, creating it (readable by the user only) when the file does not exist yet.
bool loadKey(bool create, QByteArray *key, QString *error)
{
    const QString path = secretKeyFile();
    QFile file(path);
    // A readable file of any length other than a key's is reported as damaged and is not replaced.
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
    // The settings folder may not exist yet on first use.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray fresh(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(fresh.data(), size_t(fresh.size()));
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL fails when the file appeared after the read attempt, so an existing key is never
    // overwritten; the mode lets only the owner read and write it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // A short write removes the half-written file, so the next call does not find it and report it
    // as damaged.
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
    // sodium_init runs once per process, and its result is kept for every later call.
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
    // An empty secret stays empty without a key file being made.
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
    // Nonce first, then MAC and cipher text as long as the plain text: a 10-byte secret gives 24 +
    // 16 + 10 = 50 bytes.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    // Base64 keeps the result within Latin-1, so it can be stored as text and read back with
    // toLatin1.
    return QString::fromLatin1(kSealPrefix + sealed.toBase64());
}

std::optional<QString> openSecret(const QString &sealed)
{
    // An empty stored value is an empty secret, not a failure.
    if (sealed.isEmpty())
        return QString();
    const QByteArray text = sealed.toLatin1();
    if (!text.startsWith(kSealPrefix) || !sodiumReady())
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(text.mid(kSealPrefix.size()));
    // Shorter data cannot hold a nonce and a MAC; this also catches a base64 part that decodes to
    // too little.
    if (raw.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    QByteArray key;
    if (!loadKey(false, &key, nullptr))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(raw.constData());
    const qsizetype cipherSize = raw.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    // The plain text is the cipher part without its MAC.
    QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    const int failed = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                                  nonce + crypto_secretbox_NONCEBYTES, size_t(cipherSize), nonce,
                                                  reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    // Non-zero when the key is a different one or the data was altered.
    if (failed)
        return std::nullopt;
    return QString::fromUtf8(plain);
}
