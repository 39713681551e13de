/*
 * Follows the bytes of each accepted connection through a small HTTP/1.1 state machine and answers
 * or cuts the connections that break its limits. GuardedTcpServer creates the socket and its guard
 * together; from then on the socket's signals and one timer drive everything. An arrival goes from
 * onReadyRead to follow, which moves m_state from the head through the body or chunk states and
 * back, while m_head and m_line hold what was split between arrivals. Only refuse enters Refused,
 * and that state is not left again: later bytes are counted and dropped until onIdle or the
 * discard bound aborts the socket.
 */
#include "connection_guard.h"

#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace devservice {

namespace {
constexpr qsizetype kMaxLineBytes = 4096; // a chunk-size or trailer line

// The value of a decimal Content-Length; -1 when it is not one, `tooLarge` past 18 digits.
qint64 parseLength(const QByteArray &text, bool &tooLarge)
{
    tooLarge = false;
    if (text.isEmpty())
        return -1;
    // Checked digit by digit because toLongLong would also accept a sign, as in "+5".
    for (const char c : text)
        if (c < '0' || c > '9')
            return -1;
    // Leading zeros do not count towards the 18 digits. The last digit is always kept, so "0042"
    // becomes "42" and "000" becomes "0".
    qsizetype first = 0;
    while (first < text.size() - 1 && text[first] == '0')
        ++first;
    // Eighteen digits reach at most 999999999999999999, which fits a qint64, so the conversion
    // below cannot overflow. The flag lets the caller answer 413 to a huge number and 400 to a
    // malformed one.
    if (text.size() - first > 18) {
        tooLarge = true;
        return -1;
    }
    return text.mid(first).toLongLong();
}
} // namespace

GuardedTcpServer::GuardedTcpServer(ConnectionLimits limits, QObject *parent)
    : QTcpServer(parent), m_limits(limits)
{
}

void GuardedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The guard must be connected before the socket is handed on: Qt runs slots in the order of
    // connection, so its readyRead handler then comes ahead of the server's. The socket is its
    // parent and deletes it, so no pointer is kept here.
    new ConnectionGuard(socket, m_limits);
    addPendingConnection(socket);
}

ConnectionGuard::ConnectionGuard(QTcpSocket *socket, ConnectionLimits limits)
    : QObject(socket), m_socket(socket), m_limits(limits)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &ConnectionGuard::onIdle);
    connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
    // Any outgoing bytes count as the answer having begun. After a refusal the timer is left
    // alone, or sending the refusal itself would replace the discard time with the full idle time.
    connect(socket, &QIODevice::bytesWritten, this, [this] {
        m_answerPending = false;
        if (m_state != State::Refused)
            m_idle.start(m_limits.idleTimeoutMs);
    });
    // Started at once, so that a client which connects and sends nothing is timed out too.
    m_idle.start(m_limits.idleTimeoutMs);
}

void ConnectionGuard::onReadyRead()
{
    if (!m_socket)
        return;
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return;
    if (m_state == State::Refused) {
        // Dropped unread by anyone (outside the server's read transaction, so the bytes are let go
        // of); past the bound the connection is cut.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_discarded += m_socket->read(available).size();
        if (m_discarded > m_limits.maxDiscardBytes) // after this arrival has been handled by everyone
            QMetaObject::invokeMethod(m_socket, &QAbstractSocket::abort, Qt::QueuedConnection);
        return;
    }
    m_idle.start(m_limits.idleTimeoutMs);
    // What arrived since the server last read: it reads everything available on each arrival, so
    // a peek from the read position gives exactly the new bytes.
    const QByteArray bytes = m_socket->peek(available);
    follow(bytes.constData(), bytes.size());
}

// Collects one line in m_line across arrivals. False means either that the line is unfinished,
// with all bytes taken into m_line, or that it was refused; the caller stops in both cases.
bool ConnectionGuard::lineComplete(const char *data, qint64 size, qint64 &used, QByteArray &line)
{
    const char *newline = static_cast<const char *>(memchr(data, '\n', size_t(size)));
    used = newline ? (newline - data) + 1 : size;
    m_line.append(data, used);
    // Tested before looking at the newline, so that a line which never ends cannot keep growing
    // m_line.
    if (m_line.size() > kMaxLineBytes) {
        refuse(400, "Bad Request", "Malformed chunked body");
        return false;
    }
    if (!newline)
        return false;
    line = m_line.trimmed();
    m_line.clear();
    return true;
}

// Expects each byte exactly once and in order, since lengths are counted down from what passes
// here. One arrival may hold a fragment of a request or several requests, hence the loop.
void ConnectionGuard::follow(const char *data, qint64 size)
{
    qint64 pos = 0;
    while (pos < size && m_state != State::Refused) {
        switch (m_state) {
        case State::Head: {
            if (m_head.isEmpty()) { // blank lines between requests are allowed
                while (pos < size && (data[pos] == '\r' || data[pos] == '\n'))
                    ++pos;
                if (pos == size)
                    return;
            }
            const qsizetype before = m_head.size();
            // Look a little back, for an end of the head split between two arrivals.
            m_head.append(data + pos, size - pos);
            // Three bytes suffice: if 100 bytes were kept and end in "\r\n\r", the search starts
            // at 97 and matches as soon as the final "\n" arrives.
            const qsizetype from = std::max<qsizetype>(0, before - 3);
            qsizetype end = m_head.indexOf("\r\n\r\n", from);
            qsizetype endLength = 4;
            const qsizetype bareEnd = m_head.indexOf("\n\n", from);
            // The earlier terminator wins; otherwise a head ended by bare newlines would swallow
            // its body up to some later "\r\n\r\n".
            if (bareEnd >= 0 && (end < 0 || bareEnd < end)) {
                end = bareEnd;
                endLength = 2;
            }
            if (end < 0) {
                if (m_head.size() > m_limits.maxHeaderBytes)
                    refuse(431, "Request Header Fields Too Large", "Request headers too large");
                return;
            }
            const qsizetype headLength = end + endLength;
            // m_head includes bytes of earlier arrivals, pos does not. With 100 bytes kept before
            // and a head of 130, pos advances by 30, to the first byte after the head.
            pos += headLength - before;
            m_head.truncate(headLength);
            if (!endOfHead())
                return;
            m_head.clear();
            break;
        }
        case State::Body:
        case State::ChunkData: {
            // Never takes more than is due: with 6 bytes remaining and 8 at hand, 6 are taken and
            // the other 2 start the next element.
            const qint64 take = std::min(m_remaining, size - pos);
            m_remaining -= take;
            pos += take;
            if (m_remaining == 0) {
                if (m_state == State::Body)
                    requestComplete();
                else
                    m_state = State::ChunkDataEnd;
            }
            break;
        }
        case State::ChunkSize:
        case State::ChunkDataEnd:
        case State::Trailer: {
            qint64 used = 0;
            QByteArray line;
            if (!lineComplete(data + pos, size - pos, used, line))
                return;
            pos += used;
            if (m_state == State::ChunkDataEnd) {
                if (!line.isEmpty())
                    return refuse(400, "Bad Request", "Malformed chunked body");
                m_state = State::ChunkSize;
            } else if (m_state == State::Trailer) {
                if (line.isEmpty())
                    requestComplete();
            } else {
                const qsizetype extensions = line.indexOf(';'); // "1a;name=value"
                const QByteArray hex = (extensions < 0 ? line : line.left(extensions)).trimmed();
                // Fifteen hex digits are 60 bits, so the value fits a qint64. The sign test below
                // is needed because toLongLong accepts "-5".
                bool ok = !hex.isEmpty() && hex.size() <= 15;
                const qint64 chunk = ok ? hex.toLongLong(&ok, 16) : 0;
                if (!ok || chunk < 0)
                    return refuse(400, "Bad Request", "Malformed chunked body");
                if (chunk == 0) {
                    m_state = State::Trailer;
                } else {
                    // The announced size is added before its data arrives, so an oversized chunk
                    // is refused on its size line.
                    m_bodyBytes += chunk;
                    if (m_bodyBytes > m_limits.maxBodyBytes)
                        return refuse(413, "Payload Too Large", "Request body too large (limit 1 MiB)");
                    m_remaining = chunk;
                    m_state = State::ChunkData;
                }
            }
            break;
        }
        case State::Refused:
            return;
        }
    }
}

// Picks the state that follows a complete head. False means the request was refused, and refuse
// has then already cleared m_head.
bool ConnectionGuard::endOfHead()
{
    // follow tests the size only while the end is missing; a long head that arrives complete is
    // caught here.
    if (m_head.size() > m_limits.maxHeaderBytes) {
        refuse(431, "Request Header Fields Too Large", "Request headers too large");
        return false;
    }
    qint64 length = 0;
    bool lengthSeen = false;
    bool chunked = false;
    const QList<QByteArray> lines = m_head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // line 0 is the request line
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool tooLarge = false;
            const qint64 parsed = parseLength(value, tooLarge);
            if (tooLarge) {
                refuse(413, "Payload Too Large", "Request body too large (limit 1 MiB)");
                return false;
            }
            // Repeated headers are accepted if they agree. lengthSeen is needed because length
            // starts at 0, which a first value of 5 would seem to contradict.
            if (parsed < 0 || (lengthSeen && parsed != length)) {
                refuse(400, "Bad Request", "Malformed Content-Length");
                return false;
            }
            length = parsed;
            lengthSeen = true;
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        }
    }
    if (chunked) {
        m_bodyBytes = 0;
        m_state = State::ChunkSize;
        return true;
    }
    if (length > m_limits.maxBodyBytes) {
        // Refused on the header: the body is never buffered.
        refuse(413, "Payload Too Large", "Request body too large (limit 1 MiB)");
        return false;
    }
    m_remaining = length;
    // Completed here because the Body case runs only when more bytes follow, and a request without
    // a body may be the last thing sent.
    if (length == 0)
        requestComplete();
    else
        m_state = State::Body;
    return true;
}

void ConnectionGuard::requestComplete()
{
    m_state = State::Head;
    // The clock keeps the time of the oldest unanswered request, so further requests on the
    // connection do not extend the allowance.
    if (!m_answerPending)
        m_pendingSince.start();
    m_answerPending = true;
}

void ConnectionGuard::refuse(int status, const QByteArray &reason, const QByteArray &message)
{
    m_state = State::Refused;
    m_head.clear();
    m_line.clear();
    if (!m_socket)
        return;
    const QByteArray body = QByteArray::fromStdString(nlohmann::json{{"message", message.toStdString()}}.dump());
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                    "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
    // The server never reads this request; what the client still sends is dropped as it comes, so
    // that it sees the answer rather than a reset, until the bound or the time is up.
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    // With the transaction committed, this read really removes the bytes, so the server's own
    // handler, which runs later, does not find the refused request.
    m_discarded = m_socket->read(m_socket->bytesAvailable()).size();
    m_idle.start(m_limits.discardTimeMs);
}

void ConnectionGuard::onIdle()
{
    if (!m_socket)
        return;
    // The server may still be working on an answer (upstream providers take seconds). It never
    // answers a request it cannot parse, though: such a connection goes after the allowance.
    if (m_state != State::Refused && m_answerPending && m_pendingSince.elapsed() < m_limits.answerAllowanceMs) {
        // With the default limits, a firing after 30 s waits another round, and one at 60 s or
        // more after the request came in falls through to the abort.
        m_idle.start(m_limits.idleTimeoutMs);
        return;
    }
    m_socket->abort();
}

} // namespace devservice
