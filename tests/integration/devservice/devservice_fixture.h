/*
 * Starts a DevService for a test and sends it HTTP requests that return only when the reply is
 * complete. Service owns the running service, its temporary data folder and the network manager;
 * its request methods build the full address and hand over to send(), which waits in a local event
 * loop and copies the reply into an Answer. Tests then read status, body and headers from that
 * plain value, with no reply object to look after. Requests that must overlap cannot go through
 * send(); they use network() directly.
 */
#pragma once
// A stand-in service running in the test process on a free port, with a plain blocking client.

#include "dev_service.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace devtest {

using Json = nlohmann::ordered_json;

struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;

    // With exceptions switched off, a body that is not JSON gives a discarded value instead of
    // throwing.
    Json json() const { return Json::parse(body.constBegin(), body.constEnd(), nullptr, false); }
    QByteArray header(const QByteArray &name) const
    {
        // Header names are compared without regard to case, as HTTP requires. The first match
        // wins, and a missing header gives an empty array.
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

inline Answer send(QNetworkAccessManager &network, const QByteArray &verb, const QUrl &url,
                   const QByteArray &body = {}, QList<QPair<QByteArray, QByteArray>> headers = {})
{
    QNetworkRequest request(url);
    request.setTransferTimeout(20000);
    // Redirects are not followed, so a test sees the redirect's own status and headers.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
    // A null body means a request without one, except for POST, which takes the overload with a
    // byte array even when there is nothing to send.
    QNetworkReply *reply = body.isNull() && verb != "POST"
        ? network.sendCustomRequest(request, verb)
        : network.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would be past and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    // Stays 0 when no HTTP response came, for example after the timeout, because the attribute is
    // then unset.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    for (const auto &pair : reply->rawHeaderPairs())
        answer.headers.append(pair);
    reply->deleteLater();
    return answer;
}

class Service {
public:
    explicit Service(DevServiceConfig config = {}, const QString &dataDir = {})
    {
        // Port 0 lets the system choose a free port, so a port set in the caller's config is
        // overwritten; start() returns the real one. The data folder is overwritten too, by
        // dataDir or else by the temporary folder.
        config.port = 0;
        config.dataDir = dataDir.isEmpty() ? m_dir.path() : dataDir;
        m_service = std::make_unique<DevService>(config);
        m_port = m_service->start();
    }

    quint16 port() const { return m_port; }
    QString base() const { return m_service->baseUrl(); }
    QString dataDir() const { return m_service->dataDir(); }
    QUrl url(const QString &pathAndQuery) const { return QUrl(base() + pathAndQuery); }

    Answer get(const QString &path, QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        return send(m_network, "GET", url(path), QByteArray(), headers);
    }
    Answer postJson(const QString &path, const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        // Added after the caller's headers, so it replaces a Content-Type given there.
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        return send(m_network, "POST", url(path), body, headers);
    }
    Answer postJson(const QString &path, const Json &body)
    {
        return postJson(path, QByteArray::fromStdString(body.dump()));
    }
    Answer postForm(const QString &path, const QByteArray &form)
    {
        return send(m_network, "POST", url(path), form, {{"Content-Type", "application/x-www-form-urlencoded"}});
    }
    Answer del(const QString &path, QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        return send(m_network, "DELETE", url(path), QByteArray(), headers);
    }

    QNetworkAccessManager &network() { return m_network; }

private:
    // Declared before m_service so that it is destroyed after it: the service is gone before its
    // folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<DevService> m_service;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

inline QList<QPair<QByteArray, QByteArray>> bearer(const std::string &token)
{
    return {{"Authorization", "Bearer " + QByteArray::fromStdString(token)}};
}

} // namespace devtest
