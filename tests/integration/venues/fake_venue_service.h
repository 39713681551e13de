/*
 * Serves HTTP on a free loopback port inside the test process and keeps what the client sent for
 * later checks. A test registers an answer for a path, hands baseUrl() to the client under test,
 * makes the call and then reads requests. The server has no thread of its own, so it replies only
 * while the test's event loop is running.
 */
#pragma once
// A small stand-in of the venue endpoints inside the test process: canned answers by path, and a
// record of every request. A silent server (accepts, never answers) stands in for a slow service.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

#include <optional>

struct RecordedRequest {
    QByteArray method;
    QString path;
    QString query; // as sent, percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Compares names without regard to case, as HTTP does, and returns the first match. The
    // nullopt lets a test tell an absent header from an empty one.
    std::optional<QByteArray> header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return std::nullopt;
    }
};

class FakeVenueService : public QAbstractHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    // Port 0 makes the system pick a free port, so parallel test runs do not collide.
    FakeVenueService() { m_port = listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // A second call for the same path replaces the answer, so one test can step through several
    // replies.
    void answer(const QString &path, int status, const QByteArray &body) { m_answers[path] = {status, body}; }
    QList<RecordedRequest> requests;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        RecordedRequest r;
        switch (request.method()) {
        case QHttpServerRequest::Method::Get: r.method = "GET"; break;
        case QHttpServerRequest::Method::Post: r.method = "POST"; break;
        case QHttpServerRequest::Method::Delete: r.method = "DELETE"; break;
        default: r.method = "OTHER"; break;
        }
        // Kept encoded so that an escaped slash (%2F) can be told from a path separator.
        r.path = request.url().path(QUrl::FullyEncoded);
        r.query = request.url().query(QUrl::FullyEncoded);
        r.headers = request.headers();
        r.body = request.body();
        requests.append(r);
        // Only the path is looked up, not the query. The request is already recorded, so one that
        // gets a 404 can be inspected too.
        const auto it = m_answers.constFind(r.path);
        auto responder = makeResponder(request, socket);
        if (it == m_answers.constEnd())
            responder.write(QHttpServerResponder::StatusCode::NotFound);
        else
            responder.write(it->body, QByteArrayLiteral("application/json"),
                            static_cast<QHttpServerResponder::StatusCode>(it->status));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    quint16 m_port = 0;
    QHash<QString, Answer> m_answers;
};

// Accepts connections and never answers.
class SilentServer : public QTcpServer {
public:
    // Nothing takes the pending connections, so a client connects, sends, and waits until its own
    // time limit ends the call.
    SilentServer() { listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};
