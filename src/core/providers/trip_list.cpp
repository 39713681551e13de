#include "providers/trip_list.h"

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/journal_derivations.h"

#include <QtConcurrent/QtConcurrentRun>

TripList::TripList(FishingTripNotifier &trips, CatchNotifier &catches, QObject *parent, int notifyIntervalMs)
    : QObject(parent), m_trips(trips), m_catches(catches), m_notify(new QTimer(this))
{
    m_notify->setSingleShot(true);
    m_notify->setInterval(notifyIntervalMs);
    connect(m_notify, &QTimer::timeout, this, &TripList::notify);
    connect(&trips, &FishingTripNotifier::changed, this, &TripList::inputChanged);
    connect(&catches, &CatchNotifier::changed, this, &TripList::inputChanged);
    connect(&trips, &FishingTripNotifier::loadedChanged, this, &TripList::journalReplaced);
    connect(&catches, &CatchNotifier::loadedChanged, this, &TripList::journalReplaced);
}

void TripList::journalReplaced()
{
    // Another library's journal (or the end of its load): the trips of the one before must not
    // linger while a worker computes the new list, so the next read computes it at once.
    m_dirty = true;
    m_hasValue = false;
    ++m_generation;
    m_notify->stop();
    Q_EMIT changed();
}

void TripList::inputChanged()
{
    m_dirty = true;
    ++m_generation;
    if (!m_notify->isActive())
        m_notify->start();
}

void TripList::notify()
{
    if (!m_offThread || !m_dirty || !m_hasValue) {
        Q_EMIT changed();
        return;
    }
    const quint64 generation = m_generation;
    QFuture<QList<TripWithCatches>> computing =
        QtConcurrent::run([trips = m_trips.trips(), catches = m_catches.catches()] {
            return tripListProvider(trips, catches);
        });
    computing.then(this, [this, generation](QList<TripWithCatches> value) {
        // A later change started a computation of its own (its timer is running).
        if (generation != m_generation)
            return;
        m_value = std::move(value);
        m_dirty = false;
        Q_EMIT changed();
    });
}

const QList<TripWithCatches> &TripList::value() const
{
    if (m_dirty && !(m_offThread && m_hasValue)) {
        m_value = tripListProvider(m_trips.trips(), m_catches.catches());
        m_dirty = false;
        m_hasValue = true;
    }
    return m_value;
}
