#pragma once
// Caches tripListProvider. The value is recomputed when read after the trips or the catches
// changed; `changed()` is sent at most once per `notifyInterval`, so a sync that stores a catch
// every few milliseconds does not make the views rebuild the list for each one.
//
// Off the UI thread (setComputeOffThread, as the application runs): once it has a value, a change
// is computed on a worker from copies of the two lists and `changed()` is sent when the new value
// is in; a read meanwhile gives the previous value, and only the latest computation counts. When
// the journal is replaced (another library, or its load finishing) the next read computes at once.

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
    void setComputeOffThread(bool offThread) { m_offThread = offThread; }

Q_SIGNALS:
    void changed();

private:
    void inputChanged();
    void journalReplaced();
    void notify();
    FishingTripNotifier &m_trips;
    CatchNotifier &m_catches;
    QTimer *m_notify;
    mutable QList<TripWithCatches> m_value;
    mutable bool m_dirty = true;
    mutable bool m_hasValue = false;
    bool m_offThread = false;
    quint64 m_generation = 0;
};
