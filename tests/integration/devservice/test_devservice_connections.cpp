// Connections to the stand-in: bodies over the limit are refused on their headers (never
// buffered), keep-alive requests that arrive in pieces are still read as sent, and idle
// connections are closed.

#include "devservice_fixture.h"

#include <QtTest>
#include <QTcpSocket>

using namespace devtest;

namespace {

// A raw client: what it sends goes out as written, in the pieces the test chooses.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() { return socket.waitForConnected(5000); }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
        QTest::qWait(20); // the service reads this piece before the next one is sent
    }
    // The status lines of the answers received so far.
    QList<int> statuses() const
    {
        QList<int> out;
        for (qsizetype at = received.indexOf("HTTP/1.1 "); at >= 0; at = received.indexOf("HTTP/1.1 ", at + 1))
            out.append(received.mid(at + 9, 3).toInt());
        return out;
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

QByteArray forgotPassword(const QByteArray &email)
{
    const QByteArray body = R"({"email":")" + email + R"("})";
    return "POST /api/auth/forgot-password HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class TestDevServiceConnections : public QObject {
    Q_OBJECT

private slots:
    void bodyOverTheLimitIsRefusedOnItsHeader()
    {
        Service service;
        RawClient client(service.port());
        QVERIFY(client.connected());
        // 512 MiB announced; only a few bytes follow. The answer must not wait for the rest.
        client.send("POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                    "Content-Length: 536870912\r\n\r\n{\"email\":\"");
        QTRY_COMPARE_WITH_TIMEOUT(client.statuses(), QList<int>{413}, 5000);
        QVERIFY(client.received.contains("Connection: close"));
        QVERIFY(client.received.contains(R"x({"message":"Request body too large (limit 1 MiB)"})x"));
        // What the client still sends is dropped, up to a bound; then the connection is cut.
        const QByteArray mebibyte(1024 * 1024, 'a');
        for (int i = 0; i < 12 && !client.closed(); ++i)
            client.send(mebibyte);
        QTRY_VERIFY_WITH_TIMEOUT(client.closed(), 10000);
        QCOMPARE(client.statuses(), QList<int>{413});
    }

    void chunkedBodyOverTheLimitIsRefused()
    {
        Service service;
        RawClient client(service.port());
        QVERIFY(client.connected());
        client.send("POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n");
        const QByteArray chunk = "40000\r\n" + QByteArray(0x40000, 'a') + "\r\n"; // 256 KiB
        for (int i = 0; i < 5 && client.statuses().isEmpty(); ++i)
            client.send(chunk);
        QTRY_COMPARE_WITH_TIMEOUT(client.statuses(), QList<int>{413}, 5000);
    }

    void requestsInPiecesOnOneConnection()
    {
        // The guard follows the framing without changing it: a request split anywhere, a chunked
        // request and a request sent with the next one all reach the service as sent.
        Service service;
        RawClient client(service.port());
        QVERIFY(client.connected());
        const QByteArray first = forgotPassword("ann@example.org");
        client.send(first.left(10));
        client.send(first.mid(10, first.indexOf("\r\n\r\n") - 8)); // ends inside the blank line
        client.send(first.mid(first.indexOf("\r\n\r\n") + 2, 5));
        client.send(first.mid(first.indexOf("\r\n\r\n") + 7));
        QTRY_COMPARE_WITH_TIMEOUT(client.statuses(), QList<int>{200}, 5000);

        client.send("POST /api/auth/forgot-password HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"ema\r\n");
        client.send("12;ext=1\r\nil\":\"b@example.org\r\n2\r\n\"}\r\n0\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(client.statuses(), (QList<int>{200, 200}), 5000);

        client.send(forgotPassword("c@example.org"));
        QTRY_COMPARE_WITH_TIMEOUT(client.statuses(), (QList<int>{200, 200, 200}), 5000);
        QVERIFY(!client.closed());
    }

    void headerBlockOverTheLimitIsRefused()
    {
        Service service;
        RawClient client(service.port());
        QVERIFY(client.connected());
        client.send("GET / HTTP/1.1\r\nX-Filler: " + QByteArray(70 * 1024, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(client.statuses(), QList<int>{431}, 5000);
    }

    void idleConnectionsAreClosed()
    {
        DevServiceConfig config;
        config.idleTimeoutSeconds = 1;
        Service service(config);

        RawClient silent(service.port()); // connects and never sends
        QVERIFY(silent.connected());
        RawClient halfway(service.port()); // stops in the middle of its headers
        QVERIFY(halfway.connected());
        halfway.send("GET / HTTP/1.1\r\nHost: 127.0");
        RawClient kept(service.port()); // keeps its connection after an answer
        QVERIFY(kept.connected());
        kept.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(kept.statuses(), QList<int>{200}, 5000);

        RawClient garbled(service.port()); // a request the server cannot parse gets no answer at all
        QVERIFY(garbled.connected());
        garbled.send("NOT HTTP AT ALL\r\n\r\n");

        QTRY_VERIFY_WITH_TIMEOUT(silent.closed() && halfway.closed() && kept.closed(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(garbled.closed(), 5000); // after twice the idle limit
        // A connection in use is not idle: requests every half second keep it open.
        RawClient busy(service.port());
        QVERIFY(busy.connected());
        for (int i = 0; i < 4; ++i) {
            busy.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QTest::qWait(500);
        }
        QCOMPARE(busy.statuses().size(), 4);
        QVERIFY(!busy.closed());
    }
};

QTEST_MAIN(TestDevServiceConnections)
#include "test_devservice_connections.moc"
