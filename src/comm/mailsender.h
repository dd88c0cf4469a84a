#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The SMTP account a message goes out through.
struct MailAccount
{
    QString server;
    int port = 25;
    QString userName;
    QString password;
    bool authenticate = false;
    QString senderAddress; // envelope sender and From
    QString senderName; // display name of From
    // A login never crosses the network in clear: TLS (STARTTLS, or smtps on 465) unless the
    // server is on this machine.
    bool requireTls = true;
};

// The account's TLS rule follows from its server: only loopback may be plain.
MailAccount withTlsRule(MailAccount account);

struct MailMessage
{
    QString subject;
    QString body;
    QString senderName; // overrides the account's display name when set
    QString replyTo;
    int priority = 3; // 1 high, 3 normal, 5 low
    int confidentiality = 0; // 0 normal, 1 personal, 2 private, 3 confidential
    bool readReceipt = false;
    QString attachment; // a file path; a missing file is left out
    bool packAttachment = false;
    int packAboveKB = 100; // pack only when the file is larger
};

// What happened to one recipient.
struct MailDelivery
{
    QString recipient;
    bool sent = false;
    QString error; // why it failed
    QString serverAnswer; // the server's last reply to this message
};

struct MailOutcome
{
    QList<MailDelivery> deliveries;
    QString error; // a failure before any message (no recipient, attachment cannot be packed)

    bool allSent() const;
    QStringList failedRecipients() const;
    // One line per failed recipient with its reason, plus the general failure.
    QString failureReport() const;
};

// Sends one message to each recipient, in order, over one connection where possible; every
// message's result is checked on its own.
MailOutcome sendMail(const MailAccount &account, const QStringList &recipients, const MailMessage &message);

// Recipients typed as "a@x.de; b@y.de;": split at ";", blanks trimmed, empty parts dropped.
QStringList splitRecipients(const QString &text);
// One plain address "local@domain.tld" and nothing beyond it: letters, digits and the usual
// marks before the single "@", dotted labels of letters, digits and "-" after it. No "?", "&",
// "%", blank, comma or bracket, so the text can go into a mailto link as nothing but the address.
bool isValidEmailAddress(const QString &address);
// Header values never carry a line break: CR and LF become blanks.
QString headerSafe(const QString &value);
bool isLoopbackHost(const QString &host);

// The maker's mail account for support and backup mails, from the settings; empty values mean
// it is not configured and nothing may be sent.
struct MakerMail
{
    MailAccount account;
    QString supportMailbox;
    QString backupMailbox;
    bool supportConfigured() const;
    bool backupConfigured() const;
};
MakerMail makerMail();
