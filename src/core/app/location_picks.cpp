#include "app/location_picks.h"

#include <QCoro/QCoroSignal>

// One open request: emits `answered` once, then is deleted.
class LocationPicks::Waiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::optional<GeoPosition> position;
Q_SIGNALS:
    void answered();
};

LocationPicks::LocationPicks(QObject *parent) : QObject(parent) {}

LocationPicks::~LocationPicks()
{
    answerAll();
}

QCoro::Task<std::optional<GeoPosition>> LocationPicks::pick()
{
    if (!m_hostAttached)
        co_return std::nullopt;
    const int id = m_nextId++;
    // The waiter is owned by the coroutine frame, not by this object, so it outlives an early
    // destruction of the channel (which answers it first).
    // deleteLater: the coroutine may resume inside the waiter's own signal.
    const std::unique_ptr<Waiter, void (*)(Waiter *)> waiter(new Waiter, [](Waiter *w) { w->deleteLater(); });
    m_waiting[id] = waiter.get();
    Q_EMIT pickRequested(id);
    if (m_waiting.count(id)) // the host may have answered at once
        co_await qCoro(waiter.get(), &Waiter::answered);
    co_return waiter->position;
}

void LocationPicks::attachHost()
{
    if (m_hostAttached)
        return;
    m_hostAttached = true;
    Q_EMIT hostAttachedChanged();
}

void LocationPicks::detachHost()
{
    if (!m_hostAttached)
        return;
    m_hostAttached = false;
    answerAll();
    Q_EMIT hostAttachedChanged();
}

void LocationPicks::confirm(int id, double latitude, double longitude)
{
    answer(id, GeoPosition{latitude, longitude});
}

void LocationPicks::dismiss(int id)
{
    answer(id, std::nullopt);
}

void LocationPicks::answer(int id, std::optional<GeoPosition> position)
{
    const auto it = m_waiting.find(id);
    if (it == m_waiting.end())
        return;
    Waiter *waiter = it->second;
    m_waiting.erase(it);
    waiter->position = position;
    Q_EMIT waiter->answered();
}

void LocationPicks::answerAll()
{
    while (!m_waiting.empty())
        answer(m_waiting.begin()->first, std::nullopt);
}

#include "location_picks.moc"
