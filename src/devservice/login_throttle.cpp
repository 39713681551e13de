/*
 * Keeps a failure streak for each key in memory and turns its length into a lock time. A caller
 * asks retryAfterMs before checking a password, then reports the outcome through recordFailure or
 * recordSuccess; retryAfterMs itself changes nothing.
 */
#include "login_throttle.h"

#include <QDateTime>

#include <algorithm>

namespace devservice {

LoginThrottle::LoginThrottle(Policy policy, Clock clock) : m_policy(policy), m_clock(std::move(clock)) {}

qint64 LoginThrottle::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 LoginThrottle::retryAfterMs(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return 0;
    return std::max<qint64>(0, it->lockedUntil - now());
}

void LoginThrottle::recordFailure(const QString &key)
{
    const qint64 t = now();
    // Old entries are swept only when the table is large, which spares ordinary failures a full
    // scan.
    if (m_entries.size() > 10000)
        forgetQuietKeys();
    Entry &entry = m_entries[key];
    if (entry.failures > 0 && t - entry.lastFailure > m_policy.forgetAfterMs)
        entry = Entry{};
    ++entry.failures;
    entry.lastFailure = t;
    const int over = entry.failures - m_policy.freeFailures;
    if (over < 0)
        return;
    // 2^over times the first delay, without overflowing on long streaks.
    qint64 delay = m_policy.firstDelayMs;
    // With the default policy the 5th failure locks for 1 s and the 6th for 2 s; the 15th reaches
    // 1024 s and is cut to 900 s.
    for (int i = 0; i < over && delay < m_policy.maxDelayMs; ++i)
        delay *= 2;
    entry.lockedUntil = t + std::min(delay, m_policy.maxDelayMs);
}

void LoginThrottle::recordSuccess(const QString &key)
{
    m_entries.remove(key);
}

void LoginThrottle::forgetQuietKeys()
{
    const qint64 t = now();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (t - it->lastFailure > m_policy.forgetAfterMs && it->lockedUntil <= t)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace devservice
