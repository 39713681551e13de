#pragma once
// TripVenueFiller: gives a trip without venue the venue its catches point at without doubt
// (matchTripVenue), so the journal knows where each day was fished once it knows the waters.
// A trip whose venue the user set or cleared is never touched.
//
// What it looks at costs what changed: the days of the catches a change of the catch list
// touched and the days of trips newly made are matched on the UI thread through the venue index
// of VenueDerivedState; a change of the venue list (a download, a venue added or removed) matches
// the trips still without venue in one pass on a worker. Loads of a library only set the baseline.
// Each fill logs "Set venue of trip <day> to <name> from <n> catches" (tag "TripProvider").

#include "domain/trip_venue_match.h"
#include "models/fishing_trip.h"
#include "utils/dates.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

class CatchNotifier;
class DatabaseService;
class FishingTripNotifier;
class VenueDerivedState;
class VenueListNotifier;
class VenueStorageService;

// The catch positions of each day (key: dayKey), for the filler and its worker pass.
using DayPositions = QHash<qint64, QList<GeoPosition>>;
// Local midnight of the date's day, as milliseconds since the epoch.
qint64 dayKey(const DateTime &date);

struct TripVenueFill {
    QString tripId;
    DateTime day;
    QString venueName;
    int catchCount = 0;
};

// The fills for the trips of `trips` that have no venue and none chosen by hand, from the day
// positions: a pass over the journal, for a worker or a tool.
QList<TripVenueFill> tripVenueFills(const QList<FishingTrip> &trips, const DayPositions &days,
                                    const QList<Venue> &venues);

class TripVenueFiller : public QObject {
    Q_OBJECT
public:
    TripVenueFiller(DatabaseService &db, FishingTripNotifier &trips, CatchNotifier &catches,
                    VenueListNotifier &venues, VenueStorageService &venueStore, VenueDerivedState &derived,
                    QObject *parent = nullptr);

    // How the day's catches match the venues now (the reason line of a trip without venue).
    TripVenueMatch matchOfDay(const DateTime &day);
    // True while fills are scheduled or under way (tests and tools wait for false).
    bool isBusy() const { return m_scheduled || m_passRunning; }

    // Writes the fills, in one batch of journal writes, to the trips that still have no venue and
    // none chosen by hand; gives how many were written.
    static QCoro::Task<int> applyFills(DatabaseService &db, FishingTripNotifier &trips, QList<TripVenueFill> fills);

Q_SIGNALS:
    void idle();

private:
    void catchesSpliced(int from, const QList<Catch> &removed, int inserted);
    void tripsChanged();
    void venuesChanged();
    void markDay(qint64 day);
    void schedule();
    QCoro::Task<void> fillMarkedDays();
    QCoro::Task<void> passOverJournal();
    std::optional<qsizetype> tripIndexOfDay(qint64 day);
    void settle();

    DatabaseService &m_db;
    FishingTripNotifier &m_trips;
    CatchNotifier &m_catches;
    VenueListNotifier &m_venues;
    VenueStorageService &m_venueStore;
    VenueDerivedState &m_derived;

    DayPositions m_days;
    QSet<qint64> m_marked;
    bool m_scheduled = false;

    // The trips seen: how many, and the last one's id (new trips are appended after it).
    qsizetype m_tripCount = 0;
    QString m_lastTripId;
    QHash<qint64, qsizetype> m_tripIndex; // day → index in the trip list; rebuilt when found stale
    bool m_tripIndexValid = false;

    // The venue list the journal was last matched against, by shape, and its library.
    std::optional<QString> m_venueRoot;
    bool m_venueBaselineSet = false;
    QList<Venue> m_venueShapes;
    bool m_passRunning = false;
    bool m_passAgain = false;
};
