#pragma once

#include "comm/mailsender.h"

#include <QString>
#include <QUrl>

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

// The message for the user's own mail program: a mailto: address with the subject and the body
// (text and facts block), every value percent-encoded. `mailbox` may be empty: the user then
// fills in the address. Whether an address may be handed to the desktop is checked elsewhere.
QUrl supportMailtoUrl(const SupportMessage &message, const QString &mailbox);
// The message as plain text for a file the user sends on their own way.
QString supportFileText(const SupportMessage &message, const QString &mailbox);

// Sends the message to the maker's support mailbox; nothing connects while that account is
// not configured or the user's address is not valid (outcome.error says which).
MailOutcome sendSupportMessage(const SupportMessage &message);
