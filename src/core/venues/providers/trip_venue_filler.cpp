/*
 * Keeps the catch positions of each day and matches them against the venue list to name the venue
 * of trips. Catch splices and appended trips mark days, which fillMarkedDays handles on a later
 * turn of the event loop; a changed venue list starts passOverJournal, which matches copies of the
 * lists on a worker. Both hand their fills to applyFills, which checks each trip again and writes
 * what still applies in one batch. Both may outlive the object across an await, so they test a
 * QPointer before touching members again.
 */
#include "venues/providers/trip_venue_filler.h"

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "utils/worker.h"
#include "venues/providers/venue_derived_state.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/services/venue_storage_service.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

// A venue once set is never taken away; a found one only has its count of catches brought up to
// date when more catches of its day point at it alone.

namespace {

bool hasVenue(const FishingTrip &trip)
{
    return trip.venueName && !trip.venueName->isEmpty();
}

bool mayFill(const FishingTrip &trip)
{
    // The by-hand flag blocks a fill even when the name is empty, so a venue the user cleared
    // stays cleared. The id is needed because applyFills finds the trip again by it.
    return !trip.id.isEmpty() && !hasVenue(trip) && !trip.venueSetByHand;
}

// A venue the journal found may have its count of catches brought up to date.
bool mayRecount(const FishingTrip &trip, const QString &venueName)
{
    return !trip.id.isEmpty() && !trip.venueSetByHand && trip.venueMatchedFrom && trip.venueName == venueName;
}

bool samePosition(const GeoPosition &a, const GeoPosition &b)
{
    // NaN never equals itself, so without the second test a catch with a NaN coordinate could not
    // be found again on removal and its position would stay in the day's list.
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.latitude, b.latitude) && same(a.longitude, b.longitude);
}

// What the venue of a trip depends on.
bool sameVenueShapes(const QList<Venue> &a, const QList<Venue> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].latitude != b[i].latitude || a[i].longitude != b[i].longitude ||
            a[i].boundaryPoints != b[i].boundaryPoints)
            return false;
    return true;
}

} // namespace

qint64 dayKey(const DateTime &date)
{
    // The key is in microseconds. Trips and catches must both get their keys here, or the lookups
    // by day would not meet.
    return normalizeDate(date).microsecondsSinceEpoch();
}

QList<TripVenueFill> tripVenueFills(const QList<FishingTrip> &trips, const DayPositions &days,
                                    const QList<Venue> &venues)
{
    QList<TripVenueFill> fills;
    if (venues.isEmpty())
        return fills;
    // Built once and shared by all trips of the pass. The function works from its arguments alone,
    // which lets it run on a worker with copies.
    const VenueSpatialIndex index(venues, kNearbyVenueKm);
    for (const FishingTrip &trip : trips) {
        if (!mayFill(trip))
            continue;
        const auto it = days.constFind(dayKey(trip.date));
        if (it == days.constEnd())
            continue;
        const TripVenueMatch match = matchTripVenue(venues, *it, &index);
        if (match.matched())
            fills.append({trip.id, trip.date, match.venueName, match.catchCount});
    }
    return fills;
}

TripVenueFiller::TripVenueFiller(DatabaseService &db, FishingTripNotifier &trips, CatchNotifier &catches,
                                 VenueListNotifier &venues, VenueStorageService &venueStore,
                                 VenueDerivedState &derived, QObject *parent)
    : QObject(parent), m_db(db), m_trips(trips), m_catches(catches), m_venues(venues), m_venueStore(venueStore),
      m_derived(derived)
{
    connect(&derived, &VenueDerivedState::catchesSpliced, this, &TripVenueFiller::catchesSpliced);
    connect(&trips, &JournalHolder::changed, this, &TripVenueFiller::tripsChanged);
    connect(&venues, &VenueListNotifier::venuesChanged, this, &TripVenueFiller::venuesChanged);
    // What is there already is the baseline.
    const QList<Catch> &known = derived.catches();
    for (const Catch &c : known)
        m_days[dayKey(c.date)].append({c.latitude, c.longitude});
    // Count and last id together let tripsChanged tell trips added at the end from a reloaded or
    // shortened list.
    m_tripCount = trips.trips().size();
    m_lastTripId = m_tripCount > 0 ? trips.trips().last().id : QString();
    m_venueRoot = venueStore.root();
    // Without a library root yet, the baseline stays open and the first venuesChanged call sets it
    // instead of starting a pass.
    m_venueBaselineSet = m_venueRoot.has_value();
    m_venueShapes = venues.venues();
}

void TripVenueFiller::catchesSpliced(int from, const QList<Catch> &removed, int inserted)
{
    // A load only sets what is known; the days of a write are looked at again.
    const bool write = m_catches.isLoaded();
    for (const Catch &c : removed) {
        const qint64 day = dayKey(c.date);
        auto it = m_days.find(day);
        if (it == m_days.end())
            continue;
        const GeoPosition p{c.latitude, c.longitude};
        for (qsizetype i = 0; i < it->size(); ++i)
            if (samePosition(it->at(i), p)) {
                // Only one entry goes per removed catch: with two catches at the same spot,
                // removing one must leave the other counted.
                it->remove(i);
                break;
            }
        if (it->isEmpty())
            m_days.erase(it);
        if (write)
            markDay(day);
    }
    // The indices refer to the list after the splice, so the derived state must already hold the
    // new catches when it emits the signal.
    const QList<Catch> &catches = m_derived.catches();
    for (int i = from; i < from + inserted; ++i) {
        const Catch &c = catches[i];
        const qint64 day = dayKey(c.date);
        m_days[day].append({c.latitude, c.longitude});
        if (write)
            markDay(day);
    }
}

void TripVenueFiller::tripsChanged()
{
    const QList<FishingTrip> &trips = m_trips.trips();
    // With 3 trips known and 5 now, the list counts as appended if trips[2] still has the
    // remembered id; then the days of trips 3 and 4 are marked. A load is not treated this way, so
    // opening a journal marks no days.
    const bool appended = m_trips.isLoaded() && trips.size() > m_tripCount &&
                          (m_tripCount == 0 || trips[m_tripCount - 1].id == m_lastTripId);
    if (appended) {
        for (qsizetype i = m_tripCount; i < trips.size(); ++i) {
            const qint64 day = dayKey(trips[i].date);
            if (m_tripIndexValid)
                m_tripIndex.insert(day, i);
            markDay(day);
        }
    } else if (trips.size() != m_tripCount || (!trips.isEmpty() && trips.last().id != m_lastTripId)) {
        m_tripIndexValid = false; // a load or a removal: the index is made again when next needed
    }
    m_tripCount = trips.size();
    m_lastTripId = trips.isEmpty() ? QString() : trips.last().id;
}

void TripVenueFiller::venuesChanged()
{
    const std::optional<QString> root = m_venueStore.root();
    const QList<Venue> &venues = m_venues.venues();
    if (!m_venueBaselineSet || root != m_venueRoot) {
        // The first list of a library is what its journal was matched against before.
        m_venueBaselineSet = true;
        m_venueRoot = root;
        m_venueShapes = venues;
        return;
    }
    // Changes to other fields, such as hidden or ranking, cannot alter a match and start no pass.
    if (sameVenueShapes(m_venueShapes, venues))
        return;
    m_venueShapes = venues;
    startDetached(this, passOverJournal());
}

void TripVenueFiller::markDay(qint64 day)
{
    m_marked.insert(day);
    schedule();
}

void TripVenueFiller::schedule()
{
    // The flag stays set until fillMarkedDays has finished, not just until the timer fires, so two
    // runs never overlap. Days marked during a run wait in m_marked and are scheduled at its end.
    if (m_scheduled)
        return;
    m_scheduled = true;
    // On the next turn: the trips a sync makes for the days of its catches come after the catches.
    QTimer::singleShot(0, this, [this] { startDetached(this, fillMarkedDays()); });
}

std::optional<qsizetype> TripVenueFiller::tripIndexOfDay(qint64 day)
{
    const QList<FishingTrip> &trips = m_trips.trips();
    // The first attempt may use an old index. If the entry found points past the end or at a trip
    // of another day, the index is rebuilt and the second attempt looks again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_tripIndexValid) {
            m_tripIndex.clear();
            for (qsizetype i = 0; i < trips.size(); ++i)
                m_tripIndex.insert(dayKey(trips[i].date), i); // of two trips of a day, the later wins
            m_tripIndexValid = true;
        }
        const auto it = m_tripIndex.constFind(day);
        if (it == m_tripIndex.constEnd())
            return std::nullopt;
        if (*it < trips.size() && dayKey(trips[*it].date) == day)
            return *it;
        m_tripIndexValid = false;
    }
    return std::nullopt;
}

QCoro::Task<void> TripVenueFiller::fillMarkedDays()
{
    QPointer<TripVenueFiller> self(this);
    // Taking the whole set leaves m_marked empty, so whatever is in it after the await was marked
    // during this run.
    const QSet<qint64> days = std::exchange(m_marked, {});
    QList<TripVenueFill> fills;
    const QList<Venue> &venues = m_derived.venueSnapshot();
    if (!venues.isEmpty()) {
        const VenueSpatialIndex &index = m_derived.nearbyVenueIndex();
        for (qint64 day : days) {
            const std::optional<qsizetype> at = tripIndexOfDay(day);
            if (!at)
                continue;
            const FishingTrip &trip = m_trips.trips()[*at];
            // A found venue has both name and count set, which makes the dereferences below valid.
            // If it was found from 3 catches and the day now matches it with 4, a fill with 4 is
            // made; with 3 again, or another venue, none is.
            const bool found = hasVenue(trip) && trip.venueMatchedFrom && !trip.venueSetByHand;
            if (!mayFill(trip) && !found)
                continue;
            const TripVenueMatch match = matchTripVenue(venues, m_days.value(day), &index);
            // A day with a venue found before only has its count brought up to date, and only while
            // its catches still point at that venue alone.
            if (match.matched() && (!found || (match.venueName == *trip.venueName &&
                                               match.catchCount != *trip.venueMatchedFrom)))
                fills.append({trip.id, trip.date, match.venueName, match.catchCount});
        }
    }
    if (!fills.isEmpty()) {
        try {
            QCoro::Task<int> applying = applyFills(m_db, m_trips, fills);
            co_await applying;
        } catch (const std::exception &e) {
            Log::warn(FishingTripNotifier::kTag, QStringLiteral("Could not set the venue of a trip"), e);
        }
    }
    if (!self)
        co_return;
    m_scheduled = false;
    if (!m_marked.isEmpty())
        schedule();
    else
        settle();
}

QCoro::Task<void> TripVenueFiller::passOverJournal()
{
    if (m_passRunning) {
        // Any number of venue changes during a pass lead to just one more round, which takes fresh
        // copies of the lists.
        m_passAgain = true;
        co_return;
    }
    QPointer<TripVenueFiller> self(this);
    m_passRunning = true;
    do {
        m_passAgain = false;
        // The worker gets its own copies, because the lists may change on the UI thread while it
        // runs.
        const QList<FishingTrip> trips = m_trips.trips();
        const DayPositions days = m_days;
        const QList<Venue> venues = m_venues.venues();
        try {
            auto work = [trips, days, venues] { return tripVenueFills(trips, days, venues); };
            QCoro::Task<QList<TripVenueFill>> matching = runOnWorker(work);
            const QList<TripVenueFill> fills = co_await matching;
            if (!self)
                co_return;
            QCoro::Task<int> applying = applyFills(m_db, m_trips, fills);
            co_await applying;
        } catch (const std::exception &e) {
            Log::warn(FishingTripNotifier::kTag, QStringLiteral("Could not set the venues of trips"), e);
        }
        if (!self)
            co_return;
    } while (m_passAgain);
    m_passRunning = false;
    settle();
}

void TripVenueFiller::settle()
{
    // Marked days and a pass can be under way together; the first to finish finds the other still
    // busy, and the last one emits the signal.
    if (!isBusy())
        Q_EMIT idle();
}

TripVenueMatch TripVenueFiller::matchOfDay(const DateTime &day)
{
    return matchTripVenue(m_derived.venueSnapshot(), m_days.value(dayKey(day)), &m_derived.nearbyVenueIndex());
}

QCoro::Task<int> TripVenueFiller::applyFills(DatabaseService &db, FishingTripNotifier &trips, QList<TripVenueFill> fills)
{
    if (fills.isEmpty())
        co_return 0;
    QHash<QString, qsizetype> byId;
    const QList<FishingTrip> &current = trips.trips();
    for (qsizetype i = 0; i < current.size(); ++i)
        byId.insert(current[i].id, i);
    QList<FishingTrip> changed;
    // The pointers refer to the fills parameter, which was taken by value and so lives in the
    // coroutine across the await; it must not be changed after this point.
    QList<const TripVenueFill *> written;
    for (const TripVenueFill &fill : fills) {
        const auto it = byId.constFind(fill.tripId);
        // The trip may have gone, or got a venue, while the match was made.
        if (it == byId.constEnd() || !(mayFill(current[*it]) || mayRecount(current[*it], fill.venueName)))
            continue;
        // The edit starts from the trip as it is now, so changes made to its other fields since
        // the match are kept.
        FishingTrip trip = current[*it];
        trip.venueName = fill.venueName;
        trip.venueMatchedFrom = fill.catchCount;
        changed.append(trip);
        written.append(&fill);
    }
    if (changed.isEmpty())
        co_return 0;
    DatabaseService::WriteBatch batch(db);
    QCoro::Task<void> updating = trips.updateTrips(changed);
    co_await updating;
    // If the update throws, neither this commit nor the log lines below are reached, so only fills
    // that were written get logged.
    batch.commit();
    for (const TripVenueFill *fill : std::as_const(written))
        Log::info(FishingTripNotifier::kTag, QStringLiteral("Set venue of trip %1 to %2 from %3 catches")
                                                 .arg(logDateText(fill->day), fill->venueName)
                                                 .arg(fill->catchCount));
    co_return int(changed.size());
}
