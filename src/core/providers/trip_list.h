#pragma once
// Caches tripListProvider. The value is recomputed when read after the trips or the catches
// changed; `changed()` is sent at most once per `notifyInterval`, so a sync that stores a catch
// every few milliseconds does not make the views rebuild the list for each one.

#include <QList>
#include <QObject>
#include <QTimer>

#include "providers/trip_with_catches.h"

class CatchNotifier;
class FishingTripNotifier;

class TripList : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultNotifyIntervalMs = 100;
    TripList(FishingTripNotifier &trips, CatchNotifier &catches, QObject *parent = nullptr,
             int notifyIntervalMs = kDefaultNotifyIntervalMs);
    const QList<TripWithCatches> &value() const;

Q_SIGNALS:
    void changed();

private:
    void inputChanged();
    FishingTripNotifier &m_trips;
    CatchNotifier &m_catches;
    QTimer *m_notify;
    mutable QList<TripWithCatches> m_value;
    mutable bool m_dirty = true;
};
