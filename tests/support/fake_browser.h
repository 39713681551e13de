#pragma once
// Plays the user's browser in sign-in tests.

#include <QList>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "services/google_sign_in.h"

namespace testsupport {

// Plays the user's browser: opens the authorise address and follows its redirect to the app's
// loopback reply handler, as a browser would.
class FakeBrowser {
public:
    bool visitPages = true;
    QList<QUrl> opened;
    QList<QUrl> visited;
    QByteArray lastPage;

    UrlOpener opener()
    {
        return [this](const QUrl &url) {
            opened.append(url);
            if (visitPages)
                QMetaObject::invokeMethod(&m_network, [this, url] { visit(url); }, Qt::QueuedConnection);
            return true;
        };
    }

private:
    void visit(const QUrl &url)
    {
        visited.append(url);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &m_network, [this, reply] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 302)
                visit(reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location"))));
            else
                lastPage = reply->readAll();
        });
    }

    QNetworkAccessManager m_network;
};

} // namespace testsupport
