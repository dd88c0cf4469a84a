#pragma once

#include <QString>

#include <optional>

// Secrets sealed with libsodium's secretbox under a random key kept in a file of the settings
// folder that only the user can read; a database or a settings file alone never gives them
// back. The key file keeps its first name (mail.key), so stored mail passwords still open.
QString sealSecret(const QString &secret, QString *error);
// nullopt when the text is not sealed by this program or the key file is gone or another.
std::optional<QString> openSecret(const QString &sealed);
QString secretKeyFile();
