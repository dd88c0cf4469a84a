#pragma once

#include "comm/mailsender.h"

#include <QString>

struct SupportMessage
{
    QString Firma;
    QString Ansprechperson;
    QString Emailadresse; // the user's address, used as Reply-To
    QString Betreff;
    QString Nachricht;
    QString userName;
    QString computerName;
    QString version;
};

// The typed text, a line break and the block of facts about this installation.
QString supportBody(const SupportMessage &message);

// Sends the message to the maker's support mailbox; nothing connects while that account is
// not configured or the user's address is not valid (outcome.error says which).
MailOutcome sendSupportMessage(const SupportMessage &message);
