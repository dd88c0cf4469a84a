#include "comm/backup.h"
#include "comm/emailoption.h"
#include "comm/mailsender.h"
#include "comm/supportmessage.h"
#include "smtptestserver.h"
#include "support/testsupport.h"

#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

#include <memory>

// The mail sender against a real SMTP server on loopback, and the stored account.
class TestMailSender : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    static MailAccount plainAccount(const SmtpTestServer &server)
    {
        MailAccount account;
        account.server = QStringLiteral("127.0.0.1");
        account.port = server.port();
        account.senderAddress = QStringLiteral("kasse@verein.de");
        account.senderName = QStringLiteral("Kasse");
        return withTlsRule(account);
    }

    // Reads one header as the server decoded it. A missing header gives an empty string, so a
    // comparison with it fails instead of crashing.
    static QString header(const QJsonObject &message, const QString &name)
    {
        return message.value(QStringLiteral("headers")).toObject().value(name).toString();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }
    void cleanup() { m_home.reset(); }

    void recipientListGivesOneMessageEach()
    {
        SmtpTestServer server;
        QVERIFY(server.start({}));
        // The blank piece between the two semicolons and the empty piece after the last one are
        // dropped, which leaves two recipients.
        const QStringList recipients = splitRecipients(QStringLiteral("a@x.de; ;b@y.de;"));
        QCOMPARE(recipients, QStringList({QStringLiteral("a@x.de"), QStringLiteral("b@y.de")}));

        MailMessage message;
        // The CRLF and the Bcc line test header injection; the checks below require them to be
        // folded into the Subject value.
        message.subject = QStringLiteral("Lastschrift März\r\nBcc: c@z.de");
        message.body = QStringLiteral("Guten Tag,\nwir buchen 12,50 € ab.");
        message.senderName = QStringLiteral("Jörg Müller");
        // Priority, confidentiality and read receipt come back as the X-Priority, Sensitivity and
        // Disposition-Notification-To headers checked below.
        message.priority = 1;
        message.confidentiality = 3;
        message.readReceipt = true;
        const MailOutcome outcome = sendMail(plainAccount(server), recipients, message);
        QVERIFY2(outcome.allSent(), qPrintable(outcome.failureReport()));

        const QList<QJsonObject> received = server.messages();
        // A list of two recipients gives two separate messages, each with exactly one RCPT
        // address.
        QCOMPARE(received.size(), 2);
        QStringList delivered;
        for (const QJsonObject &m : received) {
            QCOMPARE(m.value(QStringLiteral("rcpt_tos")).toArray().size(), 1);
            delivered << m.value(QStringLiteral("rcpt_tos")).toArray().first().toString();
            QCOMPARE(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("kasse@verein.de"));
            // The line break in the subject never became a header of its own.
            QCOMPARE(header(m, QStringLiteral("Subject")), QStringLiteral("Lastschrift März Bcc: c@z.de"));
            // Also checks the raw header block, since the decoded Subject alone would not show an
            // extra header line.
            QVERIFY(!m.value(QStringLiteral("raw_headers")).toString().contains(QStringLiteral("\nBcc:")));
            QCOMPARE(header(m, QStringLiteral("From")), QStringLiteral("Jörg Müller <kasse@verein.de>"));
            QCOMPARE(header(m, QStringLiteral("X-Priority")), QStringLiteral("1"));
            QCOMPARE(header(m, QStringLiteral("Sensitivity")), QStringLiteral("Company-Confidential"));
            QCOMPARE(header(m, QStringLiteral("Disposition-Notification-To")), QStringLiteral("<kasse@verein.de>"));
            QCOMPARE(m.value(QStringLiteral("body")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                     QStringLiteral("Guten Tag,\nwir buchen 12,50 € ab."));
        }
        // The delivered addresses match the recipient list entry for entry, in the same order.
        QCOMPARE(delivered, recipients);
        // serverAnswer keeps the server's SMTP reply; 250 is the accepted code.
        QVERIFY(outcome.deliveries.first().serverAnswer.startsWith(QStringLiteral("250")));
    }

    // packAboveKB is 100 in every row: 150 KB with packing on is zipped, 20 KB stays raw, and with
    // packing off even 150 KB stays raw.
    void attachmentPackedAboveTheThreshold_data()
    {
        QTest::addColumn<int>("kilobytes");
        QTest::addColumn<bool>("pack");
        QTest::addColumn<bool>("zipped");
        QTest::newRow("over the threshold") << 150 << true << true;
        QTest::newRow("under the threshold") << 20 << true << false;
        QTest::newRow("packing off") << 150 << false << false;
    }

    void attachmentPackedAboveTheThreshold()
    {
        QFETCH(int, kilobytes);
        QFETCH(bool, pack);
        QFETCH(bool, zipped);
        SmtpTestServer server;
        QVERIFY(server.start({}));
        QByteArray content;
        // Adds lines until the size reaches at least kilobytes * 1024 bytes; for 150 that means at
        // least 153600 bytes.
        for (int i = 0; content.size() < kilobytes * 1024; ++i)
            content += "Zeile " + QByteArray::number(i) + ";Müller;12,50\r\n";
        // The blank in the name checks that it survives into both the zip's name and the member
        // inside it.
        const QString file = m_home->writeFile(QStringLiteral("Anhang Liste.csv"), content);

        MailMessage message;
        message.subject = QStringLiteral("Liste");
        message.body = QStringLiteral("Anbei");
        message.attachment = file;
        message.packAttachment = pack;
        message.packAboveKB = 100;
        const MailOutcome outcome = sendMail(plainAccount(server), {QStringLiteral("a@x.de")}, message);
        QVERIFY2(outcome.allSent(), qPrintable(outcome.failureReport()));

        const QList<QJsonObject> received = server.messages();
        QCOMPARE(received.size(), 1);
        const QJsonArray attachments = received.first().value(QStringLiteral("attachments")).toArray();
        QCOMPARE(attachments.size(), 1);
        const QJsonObject a = attachments.first().toObject();
        if (zipped) {
            QCOMPARE(a.value(QStringLiteral("filename")).toString(), QStringLiteral("Anhang Liste.csv.zip"));
            const QJsonObject members = a.value(QStringLiteral("members")).toObject();
            QCOMPARE(members.keys(), QStringList({QStringLiteral("Anhang Liste.csv")}));
            // The zip member decodes from base64 to exactly the original bytes.
            QCOMPARE(QByteArray::fromBase64(members.value(QStringLiteral("Anhang Liste.csv")).toString().toLatin1()),
                     content);
        } else {
            QCOMPARE(a.value(QStringLiteral("filename")).toString(), QStringLiteral("Anhang Liste.csv"));
            QCOMPARE(QByteArray::fromBase64(a.value(QStringLiteral("data")).toString().toLatin1()), content);
        }
    }

    // A plain ASCII name is sent quoted. A name with non-ASCII, a blank, a quote or a semicolon is
    // sent as filename* with percent-encoded UTF-8: "ä" becomes %C3%A4, a blank %20, a quote %22
    // and ";" %3B.
    void attachmentNameEncoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("header"); // the Content-Disposition as sent
        QTest::newRow("plain") << QStringLiteral("liste-2026.csv")
                               << QByteArray("Content-Disposition: attachment; filename=\"liste-2026.csv\"");
        QTest::newRow("umlauts and blank")
            << QStringLiteral("Beiträge März.csv")
            << QByteArray("Content-Disposition: attachment; filename*=UTF-8''Beitr%C3%A4ge%20M%C3%A4rz.csv");
        QTest::newRow("quote and semicolon")
            << QStringLiteral("Liste \"A\"; Köln.csv")
            << QByteArray("Content-Disposition: attachment; filename*=UTF-8''Liste%20%22A%22%3B%20K%C3%B6ln.csv");
    }

    // The attachment's name reaches the receiver whole, and no raw 8-bit byte goes into a header.
    void attachmentNameEncoded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, header);
        SmtpTestServer server;
        QVERIFY(server.start({}));
        MailMessage message;
        message.subject = QStringLiteral("Liste");
        message.body = QStringLiteral("Anbei");
        message.attachment = m_home->writeFile(name, "Mandat;Betrag\r\nM-1;12,50\r\n");
        const MailOutcome outcome = sendMail(plainAccount(server), {QStringLiteral("a@x.de")}, message);
        QVERIFY2(outcome.allSent(), qPrintable(outcome.failureReport()));

        const QList<QJsonObject> received = server.messages();
        QCOMPARE(received.size(), 1);
        const QByteArray raw = received.first().value(QStringLiteral("raw")).toString().toLatin1();
        // The expected header must stand between CRLFs, so it was sent whole on one line.
        QVERIFY2(raw.contains("\r\n" + header + "\r\n"), raw.left(2000).constData());
        // Every non-blank line of the raw message, headers and body alike, must be 7-bit.
        for (const QByteArray &line : raw.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            for (const char c : line)
                QVERIFY2(static_cast<unsigned char>(c) < 0x80, line.constData());
        }
        const QJsonArray attachments = received.first().value(QStringLiteral("attachments")).toArray();
        QCOMPARE(attachments.size(), 1);
        // The receiver decodes the encoded name back to the exact original.
        QCOMPARE(attachments.first().toObject().value(QStringLiteral("filename")).toString(), name);
    }

    void missingAttachmentIsLeftOut()
    {
        SmtpTestServer server;
        QVERIFY(server.start({}));
        MailMessage message;
        message.subject = QStringLiteral("Ohne");
        message.body = QStringLiteral("Text");
        // This path is never written, so the attachment file does not exist.
        message.attachment = m_home->path(QStringLiteral("fehlt.pdf"));
        // The send still succeeds, with no attachment part.
        QVERIFY(sendMail(plainAccount(server), {QStringLiteral("a@x.de")}, message).allSent());
        QCOMPARE(server.messages().size(), 1);
        QVERIFY(server.messages().first().value(QStringLiteral("attachments")).toArray().isEmpty());
    }

    void refusedRecipientsAreNamed()
    {
        SmtpTestServer server;
        // No TLS, no login, and both recipients are on the server's refuse list.
        QVERIFY(server.start({{}, {}, {}, {QStringLiteral("a@x.de"), QStringLiteral("b@y.de")}}));
        MailMessage message;
        message.subject = QStringLiteral("Test");
        message.body = QStringLiteral("Text");
        const MailOutcome outcome
            = sendMail(plainAccount(server), {QStringLiteral("a@x.de"), QStringLiteral("b@y.de")}, message);
        QVERIFY(!outcome.allSent());
        // The failed recipients come back in the order they were given.
        QCOMPARE(outcome.failedRecipients(), QStringList({QStringLiteral("a@x.de"), QStringLiteral("b@y.de")}));
        QVERIFY(outcome.failureReport().contains(QStringLiteral("a@x.de")));
        // No recipient was accepted, so the server stored nothing.
        QVERIFY(server.messages().isEmpty());
    }

    void loginOverStartTlsWithUmlautPassword()
    {
        const QString password = QStringLiteral("Pässwörd€ß!");
        SmtpTestServer server;
        // The server requires STARTTLS and a login with this user and a password that holds
        // non-ASCII characters.
        QVERIFY(server.start({true, QStringLiteral("kasse@verein.de"), password, {}}));
        // Pointing MailCaFile at the server's certificate lets the client trust the self-signed
        // certificate.
        Settings::save(QStringLiteral("MailCaFile"), server.certificate());
        MailAccount account = plainAccount(server);
        account.requireTls = true;
        account.authenticate = true;
        account.userName = QStringLiteral("kasse@verein.de");
        account.password = password;
        MailMessage message;
        message.subject = QStringLiteral("Test");
        message.body = QStringLiteral("Text");
        const MailOutcome outcome = sendMail(account, {QStringLiteral("a@x.de")}, message);
        QVERIFY2(outcome.allSent(), qPrintable(outcome.failureReport()));
        QCOMPARE(server.messages().size(), 1);
        // The server records that the message came over TLS and after a login.
        QVERIFY(server.messages().first().value(QStringLiteral("tls")).toBool());
        QVERIFY(server.messages().first().value(QStringLiteral("authenticated")).toBool());

        // With a wrong password the send fails and the server still holds only the first message.
        account.password = QStringLiteral("falsch");
        QVERIFY(!sendMail(account, {QStringLiteral("a@x.de")}, message).allSent());
        QCOMPARE(server.messages().size(), 1);
    }

    // A server with a certificate of its own: without its file the message says in German what
    // to do (the library's text only below it); with the file the mail goes out.
    void aServerWithItsOwnCertificate()
    {
        SmtpTestServer server;
        QVERIFY(server.start({true, {}, {}, {}}));
        MailAccount account = plainAccount(server);
        account.requireTls = true; // as for a server that is not on this machine
        MailMessage message;
        message.subject = QStringLiteral("Test");
        message.body = QStringLiteral("Text");
        // An empty MailCaFile leaves the self-signed certificate untrusted.
        Settings::save(QStringLiteral("MailCaFile"), QString());
        const MailOutcome refused = sendMail(account, {QStringLiteral("a@x.de")}, message);
        QVERIFY(!refused.allSent());
        const QString report = refused.failureReport();
        // The report starts with the recipient and the message text filled with the host, so the
        // explanation comes before any library text.
        QVERIFY2(report.startsWith(QStringLiteral("a@x.de: ") + MessageText(223).arg(QStringLiteral("127.0.0.1"))),
                 qPrintable(report));
        QVERIFY(server.messages().isEmpty());

        // Once the certificate file is set, the same account and message go through.
        Settings::save(QStringLiteral("MailCaFile"), server.certificate());
        const MailOutcome sent = sendMail(account, {QStringLiteral("a@x.de")}, message);
        QVERIFY2(sent.allSent(), qPrintable(sent.failureReport()));
        QCOMPARE(server.messages().size(), 1);
    }

    // The server here offers no STARTTLS, but the account requires it. Both recipients fail, the
    // report names STARTTLS, and nothing is delivered.
    void tlsIsRequiredAwayFromLoopback()
    {
        SmtpTestServer server;
        QVERIFY(server.start({}));
        MailAccount account = plainAccount(server);
        account.requireTls = true; // as for any server that is not on this machine
        MailMessage message;
        message.subject = QStringLiteral("Test");
        message.body = QStringLiteral("Text");
        const MailOutcome outcome = sendMail(account, {QStringLiteral("a@x.de"), QStringLiteral("b@y.de")}, message);
        QCOMPARE(outcome.failedRecipients().size(), 2);
        QVERIFY2(outcome.failureReport().contains(QStringLiteral("STARTTLS")), qPrintable(outcome.failureReport()));
        QVERIFY(server.messages().isEmpty());
    }

    void loopbackDecidesTheTlsRule_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.1.2.3") << "127.1.2.3" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("[::1]") << "[::1]" << true;
        QTest::newRow("IPv4 inside IPv6") << "::ffff:127.0.0.1" << true;
        QTest::newRow("other IPv4 inside IPv6") << "::ffff:10.0.0.1" << false;
        QTest::newRow("other IPv6") << "fe80::1" << false;
        QTest::newRow("loopback followed by a name") << "127.0.0.1 smtp.example.de" << false;
        QTest::newRow("localhost") << "LocalHost" << true;
        QTest::newRow("private net") << "192.168.1.10" << false;
        QTest::newRow("name") << "smtp.example.de" << false;
        QTest::newRow("localhost as a prefix") << "localhost.example.de" << false;
    }

    void loopbackDecidesTheTlsRule()
    {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        MailAccount account;
        account.server = host;
        // requireTls is exactly the opposite of loopback.
        QCOMPARE(withTlsRule(account).requireTls, !loopback);
    }

    // Accepted: one @, a non-empty local part, and a domain with at least one dot and no empty
    // labels. Umlauts, apostrophe and plus are allowed. Rejected: ?, &, %, a comma, a display
    // name, a blank, a line break, or a second @.
    void addressCheck_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "a@x.de" << true;
        QTest::newRow("no dot after @") << "a@xde" << false;
        QTest::newRow("only dot before @") << "a.b@xde" << false;
        QTest::newRow("no @") << "a.x.de" << false;
        QTest::newRow("marks and umlauts") << "jörg.o'neil+sepa@grüße-verein.example.de" << true;
        QTest::newRow("query with an attachment") << "a@b.de?attach=/home/u/x" << false;
        QTest::newRow("second recipient after &") << "a@b.de&to=c@d.de" << false;
        QTest::newRow("& before @") << "a&b@x.de" << false;
        QTest::newRow("percent encoding") << "a%40b@x.de" << false;
        QTest::newRow("two addresses") << "a@x.de,b@y.de" << false;
        QTest::newRow("display name") << "Jörg <j@x.de>" << false;
        QTest::newRow("blank inside") << "a b@x.de" << false;
        QTest::newRow("line break") << "a@x.de\nBcc: c@d.de" << false;
        QTest::newRow("second @") << "a@b@x.de" << false;
        QTest::newRow("empty local part") << "@x.de" << false;
        QTest::newRow("empty domain label") << "a@x..de" << false;
        QTest::newRow("dot right after @") << "a@.de" << false;
    }

    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmailAddress(address), valid);
    }

    void storedAccountRoundTripsWithoutTheClearPassword()
    {
        EmailOptions options;
        options.Server = QStringLiteral("smtp.grüße.de");
        options.Port = 587;
        options.Benutzername = QStringLiteral("jörg");
        options.Passwort = QStringLiteral("Grüße€Äöü-geheim");
        options.AbsenderName = QStringLiteral("Jörg Weiß 😀");
        options.EmailAbsender = QStringLiteral("joerg@verein.de");
        options.Vertraulichkeit = 2;
        options.Prioritaet = 5;
        options.Lesebestaetigung = true;
        options.Authentifizierung = true;
        QString error;
        QVERIFY2(saveEmailOptions(m_home->db(), options, &error), qPrintable(error));
        // Saving again replaces the one stored row, as the COUNT below shows.
        QVERIFY(saveEmailOptions(m_home->db(), options, &error)); // replaces, never a second row
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM EmailOption")).toInt(), 1);

        const std::optional<EmailOptions> loaded = loadEmailOptions(m_home->db());
        QVERIFY(loaded);
        QCOMPARE(loaded->Server, options.Server);
        QCOMPARE(loaded->Port, 587);
        QCOMPARE(loaded->Benutzername, options.Benutzername);
        QCOMPARE(loaded->Passwort, options.Passwort);
        QCOMPARE(loaded->AbsenderName, options.AbsenderName);
        QCOMPARE(loaded->EmailAbsender, options.EmailAbsender);
        QCOMPARE(loaded->Vertraulichkeit, 2);
        QCOMPARE(loaded->Prioritaet, 5);
        QVERIFY(loaded->Lesebestaetigung && loaded->Authentifizierung);

        // The key file is the user's alone, and the database file never holds the password.
        QCOMPARE(QFileInfo(secretKeyFile()).permissions()
                     & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFileDevice::Permissions());
        // Closes the data folder's connections before its raw file is read below.
        CloseDatabases();
        QFile db(m_home->path(QStringLiteral("DB/Daten.db")));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray raw = db.readAll();
        // The raw file is searched for the password as UTF-8, as UTF-16 code units, and for its
        // ASCII tail on its own.
        QVERIFY(!raw.contains(options.Passwort.toUtf8()));
        QVERIFY(!raw.contains(
            QByteArray(reinterpret_cast<const char *>(options.Passwort.utf16()), options.Passwort.size() * 2)));
        QVERIFY(!raw.contains("geheim"));

        // Without the key file the password is gone, and the caller is told.
        QVERIFY(m_home->open());
        // The home is open again, and the key file is then deleted.
        QVERIFY(QFile::remove(secretKeyFile()));
        QString warning;
        const std::optional<EmailOptions> withoutKey = loadEmailOptions(m_home->db(), &warning);
        // Loading still gives the options, but with an empty password and a non-empty warning.
        QVERIFY(withoutKey);
        QVERIFY(withoutKey->Passwort.isEmpty());
        QVERIFY(!warning.isEmpty());
    }

    // 0 and 65536 are refused and the range limits 25, 587 and 65535 are stored, so the accepted
    // range runs from 1 to 65535.
    void portRange_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("saved");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("25") << 25 << true;
        QTest::newRow("587") << 587 << true;
        QTest::newRow("65535") << 65535 << true;
        QTest::newRow("65536") << 65536 << false;
    }

    void portRange()
    {
        QFETCH(int, port);
        QFETCH(bool, saved);
        EmailOptions options;
        options.Server = QStringLiteral("smtp.example.de");
        options.Port = port;
        QString error;
        QCOMPARE(saveEmailOptions(m_home->db(), options, &error), saved);
        // The error text is set exactly when saving fails.
        QCOMPARE(error.isEmpty(), saved);
    }

    void commandLineTestMessage()
    {
        // The command line speaks the data folder's language; the test reads its German texts.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
        // With no mail server stored, the command exits with 1 and stderr holds the message text
        // 43 in the data folder's language, which the test set to DE above.
        const CliRun without
            = runCli({QStringLiteral("mail"), QStringLiteral("test"), QStringLiteral("--to"), QStringLiteral("a@x.de")},
                     m_home->root());
        QCOMPARE(without.exitCode, 1);
        QVERIFY(without.err.contains(MessageText(43)));

        SmtpTestServer server;
        QVERIFY(server.start({}));
        QString error;
        // Stores the test server as the data folder's plain SMTP server with this sender address.
        QVERIFY2(server.storeAsMailServer(m_home->db(), QStringLiteral("kasse@verein.de"), &error), qPrintable(error));
        const CliRun run
            = runCli({QStringLiteral("mail"), QStringLiteral("test"), QStringLiteral("--to"), QStringLiteral("a@x.de")},
                     m_home->root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // On success the command prints the server's reply, which starts with the 250 queued line.
        QVERIFY2(run.out.startsWith(QStringLiteral("250 2.0.0 Ok: queued")), qPrintable(run.out));
        QCOMPARE(server.messages().size(), 1);
    }

    // With no maker settings, the support message and the backup send both fail with an error
    // before any delivery is tried.
    void makerMailboxesMustBeConfigured()
    {
        SupportMessage support;
        support.Ansprechperson = QStringLiteral("Jörg");
        support.Emailadresse = QStringLiteral("joerg@verein.de");
        support.Betreff = QStringLiteral("Frage");
        support.Nachricht = QStringLiteral("Wie geht das?\n");
        support.version = QStringLiteral("V4.0.0");
        MailOutcome outcome = sendSupportMessage(support);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(outcome.deliveries.isEmpty());
        outcome = sendBackupToMaker(m_home->path(QStringLiteral("DB/Daten.db")), QStringLiteral("Zahlorix"),
                                    QStringLiteral("kasse"), QStringLiteral("pc"));
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(outcome.deliveries.isEmpty());

        SmtpTestServer server;
        // The maker server requires a login but no TLS; the settings below point the maker sends
        // at it.
        QVERIFY(server.start({false, QStringLiteral("support@korvelt.de"), QStringLiteral("geheim"), {}}));
        Settings::save(QStringLiteral("MakerMailServer"), QStringLiteral("127.0.0.1"));
        Settings::save(QStringLiteral("MakerMailPort"), QString::number(server.port()));
        Settings::save(QStringLiteral("MakerMailAccount"), QStringLiteral("support@korvelt.de"));
        Settings::save(QStringLiteral("MakerMailPassword"), QStringLiteral("geheim"));
        Settings::save(QStringLiteral("MakerSupportMailbox"), QStringLiteral("hilfe@korvelt.de"));

        // A CRLF in the reply address is refused before sending, so the server stores nothing.
        support.Emailadresse = QStringLiteral("joerg@verein.de\r\nBcc: x@y.de");
        outcome = sendSupportMessage(support);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(server.messages().isEmpty());

        support.Emailadresse = QStringLiteral("joerg@verein.de");
        outcome = sendSupportMessage(support);
        QVERIFY2(outcome.allSent(), qPrintable(outcome.failureReport()));
        QCOMPARE(server.messages().size(), 1);
        const QJsonObject m = server.messages().first();
        // The message goes to the configured support mailbox, with the user's address as Reply-To.
        QCOMPARE(m.value(QStringLiteral("rcpt_tos")).toArray().first().toString(), QStringLiteral("hilfe@korvelt.de"));
        QCOMPARE(header(m, QStringLiteral("Reply-To")), QStringLiteral("joerg@verein.de"));
        const QString body
            = m.value(QStringLiteral("body")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The body is the user's text, a blank line, then the collected information, which ends
        // with the version and e-mail lines and a blank line.
        QVERIFY2(body.startsWith(QStringLiteral("Wie geht das?\n\nFolgende Informationen wurden gesammelt: \n")),
                 qPrintable(body));
        QVERIFY(body.endsWith(QStringLiteral("Version   : V4.0.0\nE-Mail    : joerg@verein.de\n\n")));
    }

    void scramblingKeepsEveryCharacter()
    {
        const QString key = Settings::read(QStringLiteral("MailKey"));
        // The stored mail key is exactly 30 characters long.
        QCOMPARE(key.size(), 30);
        for (const QString &text : {QStringLiteral("Äöüß€ – 😀 Zx7"), key, QString()}) {
            const QString scrambled = scrambleMailText(text, key);
            // Scrambling twice with the same key gives back the original text. This holds for
            // non-BMP characters, for the key itself and for the empty string.
            QCOMPARE(scrambleMailText(scrambled, key), text);
            // The scrambled text survives a UTF-8 round trip, so it can be stored as text without
            // loss.
            QCOMPARE(QString::fromUtf8(scrambled.toUtf8()), scrambled);
        }
    }
};

QTEST_GUILESS_MAIN(TestMailSender)
#include "tst_mailsender.moc"
