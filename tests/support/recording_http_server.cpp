/*
 * Answers local HTTP requests through a replaceable handler and keeps a copy of what arrived.
 * Requests are served from the event loop, so a test must keep it turning while it waits for an
 * answer. start must succeed before baseUrl names a usable port.
 */
#include "recording_http_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>

namespace testsupport {

namespace {
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}
} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // When a header is repeated, the first one in arrival order is returned.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RecordingHttpServer::RecordingHttpServer()
{
    // No route is registered, so requests of whatever path and method end up here.
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        RecordedRequest recorded;
        recorded.method = methodName(request.method());
        recorded.path = request.url().path();
        recorded.query = request.query();
        recorded.headers = request.headers();
        recorded.body = request.body();
        // Stored before the handler runs, so a handler that looks at requests() already finds the
        // current one as the last entry.
        m_requests.append(recorded);
        const CannedReply canned = m_handler ? m_handler(recorded) : CannedReply{404, {}, {}, {}};
        QHttpServerResponse response(canned.body, QHttpServerResponse::StatusCode(canned.status));
        if (!canned.contentType.isEmpty())
            response.setHeader("Content-Type", canned.contentType);
        for (const auto &[name, value] : canned.headers)
            response.setHeader(name, value);
        // Writing uses up the responder, so status and headers must be complete by now.
        response.write(std::move(responder));
    });
}

bool RecordingHttpServer::start()
{
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString RecordingHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void RecordingHttpServer::reply(const CannedReply &reply)
{
    // The lambda holds its own copy, so the caller's reply may go out of scope. It replaces a
    // handler set earlier.
    m_handler = [reply](const RecordedRequest &) { return reply; };
}

} // namespace testsupport
