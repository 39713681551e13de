/*
 * Builds requests against one base URL, runs them through a borrowed QNetworkAccessManager and
 * hands back a plain response value. The constructor trims and checks the base URL; the public
 * request methods then differ only in verb, headers and body before they pass control to send().
 * send() applies the time limits, waits for the reply and sorts the outcome into answered, network
 * failure or time-out. An HTTP error status such as 404 is still an answer, with its status and
 * body kept.
 */
#include "services/service_client.h"

#include <QBuffer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <lunkerlog/build_settings.h>

#include <memory>

bool isAllowedServiceUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString defaultServiceBaseUrl()
{
    return QString::fromUtf8(lunkerlog::build::kServiceBaseUrl);
}

ServiceClient::ServiceClient(QNetworkAccessManager *network, QString baseUrl)
    : m_network(network), m_baseUrl(std::move(baseUrl))
{
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
    if (!isAllowedServiceUrl(QUrl(m_baseUrl)))
        throw InsecureServiceUrl("Refusing service URL that is not https or loopback http: " +
                                 m_baseUrl.toStdString());
}

QUrl ServiceClient::url(const QString &path, const QUrlQuery &query) const
{
    QUrl u(m_baseUrl + path);
    // setQuery() replaces the whole query, so an empty one is not applied; a query written into
    // `path` then survives.
    if (!query.isEmpty())
        u.setQuery(query);
    return u;
}

QCoro::Task<ServiceResponse> ServiceClient::get(QString path, QUrlQuery query, HeaderList headers,
                                                Duration timeout) const
{
    co_return co_await send("GET", url(path, query), std::move(headers), {}, timeout);
}

QCoro::Task<ServiceResponse> ServiceClient::postJson(QString path, QByteArray jsonBody, HeaderList headers,
                                                     Duration timeout) const
{
    // A Content-Type given by the caller, in any letter case, is kept. The JSON type is added only
    // when there is none, because a later header would replace the caller's in send().
    bool hasType = false;
    for (const auto &h : headers)
        hasType = hasType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    if (!hasType)
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    co_return co_await send("POST", url(path), std::move(headers), std::move(jsonBody), timeout);
}

QCoro::Task<ServiceResponse> ServiceClient::postForm(QString path, QUrlQuery form, HeaderList headers,
                                                     Duration timeout) const
{
    // Appended last on purpose: setRawHeader() replaces an earlier header of the same name, so the
    // form type wins over a JSON type that came with the caller's headers.
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    co_return co_await send("POST", url(path), std::move(headers), form.toString(QUrl::FullyEncoded).toUtf8(),
                            timeout);
}

QCoro::Task<ServiceResponse> ServiceClient::deleteResource(QString path, HeaderList headers, Duration timeout) const
{
    co_return co_await send("DELETE", url(path), std::move(headers), {}, timeout);
}

// Members are used only before the first suspension; after it the code works on the reply and on
// parameters held in the coroutine frame.
QCoro::Task<ServiceResponse> ServiceClient::send(QByteArray verb, QUrl url, HeaderList headers, QByteArray body,
                                                 Duration timeout) const
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // Two limits: the transfer time-out ends a request whose connection falls silent, the deadline
    // ends one that is still trickling bytes when its whole time is up.
    if (timeout > Duration::zero())
        request.setTransferTimeout(int(timeout.count()));

    QNetworkReply *reply = nullptr;
    // Only the last branch transmits `body`; GET and DELETE ignore it.
    if (verb == "GET")
        reply = m_network->get(request);
    else if (verb == "DELETE")
        reply = m_network->deleteResource(request);
    else
        reply = m_network->sendCustomRequest(request, verb, body);

    // Shared with the timer, which lives as long as the reply (a child of it).
    const auto deadlinePassedFlag = std::make_shared<bool>(false);
    if (timeout > Duration::zero()) {
        // As a child of the reply, the timer is deleted with it and cannot fire on a dead reply.
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, deadlinePassedFlag] {
            if (reply->isFinished())
                return;
            *deadlinePassedFlag = true;
            // The flag has to be set first: abort() makes the reply finish, which can resume the
            // waiting coroutine and let it read the flag at once.
            reply->abort();
        });
        deadline->start(timeout);
    }

    co_await reply;
    const bool deadlinePassed = *deadlinePassedFlag;
    // Deletion is deferred because this code may be running inside the reply's own finished()
    // signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) { r->deleteLater(); });

    ServiceResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    if (reply->isOpen())
        response.body = reply->readAll();
    // Errors below 100 are transport failures (refused, closed, timed out, aborted); they count even
    // when a status line already arrived, since the body is then cut short. Higher codes only name
    // the HTTP status, which is the caller's to judge.
    const QNetworkReply::NetworkError error = reply->error();
    // For example, a 404 comes with error 203 and stays an answer, while a connection closed in
    // mid-body gives error 2 and does not.
    const bool transportFailure = error != QNetworkReply::NoError && int(error) < 100;
    if (deadlinePassed || transportFailure || response.status == 0) {
        // Qt reports an expired transfer time-out as a cancelled operation, so that code counts as
        // a time-out even when the deadline timer did not fire.
        const bool timedOut = deadlinePassed || error == QNetworkReply::OperationCanceledError ||
                              error == QNetworkReply::TimeoutError;
        response.failure = timedOut ? ServiceResponse::Failure::Timeout : ServiceResponse::Failure::Network;
        response.errorText = deadlinePassed ? QStringLiteral("No complete answer within ") +
                                                  QString::number(timeout.count()) + QStringLiteral(" ms")
                                            : reply->errorString();
        // Partial data must not pass for an answer: a 200 whose body is cut off by the deadline
        // ends as Timeout with status 0 and no body.
        response.status = 0;
        response.body.clear();
    }
    co_return response;
}
