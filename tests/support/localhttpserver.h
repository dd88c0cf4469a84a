/*
 * Serves canned HTTP responses on a loopback port that the system picks. Bytes are gathered per
 * socket until the header block ends. Then the current status and body go out with Connection:
 * close, and the socket is closed. listen() must succeed before url() names a usable port, and
 * requests counts the answered requests.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A one-file HTTP server on 127.0.0.1 for tests: every request gets the configured status and
// body. Runs on the test's event loop.
class LocalHttpServer : public QObject
{
public:
    QByteArray body;
    int status = 200;
    int requests = 0;

    LocalHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one newConnection signal can stand for
            // several; each socket deletes itself once disconnected.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url(const QString &path = QStringLiteral("/BLZ_EU.csv")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        // A request split over several reads is joined here first, and it counts as complete at
        // the first blank line; a request body is not waited for.
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        m_requests.remove(socket);
        // Any status other than 200 is sent with the reason phrase Not Found.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found")
                      + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
};
