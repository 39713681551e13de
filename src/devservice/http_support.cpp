/*
 * Turns requests into typed values and handler results into replies, and runs upstream fetches to
 * completion. The body and query readers throw HttpError 400 on unreadable input, so a handler can
 * read its fields in sequence and leave the answer to whoever catches the exception. Query values
 * pass from formQuery through queryText, on which queryDouble and queryInt build; an absent
 * parameter gives nullopt instead of an error.
 */
#include "http_support.h"

#include "dev_service.h"

#include <QDateTime>
#include <QEventLoop>
#include <QHttpServerRequest>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>

#include <SQLiteCpp/Database.h>

namespace devservice {

ServiceContext::ServiceContext(const DevServiceConfig &cfg, const QString &databasePath)
    : config(cfg), db(databasePath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
{
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=NORMAL");
    // SQLite keeps foreign key checks per connection, so this must run each time the database is
    // opened.
    db.exec("PRAGMA foreign_keys=ON");
}

Reply jsonReply(const Json &json, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(json.dump());
    return reply;
}

Reply messageReply(int status, const QString &message)
{
    return jsonReply(Json{{"message", message.toStdString()}}, status);
}

Reply emptyReply(int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

Json parseJsonBody(const QHttpServerRequest &request)
{
    const QByteArray body = request.body();
    // The last argument turns parser exceptions off; bad text, an empty body included, yields a
    // discarded value that is tested next.
    Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (json.is_discarded())
        throw HttpError(400, QStringLiteral("Malformed JSON body"));
    return json;
}

QString requireString(const Json &object, const char *key)
{
    if (!object.is_object())
        throw HttpError(400, QStringLiteral("The body must be a JSON object"));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw HttpError(400, QStringLiteral("Missing field: %1").arg(QLatin1String(key)));
    if (!it->is_string())
        throw HttpError(400, QStringLiteral("Field %1 must be a string").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

QUrlQuery formQuery(const QHttpServerRequest &request)
{
    QString raw = request.url().query(QUrl::FullyEncoded);
    // Done while the text is still encoded, so a real plus, sent as %2B, survives: "a+b%2Bc" reads
    // as "a b+c".
    raw.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return QUrlQuery(raw);
}

std::optional<QString> queryText(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<double> queryDouble(const QUrlQuery &query, const QString &key)
{
    const auto text = queryText(query, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw HttpError(400, QStringLiteral("Parameter %1 must be a number").arg(key));
    return value;
}

std::optional<int> queryInt(const QUrlQuery &query, const QString &key)
{
    const auto text = queryText(query, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    if (!ok)
        throw HttpError(400, QStringLiteral("Parameter %1 must be an integer").arg(key));
    return value;
}

QString bearerToken(const QHttpServerRequest &request)
{
    const QByteArray header = request.value("Authorization").trimmed();
    if (!header.startsWith("Bearer ") && !header.startsWith("bearer "))
        return {};
    // Both accepted spellings are 7 characters long with their blank. A missing header or another
    // scheme has already given an empty string.
    return QString::fromLatin1(header.mid(7).trimmed());
}

FetchResult fetchBlocking(QNetworkAccessManager *network, const QNetworkRequest &request, int timeoutMs)
{
    QNetworkRequest req(request);
    req.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network->get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would then
    // wait forever.
    if (!reply->isFinished())
        loop.exec();
    FetchResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status exists once an HTTP response has arrived, so a 404 or 500 also counts as answered;
    // callers must check the status themselves.
    if (status.isValid()) {
        result.answered = true;
        result.status = status.toInt();
        result.body = reply->readAll();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    } else {
        result.error = reply->errorString();
    }
    reply->deleteLater();
    return result;
}

int64_t nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace devservice
