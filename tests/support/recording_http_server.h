#pragma once
// A small HTTP server on 127.0.0.1 for tests: records every request and answers it through a
// handler the test sets.

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace testsupport {

struct RecordedRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in arrival order
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
};

struct CannedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
};

class RecordingHttpServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest &)>;

    RecordingHttpServer();
    // Listens on 127.0.0.1 at a free port; returns false when it cannot.
    bool start();
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Answers every request with `reply`.
    void reply(const CannedReply &reply);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
};

} // namespace testsupport
