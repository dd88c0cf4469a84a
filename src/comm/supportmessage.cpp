#include "comm/supportmessage.h"

#include "base/clock.h"

QString supportBody(const SupportMessage &m)
{
    const QString facts
        = QStringLiteral("Folgende Informationen wurden gesammelt: \r\n"
                         "Anwender  : %1\r\nComputer  : %2\r\nDatum     : %3\r\n\r\n"
                         "Version   : %4\r\nE-Mail    : %5\r\n\r\n")
              .arg(m.userName, m.computerName, Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), m.version,
                   m.Emailadresse);
    return m.Nachricht + QStringLiteral("\r\n") + facts;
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
    if (!isValidEmailAddress(m.Emailadresse.trimmed()) || m.Emailadresse != headerSafe(m.Emailadresse)) {
        outcome.error = QStringLiteral("Die E-Mail-Adresse \"%1\" ist ungültig.").arg(m.Emailadresse);
        return outcome;
    }
    MailMessage message;
    message.subject = m.Betreff;
    message.body = supportBody(m);
    message.senderName = m.Firma.trimmed().isEmpty()
        ? m.Ansprechperson
        : m.Ansprechperson + QStringLiteral(" (") + m.Firma.trimmed() + QLatin1Char(')');
    message.replyTo = m.Emailadresse.trimmed();
    return sendMail(maker.account, {maker.supportMailbox}, message);
}
