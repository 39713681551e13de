#pragma once
// What the HTTP server does not do for itself. It keeps a request's bytes until the whole request
// is in, and keeps a connection for as long as the client does. Every connection of the stand-in
// therefore passes a ConnectionGuard, which follows the HTTP/1.1 framing of what arrives (peeking
// at the bytes before the server reads them, never changing them) and
// - answers 413 as soon as a request's headers announce a body over the limit (Content-Length), or
//   a chunked body grows past it; the request never reaches the server, and what the client still
//   sends is read and dropped (up to a bound), so that it can read the answer before the close;
// - answers 431 to a header block over its limit and 400 to framing it cannot follow;
// - closes a connection that has been idle for the idle limit: nothing read or written and no
//   answer pending (or one pending past an allowance: the server never answers a request it
//   cannot parse, and leaves such a connection open).

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace devservice {

struct ConnectionLimits {
    qint64 maxBodyBytes = 1024 * 1024;
    qint64 maxHeaderBytes = 64 * 1024;
    int idleTimeoutMs = 30000;
    // How long a request may wait for its answer before its connection counts as idle.
    qint64 answerAllowanceMs = 2 * 30000;
    // After a refusal: what is still read and dropped before the connection is cut.
    qint64 maxDiscardBytes = 8 * 1024 * 1024;
    int discardTimeMs = 5000;
};

// A QTcpServer whose every connection gets a ConnectionGuard before the HTTP server sees it.
class GuardedTcpServer : public QTcpServer {
public:
    explicit GuardedTcpServer(ConnectionLimits limits, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr handle) override;

private:
    ConnectionLimits m_limits;
};

class ConnectionGuard : public QObject {
public:
    // Connects to `socket` (before anyone else must, so that it sees each arrival first) and
    // lives as long as the socket.
    ConnectionGuard(QTcpSocket *socket, ConnectionLimits limits);

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailer, Refused };

    void onReadyRead();
    void follow(const char *data, qint64 size);
    bool endOfHead();
    bool lineComplete(const char *data, qint64 size, qint64 &used, QByteArray &line);
    void requestComplete();
    void refuse(int status, const QByteArray &reason, const QByteArray &message);
    void onIdle();

    QPointer<QTcpSocket> m_socket;
    ConnectionLimits m_limits;
    State m_state = State::Head;
    QByteArray m_head;     // the header block of the request under way
    QByteArray m_line;     // a chunk-size or trailer line under way
    qint64 m_remaining = 0; // body or chunk bytes still to come
    qint64 m_bodyBytes = 0; // chunked: body bytes so far
    bool m_answerPending = false; // a whole request came in and no answer has been written yet
    QElapsedTimer m_pendingSince;
    qint64 m_discarded = 0;
    QTimer m_idle;
};

} // namespace devservice
