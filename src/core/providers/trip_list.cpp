#include "providers/trip_list.h"

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/journal_derivations.h"

TripList::TripList(FishingTripNotifier &trips, CatchNotifier &catches, QObject *parent, int notifyIntervalMs)
    : QObject(parent), m_trips(trips), m_catches(catches), m_notify(new QTimer(this))
{
    m_notify->setSingleShot(true);
    m_notify->setInterval(notifyIntervalMs);
    connect(m_notify, &QTimer::timeout, this, &TripList::changed);
    connect(&trips, &FishingTripNotifier::changed, this, &TripList::inputChanged);
    connect(&catches, &CatchNotifier::changed, this, &TripList::inputChanged);
}

void TripList::inputChanged()
{
    m_dirty = true;
    if (!m_notify->isActive())
        m_notify->start();
}

const QList<TripWithCatches> &TripList::value() const
{
    if (m_dirty) {
        m_value = tripListProvider(m_trips.trips(), m_catches.catches());
        m_dirty = false;
    }
    return m_value;
}
