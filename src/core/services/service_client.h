#pragma once
// ServiceClient: what every request to Lunkerlog's service shares — the base URL, the HTTPS rule,
// JSON bodies, headers and time limits. Each caller decides what a status means for it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Anything that can add the signed-in user's headers to a request (the account service).
class AuthHeaderSource {
public:
    virtual ~AuthHeaderSource() = default;
    // "Authorization" = "Bearer <token>" when signed in, then "Content-Type" = "application/json".
    virtual HeaderList authHeaders() const = 0;
};

struct ServiceResponse {
    enum class Failure { None, Network, Timeout };
    Failure failure = Failure::None;
    int status = 0;        // HTTP status; 0 when no answer arrived
    QByteArray body;       // the answer's bytes, read as UTF-8 by callers
    QString errorText;     // network error text when failure != None

    bool answered() const { return failure == Failure::None; }
};

// Raised by ServiceClient when a base URL breaks the transport rule.
class InsecureServiceUrl : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request that got no answer (network failure or time-out), for callers that pass such failures
// on as errors.
class ServiceRequestError : public std::runtime_error {
public:
    ServiceRequestError(ServiceResponse::Failure failure, const QString &text)
        : std::runtime_error(text.toStdString()), m_failure(failure)
    {
    }
    ServiceResponse::Failure failure() const { return m_failure; }

private:
    ServiceResponse::Failure m_failure;
};

// Plain http is accepted only for loopback hosts; everything else must be https.
bool isAllowedServiceUrl(const QUrl &url);
// The service base URL compiled into this build.
QString defaultServiceBaseUrl();

class ServiceClient {
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kNoLimit{0};

    // Throws InsecureServiceUrl when `baseUrl` is neither https nor loopback http.
    ServiceClient(QNetworkAccessManager *network, QString baseUrl);

    const QString &baseUrl() const { return m_baseUrl; }
    QNetworkAccessManager *network() const { return m_network; }

    // base URL + path (appended as text) + query in the given order.
    QUrl url(const QString &path, const QUrlQuery &query = {}) const;

    // `timeout` bounds the whole request, from sending to the last byte of the answer (kNoLimit:
    // none); a request that runs out gets Failure::Timeout, also when its status line had arrived.
    QCoro::Task<ServiceResponse> get(QString path, QUrlQuery query, HeaderList headers, Duration timeout) const;
    // Sends `jsonBody` with "Content-Type: application/json".
    QCoro::Task<ServiceResponse> postJson(QString path, QByteArray jsonBody, HeaderList headers, Duration timeout) const;
    QCoro::Task<ServiceResponse> postForm(QString path, QUrlQuery form, HeaderList headers, Duration timeout) const;
    QCoro::Task<ServiceResponse> deleteResource(QString path, HeaderList headers, Duration timeout) const;

private:
    QCoro::Task<ServiceResponse> send(QByteArray verb, QUrl url, HeaderList headers, QByteArray body,
                                      Duration timeout) const;
    QNetworkAccessManager *m_network;
    QString m_baseUrl;
};
