#include "app/location_picks.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

// One open request. It lives in the waiting coroutine's frame, so it outlives the wait even when
// the channel goes away first. The answer arrives queued: the asker resumes on its own turn of the
// event loop, never inside the page's handler that answered.
class LocationPicks::Waiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void deliverLater(std::optional<GeoPosition> position)
    {
        QMetaObject::invokeMethod(
            this, [this, position] { Q_EMIT answered(position); }, Qt::QueuedConnection);
    }
Q_SIGNALS:
    void answered(std::optional<GeoPosition> position);
};

LocationPicks::LocationPicks(QObject *parent) : QObject(parent) {}

LocationPicks::~LocationPicks()
{
    answerAll();
}

QCoro::Task<std::optional<GeoPosition>> LocationPicks::pick()
{
    if (!m_hostAttached)
        co_return std::nullopt; // no window to show the picker
    const int id = m_nextId++;
    Waiter waiter;
    m_waiting[id] = &waiter;
    // A wait given up (its task destroyed) leaves no dangling request behind.
    struct Forget {
        QPointer<LocationPicks> picks;
        int id;
        ~Forget()
        {
            if (picks)
                picks->m_waiting.erase(id);
        }
    } forget{this, id};
    Q_EMIT pickRequested(id);
    // `this` may be gone once this resumes; the waiter is not.
    const std::optional<GeoPosition> position = co_await qCoro(&waiter, &Waiter::answered);
    co_return position;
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
    waiter->deliverLater(position);
}

void LocationPicks::answerAll()
{
    while (!m_waiting.empty())
        answer(m_waiting.begin()->first, std::nullopt);
}

#include "location_picks.moc"
