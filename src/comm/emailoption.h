#pragma once

#include "base/secrets.h"
#include "comm/mailsender.h"

#include <QString>

#include <optional>

class Database;

// The one row of EmailOption: the SMTP account the program sends its e-mails through.
struct EmailOptions
{
    QString Server;
    int Port = 25;
    QString Benutzername;
    QString Passwort; // in clear only in memory
    QString AbsenderName;
    QString EmailAbsender;
    int Vertraulichkeit = 1;
    int Prioritaet = 3;
    bool Lesebestaetigung = false;
    bool Authentifizierung = false;

    MailAccount account() const; // with the TLS rule of its server
};

// Reads the row; nullopt when there is none. A password that cannot be opened any more (the
// key file is gone) comes back empty and `warning` says so. Database failures throw DbError.
std::optional<EmailOptions> loadEmailOptions(Database &db, QString *warning = nullptr);
// Replaces the row. The password is sealed under the user's key, the other texts scrambled
// with the MailKey setting. False with a reason when the key or the database fails.
bool saveEmailOptions(Database &db, const EmailOptions &options, QString *error);

// The reversible scrambling of the text columns: each UTF-16 unit combined with the key by
// exclusive-or, so every character survives; the same call undoes it. Empty stays empty.
QString scrambleMailText(const QString &text, const QString &key);
