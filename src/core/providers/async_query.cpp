/*
 * Keeps one status in step with its requests by a counter: a new request or a directly set value
 * raises it, so an older answer no longer matches and finish() ignores it.
 */
#include "providers/async_query.h"

quint64 AsyncQuery::beginRequest()
{
    m_status = AsyncStatus::Loading;
    Q_EMIT resultChanged();
    return ++m_generation;
}

void AsyncQuery::setReady()
{
    ++m_generation;
    m_error.clear();
    m_status = AsyncStatus::Ready;
    Q_EMIT resultChanged();
}

void AsyncQuery::finish(quint64 generation, std::optional<QString> error)
{
    if (generation != m_generation)
        return;
    if (error) {
        m_error = std::move(*error);
        m_status = AsyncStatus::Error;
    } else {
        m_error.clear();
        m_status = AsyncStatus::Ready;
    }
    Q_EMIT resultChanged();
}
