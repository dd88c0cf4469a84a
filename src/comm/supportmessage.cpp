/*
 * Turns a SupportMessage into three forms: a mailto link for the user's own mail program, plain
 * text for a file, and an SMTP send to the maker's support mailbox. All three build their text
 * through supportBody, which stamps the facts block with the time of the call, so each call
 * carries its own timestamp. Sending checks the maker's configuration and the user's address
 * before anything connects.
 */
#include "comm/supportmessage.h"

#include "base/clock.h"

QString supportBody(const SupportMessage &m)
{
    // Each fact line ends in CRLF; %3 is the current time from Clock::now, formatted day first,
    // e.g. 05.03.2024 14:07:09.
    const QString facts
        = QStringLiteral("Folgende Informationen wurden gesammelt: \r\n"
                         "Anwender  : %1\r\nComputer  : %2\r\nDatum     : %3\r\n\r\n"
                         "Version   : %4\r\nE-Mail    : %5\r\n\r\n")
              .arg(m.userName, m.computerName, Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), m.version,
                   m.Emailadresse);
    return m.Nachricht + QStringLiteral("\r\n") + facts;
}

QUrl supportMailtoUrl(const SupportMessage &m, const QString &mailbox)
{
    // Built by hand: the query must carry "&", "+" and line breaks encoded, as RFC 6068 asks.
    QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(headerSafe(mailbox.trimmed()), "@");
    encoded += "?subject=" + QUrl::toPercentEncoding(headerSafe(m.Betreff));
    QString body = supportBody(m);
    // CRLF first becomes LF, then every LF becomes CRLF, so typed lone LFs and existing CRLFs both
    // end as one CRLF; "a\nb\r\n" gives "a\r\nb\r\n", not a doubled CR.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    encoded += "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString supportFileText(const SupportMessage &m, const QString &mailbox)
{
    QString text;
    if (!mailbox.trimmed().isEmpty())
        text += QStringLiteral("An: ") + mailbox.trimmed() + QStringLiteral("\r\n");
    text += QStringLiteral("Betreff: ") + m.Betreff + QStringLiteral("\r\n\r\n");
    QString body = supportBody(m);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text + body;
}

MailOutcome sendSupportMessage(const SupportMessage &m)
{
    MailOutcome outcome;
    const MakerMail maker = makerMail();
    if (!maker.supportConfigured()) {
        outcome.error = QStringLiteral("Der Support-Versand ist nicht eingerichtet: das Postfach des Herstellers "
                                       "fehlt in den Einstellungen.");
        return outcome;
    }
    // An address that headerSafe would change holds a CR or LF; it is refused because it becomes
    // the Reply-To header value.
    if (!isValidEmailAddress(m.Emailadresse.trimmed()) || m.Emailadresse != headerSafe(m.Emailadresse)) {
        outcome.error = QStringLiteral("Die E-Mail-Adresse \"%1\" ist ungültig.").arg(m.Emailadresse);
        return outcome;
    }
    MailMessage message;
    message.subject = m.Betreff;
    message.body = supportBody(m);
    // The sender name is the contact person alone, or "contact (company)" when a company is given,
    // with the company trimmed.
    message.senderName = m.Firma.trimmed().isEmpty()
        ? m.Ansprechperson
        : m.Ansprechperson + QStringLiteral(" (") + m.Firma.trimmed() + QLatin1Char(')');
    message.replyTo = m.Emailadresse.trimmed();
    // The mail goes out through the maker's account to the one support mailbox; the user shows up
    // only as display name and Reply-To.
    return sendMail(maker.account, {maker.supportMailbox}, message);
}
