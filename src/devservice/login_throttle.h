#pragma once
// LoginThrottle: slows down password guessing. It counts failed sign-ins per key (an e-mail
// address, a client address); once a key has had its free failures, every further failure locks it
// for a delay that doubles each time, up to a ceiling. A success clears the key; a key left alone
// for a day is forgotten.

#include <QHash>
#include <QString>

#include <functional>

namespace devservice {

class LoginThrottle {
public:
    using Clock = std::function<qint64()>; // milliseconds on any steady scale

    struct Policy {
        int freeFailures = 5;                       // failures answered at once
        qint64 firstDelayMs = 1000;                 // lock after the last free failure
        qint64 maxDelayMs = 15 * 60 * 1000;         // ceiling of the doubling
        qint64 forgetAfterMs = 24LL * 3600 * 1000;  // quiet time after which a key starts afresh
    };

    explicit LoginThrottle(Policy policy, Clock clock = {});

    // Milliseconds until `key` may try again; 0 when it may now.
    qint64 retryAfterMs(const QString &key) const;
    void recordFailure(const QString &key);
    void recordSuccess(const QString &key);

private:
    struct Entry {
        int failures = 0;
        qint64 lockedUntil = 0;
        qint64 lastFailure = 0;
    };
    qint64 now() const;
    void forgetQuietKeys();

    Policy m_policy;
    Clock m_clock;
    QHash<QString, Entry> m_entries;
};

} // namespace devservice
