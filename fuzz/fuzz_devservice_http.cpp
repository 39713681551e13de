// Sends requests built from arbitrary bytes to an in-process stand-in service over a real
// connection, through every route: accounts (with bearer tokens and Google ID tokens signed with the
// service's own keys, so that the checks behind the signatures are reached), the development
// OpenID provider, weather, venues, tiles and the pages. The service must answer every request
// (or close the connection) without crashing, and never with 500: a malformed request is the
// client's fault and gets a 4xx answer.
//
// Input: byte 0 picks the route and what is added, the first line is appended to the path (query
// and all), the rest is the body (or the claims that are signed into a token).
//   build-fuzz/bin/fuzz/fuzz_devservice_http -max_len=2048 fuzz/corpus/devservice_http
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "crypto.h"
#include "dev_service.h"
#include "utils/log.h"

using devservice::Json;

namespace {

struct Route {
    const char *method;
    const char *path;
};

constexpr Route kRoutes[] = {
    {"GET", "/"},
    {"GET", "/privacy"},
    {"GET", "/api/weather?"},
    {"GET", "/api/venues?"},
    {"GET", "/api/venues/nearby?"},
    {"GET", "/api/venues/popular?"},
    {"GET", "/api/venues/"},
    {"POST", "/api/venues/check-updates"},
    {"GET", "/api/tiles/"},
    {"POST", "/api/auth/register"},
    {"POST", "/api/auth/login"},
    {"POST", "/api/auth/google"},
    {"POST", "/api/auth/forgot-password"},
    {"POST", "/api/auth/reset-password"},
    {"GET", "/reset-password?"},
    {"DELETE", "/api/users/me"},
    {"POST", "/api/auth/sign-out-everywhere"},
    {"GET", "/oidc/authorize?"},
    {"POST", "/oidc/token"},
    {"GET", "/oidc/jwks"},
    {"GET", "/.well-known/openid-configuration"},
    {"PUT", "/api/auth/login"},
    {"GET", "/nowhere/"},
};
constexpr int kRouteCount = int(sizeof(kRoutes) / sizeof(kRoutes[0]));

struct Harness {
    QTemporaryDir dir;
    std::unique_ptr<DevService> service;
    quint16 port = 0;
    QByteArray secret;
    std::unique_ptr<devservice::RsaKey> oidcKey;
    QString keyId;
};

Harness *harness = nullptr;

// Bytes that would end the request line are written percent-encoded; the rest as they are.
QByteArray pathPart(const QByteArray &raw)
{
    QByteArray out;
    for (const char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// Sends one request and waits for its whole answer (or the close); gives the status, 0 if none.
int exchange(const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, harness->port);
    QByteArray answer;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = answer.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qint64 length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (answer.size() - headEnd - 4 >= length)
            loop.quit();
    });
    limit.start(20000);
    loop.exec();
    socket.abort();
    if (!answer.startsWith("HTTP/1.1 "))
        return 0;
    return answer.mid(9, 3).toInt();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    harness = new Harness;
    DevServiceConfig config;
    config.port = 0;
    config.dataDir = harness->dir.path();
    harness->service = std::make_unique<DevService>(config);
    harness->port = harness->service->start();
    if (harness->port == 0) {
        std::fprintf(stderr, "the stand-in did not start\n");
        std::abort();
    }
    QFile secret(harness->dir.filePath(QStringLiteral("token_secret.bin")));
    if (!secret.open(QIODevice::ReadOnly))
        std::abort();
    harness->secret = secret.readAll();
    harness->oidcKey = std::make_unique<devservice::RsaKey>(
        devservice::RsaKey::loadOrCreate(harness->dir.filePath(QStringLiteral("oidc_signing_key.pem"))));
    harness->keyId = harness->oidcKey->keyId();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int pick = data[0];
    const Route &route = kRoutes[pick % kRouteCount];
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype newline = rest.indexOf('\n');
    const QByteArray suffix = newline < 0 ? rest : rest.left(newline);
    QByteArray body = newline < 0 ? QByteArray() : rest.mid(newline + 1);

    QByteArray headers = "Host: 127.0.0.1\r\nContent-Type: application/json\r\n";
    const int extra = (pick / kRouteCount) % 4; // what the body becomes
    const Json claims = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (extra == 1 && claims.is_object()) {
        // The body's object as the claims of an access token signed with the service's secret.
        headers += "Authorization: Bearer " + devservice::signJwtHs256(claims, harness->secret) + "\r\n";
        body.clear();
    } else if (extra == 2 && claims.is_object()) {
        // The body's object as the claims of an ID token signed with the development provider's key.
        const QByteArray token = devservice::signJwtRs256(claims, *harness->oidcKey, harness->keyId);
        body = QByteArray::fromStdString(Json{{"idToken", token.toStdString()}}.dump());
    } else if (extra == 3) {
        // The first line as the bearer token itself.
        headers += "Authorization: Bearer " + pathPart(suffix) + "\r\n";
    }
    const QByteArray request = QByteArray(route.method) + ' ' + route.path + pathPart(suffix) + " HTTP/1.1\r\n" +
                               headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const int status = exchange(request);
    if (status == 500) {
        std::fprintf(stderr, "500 for: %s\n", request.constData());
        std::abort();
    }
    return 0;
}
