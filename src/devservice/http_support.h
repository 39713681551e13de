#pragma once
// Small pieces shared by the stand-in's request handlers: the answer type, the error raised to
// answer with a status and message, JSON body parsing and a blocking fetch for upstream providers.

#include "crypto.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <QtConcurrent/QtConcurrentRun>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QHttpServerRequest;
class QNetworkAccessManager;
class QNetworkRequest;
struct DevServiceConfig;

namespace devservice {

struct Reply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

Reply jsonReply(const Json &json, int status = 200);
Reply messageReply(int status, const QString &message);
Reply emptyReply(int status);

// Raised inside a handler to answer with `status` and {"message": message}.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const QString &message)
        : std::runtime_error(message.toStdString()), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

// The body as JSON; HttpError 400 for a body that is not JSON.
Json parseJsonBody(const QHttpServerRequest &request);
// Text member of an object; HttpError 400 when missing or not a string.
QString requireString(const Json &object, const char *key);

// The request's query, read with the form rules ("+" is a blank).
QUrlQuery formQuery(const QHttpServerRequest &request);

// Query helpers raising HttpError 400 for present but unreadable values.
std::optional<double> queryDouble(const QUrlQuery &query, const QString &key);
std::optional<int> queryInt(const QUrlQuery &query, const QString &key);
std::optional<QString> queryText(const QUrlQuery &query, const QString &key);

QString bearerToken(const QHttpServerRequest &request);

struct FetchResult {
    bool answered = false; // false: network failure or time-out
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QString error;
};
// Time limit of every upstream request. Handlers wait for upstream answers, and the app gives up
// on the service after 15 seconds; an answer must be on its way well before that, because
// answering a client that has gone is not safe with this HTTP server.
constexpr int kUpstreamTimeoutMs = 8000;

// Runs a GET to completion inside a local event loop. Handlers answer synchronously, so upstream
// providers are asked this way.
FetchResult fetchBlocking(QNetworkAccessManager *network, const QNetworkRequest &request, int timeoutMs);

// Runs `work` on the thread pool and waits for it in a local event loop, so that the service
// answers other connections meanwhile (a password hash takes tens of milliseconds). `work` must
// not touch the database. Rethrows what `work` throws.
template <typename Work>
auto runOffThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    QFuture<Result> future = QtConcurrent::run(std::move(work));
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<Result> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.result();
}

// What the handlers share.
struct ServiceContext {
    ServiceContext(const DevServiceConfig &config, const QString &databasePath);

    const DevServiceConfig &config;
    SQLite::Database db;
    QByteArray tokenSecret;
    std::unique_ptr<RsaKey> oidcKey;
    QString oidcKeyId;
    QNetworkAccessManager *network = nullptr;
    std::function<QString()> baseUrl;
    QString dataDir;
};

int64_t nowSeconds();

} // namespace devservice
