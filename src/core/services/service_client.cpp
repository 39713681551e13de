#include "services/service_client.h"

#include <QBuffer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    co_return co_await send("POST", url(path), std::move(headers), form.toString(QUrl::FullyEncoded).toUtf8(),
                            timeout);
}

QCoro::Task<ServiceResponse> ServiceClient::deleteResource(QString path, HeaderList headers, Duration timeout) const
{
    co_return co_await send("DELETE", url(path), std::move(headers), {}, timeout);
}

QCoro::Task<ServiceResponse> ServiceClient::send(QByteArray verb, QUrl url, HeaderList headers, QByteArray body,
                                                 Duration timeout) const
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (timeout > Duration::zero())
        request.setTransferTimeout(int(timeout.count()));

    QNetworkReply *reply = nullptr;
    if (verb == "GET")
        reply = m_network->get(request);
    else if (verb == "DELETE")
        reply = m_network->deleteResource(request);
    else
        reply = m_network->sendCustomRequest(request, verb, body);

    co_await reply;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) { r->deleteLater(); });

    ServiceResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    if (reply->isOpen())
        response.body = reply->readAll();
    if (response.status == 0) {
        response.failure = reply->error() == QNetworkReply::OperationCanceledError ||
                                   reply->error() == QNetworkReply::TimeoutError
                               ? ServiceResponse::Failure::Timeout
                               : ServiceResponse::Failure::Network;
        response.errorText = reply->errorString();
    }
    co_return response;
}
