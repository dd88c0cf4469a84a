#pragma once

#include "comm/emailoption.h"
#include "support/testconfig.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// A real SMTP server (Debian's python3-aiosmtpd) on 127.0.0.1 for one test: started by
// start(), stopped by the destructor. Every accepted message is read back with messages().
class SmtpTestServer
{
public:
    struct Options
    {
        bool startTls = false; // with a self-signed certificate; STARTTLS required
        QString user; // when set, a login with this user and password is required
        QString password;
        QStringList refuse; // recipients the server refuses
    };

    ~SmtpTestServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    // A certificate for 127.0.0.1 and localhost, made by openssl in the server's folder;
    // clients trust it through its path.
    QString certificate() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    int port() const { return m_port; }

    // Makes this server the data folder's mail server, plain SMTP, with `sender` as the sender.
    bool storeAsMailServer(Database &db, const QString &sender, QString *error) const
    {
        EmailOptions options;
        options.Server = QStringLiteral("127.0.0.1");
        options.Port = m_port;
        options.EmailAbsender = sender;
        return saveEmailOptions(db, options, error);
    }

    bool start(const Options &options)
    {
        if (!m_dir.isValid() || !QDir().mkpath(m_dir.filePath(QStringLiteral("out"))))
            return false;
        QTcpServer probe; // a free port, handed to the server
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = probe.serverPort();
        probe.close();

        QStringList args {QStringLiteral(ZAHLORIX_TEST_DATA_DIR "/../comm/smtpserver.py"), QStringLiteral("--port"),
                          QString::number(m_port), QStringLiteral("--out"), m_dir.filePath(QStringLiteral("out"))};
        if (options.startTls) {
            if (!makeCertificate())
                return false;
            args << QStringLiteral("--cert") << certificate() << QStringLiteral("--key")
                 << m_dir.filePath(QStringLiteral("key.pem"));
        }
        if (!options.user.isEmpty())
            args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
        if (!options.refuse.isEmpty())
            args << QStringLiteral("--refuse") << options.refuse.join(QLatin1Char(','));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(200);
        return m_process.readLine().trimmed() == "ready";
    }

    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> list;
        const QDir out(m_dir.filePath(QStringLiteral("out")));
        for (const QString &name : out.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(out.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                list << QJsonDocument::fromJson(file.readAll()).object();
        }
        return list;
    }

private:
    bool makeCertificate()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificate(),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
