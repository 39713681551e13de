/*
 * Checks that ServiceClient accepts only permitted base URLs, sends requests as asked and sorts
 * each outcome into an answer, a time-out or a network failure. Ordinary exchanges go to a
 * recording server on loopback, which keeps the request for comparison. Failures use raw TCP
 * servers that stay silent, send slowly, close early or no longer listen. Each test waits for the
 * client's coroutine with blockingWait, which lets local server and client take turns on one
 * thread. A failed request comes back as a value with status 0, not as an exception.
 */
#include <QtTest>

#include "recording_http_server.h"
#include "services/service_client.h"
#include "utils/coro.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

using namespace std::chrono_literals;
using testsupport::CannedReply;
using testsupport::RecordingHttpServer;

class TestServiceClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transportRule_data();
    void transportRule();
    void trailingSlashesDropped();
    void pathAndQueryInOrder();
    void jsonBodyAndHeaders();
    void formAndDelete();
    void statusAndBodyPassedThrough_data();
    void statusAndBodyPassedThrough();
    void silentServerTimesOut();
    void tricklingServerHitsDeadline();
    void bodyCutShortIsNetworkFailure();
    void refusedConnectionIsNetworkFailure();

private:
    QNetworkAccessManager m_network;
};

// https is allowed for any host, and plain http just for the loopback addresses and localhost. The
// host must match as a whole: "localhost.evil.example" begins like an allowed name but is another
// host, so it is refused.
void TestServiceClient::transportRule_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://api.lunkerlog.example" << true;
    QTest::newRow("https with port") << "https://api.lunkerlog.example:8443" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8787" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8787" << true;
    QTest::newRow("http localhost") << "http://localhost:8787" << true;
    QTest::newRow("http remote host") << "http://api.lunkerlog.example" << false;
    QTest::newRow("http lan address") << "http://192.168.1.10:8787" << false;
    QTest::newRow("http localhost lookalike") << "http://localhost.evil.example" << false;
    QTest::newRow("http loopback lookalike") << "http://127.0.0.1.evil.example" << false;
    QTest::newRow("ftp") << "ftp://api.lunkerlog.example" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no scheme") << "api.lunkerlog.example" << false;
    QTest::newRow("empty") << "" << false;
}

void TestServiceClient::transportRule()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedServiceUrl(QUrl(url)), allowed);
    // The constructor applies the same rule as the free function, so a client with a refused URL
    // cannot be created. An accepted URL is kept as given.
    if (allowed)
        QCOMPARE(ServiceClient(&m_network, url).baseUrl(), url);
    else
        QVERIFY_THROWS_EXCEPTION(InsecureServiceUrl, ServiceClient(&m_network, url));
}

void TestServiceClient::trailingSlashesDropped()
{
    // Paths start with a slash. If the two trailing ones stayed, the joined URL would have three
    // in a row before "api".
    ServiceClient client(&m_network, "https://api.lunkerlog.example//");
    QCOMPARE(client.baseUrl(), QStringLiteral("https://api.lunkerlog.example"));
    QCOMPARE(client.url("/api/venues").toString(), QStringLiteral("https://api.lunkerlog.example/api/venues"));
}

void TestServiceClient::pathAndQueryInOrder()
{
    RecordingHttpServer server;
    QVERIFY(server.start());
    server.reply({200, "{}"});
    ServiceClient client(&m_network, server.baseUrl());

    QUrlQuery query;
    query.addQueryItem("lng", "-9.05");
    query.addQueryItem("lat", "53.27");
    query.addQueryItem("date", "2025-06-14");
    // The items keep the order in which they were added. Sorting by name would put date first and
    // lng last.
    QCOMPARE(client.url("/api/weather", query).toString(),
             server.baseUrl() + "/api/weather?lng=-9.05&lat=53.27&date=2025-06-14");

    const ServiceResponse response = blockingWait(client.get("/api/weather", query, {}, 5s));
    QVERIFY(response.answered());
    QCOMPARE(server.requests().size(), 1);
    const auto &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/api/weather"));
    QCOMPARE(request.query.toString(), QStringLiteral("lng=-9.05&lat=53.27&date=2025-06-14"));
}

void TestServiceClient::jsonBodyAndHeaders()
{
    RecordingHttpServer server;
    QVERIFY(server.start());
    server.reply({201, R"({"ok":true})"});
    ServiceClient client(&m_network, server.baseUrl());

    const HeaderList headers{{"Authorization", "Bearer abc"}};
    const ServiceResponse response =
        blockingWait(client.postJson("/api/auth/login", R"({"email":"a@b.ie"})", headers, 5s));
    // 201 passes through as it is; which statuses mean success is left to the caller.
    QCOMPARE(response.status, 201);
    const auto &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer abc"));
    QCOMPARE(request.body, QByteArray(R"({"email":"a@b.ie"})"));

    // A caller's own content type is not doubled.
    server.clear();
    // Written in lower case on purpose: header names ignore case, so the client must see this as
    // the same header and not add its own.
    blockingWait(client.postJson("/x", "{}", {{"content-type", "application/json"}}, 5s));
    int typeHeaders = 0;
    // Counts the headers as received, because a lookup by name would not show a duplicate.
    for (const auto &h : server.requests().first().headers)
        typeHeaders += h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    QCOMPARE(typeHeaders, 1);
}

void TestServiceClient::formAndDelete()
{
    RecordingHttpServer server;
    QVERIFY(server.start());
    // This one canned reply serves both requests below.
    server.reply({204, {}});
    ServiceClient client(&m_network, server.baseUrl());

    QUrlQuery form;
    form.addQueryItem("grant_type", "authorization_code");
    form.addQueryItem("code", "a b");
    blockingWait(client.postForm("/oidc/token", form, {}, 5s));
    QCOMPARE(server.requests().at(0).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // QUrlQuery does not read '+' as a space, so this check fails if the client sends "a+b";
    // "a%20b" decodes to the expected text.
    QCOMPARE(QUrlQuery(QString::fromUtf8(server.requests().at(0).body)).queryItemValue("code", QUrl::FullyDecoded),
             QStringLiteral("a b"));

    const ServiceResponse response =
        blockingWait(client.deleteResource("/api/users/me", {{"Authorization", "Bearer t"}}, ServiceClient::kNoLimit));
    QCOMPARE(response.status, 204);
    QCOMPARE(server.requests().at(1).method, QByteArray("DELETE"));
    QCOMPARE(server.requests().at(1).path, QStringLiteral("/api/users/me"));
}

// Error statuses, an empty body and plain text must reach the caller unchanged, because the layer
// above builds its messages from them.
void TestServiceClient::statusAndBodyPassedThrough_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ok") << 200 << QByteArray(R"({"token":"x"})");
    QTest::newRow("unauthorised") << 401 << QByteArray(R"({"message":"Invalid credentials"})");
    QTest::newRow("not found, empty") << 404 << QByteArray();
    QTest::newRow("server error, text") << 500 << QByteArray("boom");
}

void TestServiceClient::statusAndBodyPassedThrough()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    RecordingHttpServer server;
    QVERIFY(server.start());
    server.reply({status, body});
    ServiceClient client(&m_network, server.baseUrl());
    const ServiceResponse response = blockingWait(client.get("/api/venues", {}, {}, 5s));
    QVERIFY(response.answered()); // an error status is still an answer
    QCOMPARE(response.status, status);
    QCOMPARE(response.body, body);
}

void TestServiceClient::silentServerTimesOut()
{
    // Accepts the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    // The sockets are children of the server, so the list just keeps pointers and deletes nothing.
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held.append(s);
    });
    ServiceClient client(&m_network, QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));

    QElapsedTimer timer;
    timer.start();
    const ServiceResponse response = blockingWait(client.postJson("/api/auth/login", "{}", {}, 200ms));
    // With no answer there is no HTTP status, so 0 marks its absence and errorText carries the
    // reason.
    QCOMPARE(response.failure, ServiceResponse::Failure::Timeout);
    QCOMPARE(response.status, 0);
    QVERIFY(!response.errorText.isEmpty());
    // Far above the 200 ms limit to allow for a slow machine, yet low enough to show that the
    // limit took effect.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!held.isEmpty()); // the request did reach the server
}

namespace {
// Answers every connection with a status line and headers promising `length` bytes, then calls
// `feed` with the socket.
class RawHttpServer : public QTcpServer {
public:
    explicit RawHttpServer(int length, std::function<void(QTcpSocket *)> feed) : m_length(length), m_feed(std::move(feed))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is the context object, so the handler goes away with it and cannot
                // run on a deleted socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // One request may arrive in several pieces, each raising readyRead. The
                    // property ensures a single status line and a single call of m_feed per
                    // connection.
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(m_length) + "\r\n\r\n");
                    m_feed(socket);
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(serverPort()); }

private:
    // The promised length, which m_feed need not meet: sending less is how a test gets an
    // unfinished body.
    int m_length;
    std::function<void(QTcpSocket *)> m_feed;
};
} // namespace

void TestServiceClient::tricklingServerHitsDeadline()
{
    // One byte every 100 ms keeps the connection busy, so only an overall deadline ends the request.
    RawHttpServer server(30, [](QTcpSocket *socket) {
        // A child of the socket, so the ticking ends when the connection is deleted.
        auto *tick = new QTimer(socket);
        connect(tick, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        tick->start(100);
    });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    ServiceClient client(&m_network, server.baseUrl());

    QElapsedTimer timer;
    timer.start();
    // The 30 promised bytes need about 3 s at one per 100 ms, so the 400 ms limit falls in the
    // middle of the body. The bound of 2000 ms below lies under those 3 s, so waiting for the full
    // body would fail the test.
    const ServiceResponse response = blockingWait(client.get("/api/weather", {}, {}, 400ms));
    QCOMPARE(response.failure, ServiceResponse::Failure::Timeout);
    QCOMPARE(response.status, 0);
    // The few bytes that did arrive are dropped, so a caller cannot mistake part of a body for an
    // answer.
    QVERIFY(response.body.isEmpty());
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void TestServiceClient::bodyCutShortIsNetworkFailure()
{
    // The status line arrived but the connection closed before the promised body: no answer.
    RawHttpServer server(100, [](QTcpSocket *socket) {
        // These are 12 of the 100 promised bytes. flush() pushes them out before the connection
        // closes.
        socket->write(R"({"content":[)");
        socket->flush();
        socket->disconnectFromHost();
    });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    ServiceClient client(&m_network, server.baseUrl());
    const ServiceResponse response = blockingWait(client.get("/api/venues", {}, {}, 5s));
    QCOMPARE(response.failure, ServiceResponse::Failure::Network);
    // The server did send 200, but the status is reset to 0 so that a cut-off body does not look
    // like success.
    QCOMPARE(response.status, 0);
}

void TestServiceClient::refusedConnectionIsNetworkFailure()
{
    QTcpServer probe;
    // Listening for a moment is a way to get a port number that is very likely free, so that the
    // later connection is refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there now
    ServiceClient client(&m_network, QStringLiteral("http://127.0.0.1:%1").arg(port));
    const ServiceResponse response = blockingWait(client.get("/api/weather", {}, {}, 5s));
    QCOMPARE(response.failure, ServiceResponse::Failure::Network);
    QCOMPARE(response.status, 0);
}

QTEST_GUILESS_MAIN(TestServiceClient)
#include "test_service_client.moc"
