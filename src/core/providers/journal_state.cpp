/*
 * Holds trips, catches, pending photos and each venue's points of interest in memory, and computes
 * the lists derived from them. A change awaits its database write, then builds a new list from the
 * current one and emits changed(), so a write that throws leaves the list as it was. TripList
 * listens to trips and catches, gathers their signals with a timer and joins them by day when its
 * value is read. JournalValues creates the other derived values on first request and ties each to
 * the signals of its inputs. The provider functions keep no state between calls.
 */
#include "providers/journal_state.h"

#include "providers/settings_notifier.h"
#include "services/database_service.h"
#include "utils/log.h"

#include <QTimer>

#include <algorithm>

// Without a service the result is an empty source, which fetchWeatherForTrip tests for before
// calling it. Otherwise the source holds the bare pointer, so the service must outlive it.
WeatherSource weatherSourceFor(const WeatherService *service)
{
    if (!service)
        return {};
    return [service](DateTime date, double latitude, double longitude) {
        return service->fetchHistoricalWeather(date, latitude, longitude);
    };
}

QString logDateText(const DateTime &date)
{
    return date.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// ---- JournalHolder ----

JournalHolder::JournalHolder(DatabaseService &db, QString tag, QObject *parent)
    : QObject(parent), m_db(db), m_tag(std::move(tag))
{
}

void JournalHolder::followSettings(SettingsNotifier *settings)
{
    if (!settings)
        return;
    // The root is noted before connecting, so that a later settings change which leaves the root
    // alone does not load again.
    m_lastRoot = settings->state().libraryRootPath;
    if (m_lastRoot) {
        QTimer::singleShot(0, this, [this] { startLoad(); });
    }
    connect(settings, &SettingsNotifier::stateChanged, this, [this, settings] {
        const std::optional<QString> root = settings->state().libraryRootPath;
        // Clearing the root starts no load but is remembered: going from A to unset and back to A
        // loads again, while A to A does not.
        const bool reload = root && root != m_lastRoot;
        m_lastRoot = root;
        if (reload)
            startLoad();
    });
}

void JournalHolder::startLoad()
{
    QPointer<JournalHolder> self(this);
    const QString tag = m_tag;
    auto run = [self, tag]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        try {
            QCoro::Task<void> loading = self->load();
            co_await loading;
        } catch (const std::exception &e) {
            Log::error(tag, QStringLiteral("Load failed"), e);
        }
    };
    QCoro::Task<void> task = run();
    Q_UNUSED(task);
}

// ---- FishingTripNotifier ----

FishingTripNotifier::FishingTripNotifier(DatabaseService &db, WeatherSource weather, QObject *parent)
    : JournalHolder(db, kTag, parent), m_weather(std::move(weather))
{
}

void FishingTripNotifier::publish(QList<FishingTrip> next)
{
    m_trips = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<void> FishingTripNotifier::loadTrips()
{
    QCoro::Task<QList<FishingTrip>> reading = m_db.getAllTrips();
    QList<FishingTrip> trips = co_await reading;
    Log::info(kTag, QStringLiteral("Loaded %1 trips").arg(trips.size()));
    publish(std::move(trips));
}

// The argument may be any time of day, but the stored dates are compared as they are, so a trip is
// found only if its own date is already normalized.
std::optional<FishingTrip> FishingTripNotifier::getTripByDateFromState(const DateTime &date) const
{
    const DateTime day = normalizeDate(date);
    for (const FishingTrip &trip : m_trips) {
        if (trip.date == day)
            return trip;
    }
    return std::nullopt;
}

void FishingTripNotifier::addTripToState(const FishingTrip &trip)
{
    QList<FishingTrip> next = m_trips;
    next.append(trip);
    publish(std::move(next));
}

QCoro::Task<void> FishingTripNotifier::addTrip(FishingTrip trip)
{
    QCoro::Task<void> saving = m_db.saveTrip(trip);
    co_await saving;
    addTripToState(trip);
}

// Replaces the trip with the same id. If there is none, the content stays the same and changed()
// is emitted all the same.
void FishingTripNotifier::updateTripInState(const FishingTrip &trip)
{
    QList<FishingTrip> next = m_trips;
    for (FishingTrip &t : next) {
        if (t.id == trip.id)
            t = trip;
    }
    publish(std::move(next));
}

QCoro::Task<void> FishingTripNotifier::updateTrip(FishingTrip trip)
{
    QCoro::Task<void> saving = m_db.saveTrip(trip);
    co_await saving;
    updateTripInState(trip);
}

QCoro::Task<void> FishingTripNotifier::removeTrip(QString id)
{
    QCoro::Task<void> deleting = m_db.deleteTrip(id);
    co_await deleting;
    // The list is read only after the wait, so changes published during the deletion are kept. An
    // unknown id removes nothing but still publishes.
    QList<FishingTrip> next;
    for (const FishingTrip &t : std::as_const(m_trips)) {
        if (t.id != id)
            next.append(t);
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Removed trip: ") + id);
}

// Looks for the day's trip in memory, then in the database, and creates one only when both have
// none. A trip found in the database is added to the list, so the next call for that day ends at
// the first step. The coordinates are used for a new trip only; an existing one keeps its own.
QCoro::Task<FishingTrip> FishingTripNotifier::ensureTripForDate(DateTime date, double latitude, double longitude)
{
    const DateTime day = normalizeDate(date);
    if (std::optional<FishingTrip> known = getTripByDateFromState(day)) {
        Log::info(kTag, QStringLiteral("Reused existing trip for ") + logDateText(day));
        co_return *known;
    }
    QCoro::Task<std::optional<FishingTrip>> lookup = m_db.getTripByDate(day);
    std::optional<FishingTrip> stored = co_await lookup;
    if (stored) {
        addTripToState(*stored);
        Log::info(kTag, QStringLiteral("Reused existing trip for ") + logDateText(day));
        co_return *stored;
    }
    FishingTrip trip;
    // The trip is stored under the normalized day, not the given time, because
    // getTripByDateFromState looks for exactly that value.
    trip.date = day;
    trip.latitude = latitude;
    trip.longitude = longitude;
    QCoro::Task<void> saving = m_db.saveTrip(trip);
    co_await saving;
    addTripToState(trip);
    Log::info(kTag, QStringLiteral("Created trip for ") + logDateText(day) +
                        QStringLiteral(" (no venue \u2014 user picks later)"));
    co_return trip;
}

// Works on its own copy of the trip and returns it. Without a source or without data the copy
// comes back unchanged and nothing is saved.
QCoro::Task<FishingTrip> FishingTripNotifier::fetchWeatherForTrip(FishingTrip trip)
{
    std::optional<WeatherData> weather;
    if (m_weather) {
        QCoro::Task<std::optional<WeatherData>> fetching = m_weather(trip.date, trip.latitude, trip.longitude);
        weather = co_await fetching;
    }
    if (!weather) {
        Log::warn(kTag, QStringLiteral("No weather data for trip ") + logDateText(trip.date));
        co_return trip;
    }
    trip.temperatureHighCelsius = weather->temperatureHighCelsius;
    trip.temperatureLowCelsius = weather->temperatureLowCelsius;
    trip.weatherCode = weather->weatherCode;
    trip.conditions = weather->conditions;
    trip.windSpeedKmh = weather->windSpeedKmh;
    trip.windDirectionDegrees = weather->windDirectionDegrees;
    trip.pressureHpa = weather->pressureHpa;
    trip.humidityPercent = weather->humidityPercent;
    trip.precipitationMm = weather->precipitationMm;
    // updateTrip saves the whole record and replaces the list entry by id, so a trip that is not
    // in the list is saved but does not appear there.
    QCoro::Task<void> updating = updateTrip(trip);
    co_await updating;
    Log::info(kTag, QStringLiteral("Weather fetched for trip ") + logDateText(trip.date));
    co_return trip;
}

// ---- CatchNotifier ----

CatchNotifier::CatchNotifier(DatabaseService &db, QObject *parent) : JournalHolder(db, kTag, parent) {}

void CatchNotifier::publish(QList<Catch> next)
{
    m_catches = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<void> CatchNotifier::loadCatches()
{
    QCoro::Task<QList<Catch>> reading = m_db.getAllCatches();
    QList<Catch> catches = co_await reading;
    Log::info(kTag, QStringLiteral("Loaded %1 catches").arg(catches.size()));
    publish(std::move(catches));
}

// Returns nullopt, without writing, when any photo path already belongs to a known catch: a new
// catch with [a, b] is refused if another has [b, c]. A catch without photos is never taken for a
// duplicate. The test sees only the list in memory, not the database.
QCoro::Task<std::optional<Catch>> CatchNotifier::addCatch(Catch c)
{
    if (!c.imagePaths.isEmpty()) {
        const QSet<QString> paths(c.imagePaths.cbegin(), c.imagePaths.cend());
        for (const Catch &existing : std::as_const(m_catches)) {
            for (const QString &path : existing.imagePaths) {
                if (paths.contains(path)) {
                    Log::warn(kTag, QStringLiteral("Duplicate catch skipped: ") + c.imagePaths.first());
                    co_return std::nullopt;
                }
            }
        }
    }
    QCoro::Task<void> saving = m_db.saveCatch(c);
    co_await saving;
    // The copy is taken after the wait, so it includes catches that were published while this one
    // was being saved.
    QList<Catch> next = m_catches;
    next.append(c);
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Added catch: ") + c.title + QStringLiteral(" (id=") + c.id + QLatin1Char(')'));
    co_return c;
}

QCoro::Task<void> CatchNotifier::updateCatch(Catch c)
{
    QCoro::Task<void> saving = m_db.saveCatch(c);
    co_await saving;
    QList<Catch> next = m_catches;
    // Iterating by non-const reference detaches next from m_catches, so lists handed out earlier
    // keep their old content.
    for (Catch &existing : next) {
        if (existing.id == c.id)
            existing = c;
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Updated catch: ") + c.id);
}

QCoro::Task<void> CatchNotifier::removeCatch(QString id)
{
    QCoro::Task<void> deleting = m_db.deleteCatch(id);
    co_await deleting;
    // Builds the remaining list afresh; as_const keeps the loop from detaching the shared data.
    QList<Catch> next;
    for (const Catch &c : std::as_const(m_catches)) {
        if (c.id != id)
            next.append(c);
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Removed catch: ") + id);
}

// ---- PendingPhotoNotifier ----

PendingPhotoNotifier::PendingPhotoNotifier(DatabaseService &db, QObject *parent) : JournalHolder(db, kTag, parent)
{
}

void PendingPhotoNotifier::publish(QList<PendingPhoto> next)
{
    m_photos = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<void> PendingPhotoNotifier::loadPendingPhotos()
{
    QCoro::Task<QList<PendingPhoto>> reading = m_db.getAllPendingPhotos();
    QList<PendingPhoto> photos = co_await reading;
    Log::info(kTag, QStringLiteral("Loaded %1 pending photos").arg(photos.size()));
    publish(std::move(photos));
}

QCoro::Task<void> PendingPhotoNotifier::addPendingPhoto(PendingPhoto photo)
{
    QCoro::Task<void> saving = m_db.savePendingPhoto(photo);
    co_await saving;
    // Photos are appended without a test for duplicates, unlike in addCatch.
    QList<PendingPhoto> next = m_photos;
    next.append(photo);
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Added pending photo: ") + photo.imagePath);
}

QCoro::Task<void> PendingPhotoNotifier::removePendingPhoto(QString id)
{
    QCoro::Task<void> deleting = m_db.deletePendingPhoto(id);
    co_await deleting;
    QList<PendingPhoto> next;
    for (const PendingPhoto &p : std::as_const(m_photos)) {
        if (p.id != id)
            next.append(p);
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Removed pending photo: ") + id);
}

// ---- PoiNotifier and its registry ----

PoiNotifier::PoiNotifier(DatabaseService &db, QString venueName, QObject *parent)
    : QObject(parent), m_db(db), m_venueName(std::move(venueName))
{
    // Loading starts with construction, so whoever creates the notifier has to follow changed() to
    // learn of the venue's points. A failed load is logged and leaves the list empty.
    QPointer<PoiNotifier> self(this);
    auto run = [self]() -> QCoro::Task<void> {
        try {
            QCoro::Task<void> loading = self->loadPois();
            co_await loading;
        } catch (const std::exception &e) {
            Log::error(QStringLiteral("PoiProvider"), QStringLiteral("Load failed"), e);
        }
    };
    QCoro::Task<void> task = run();
    Q_UNUSED(task);
}

QCoro::Task<void> PoiNotifier::loadPois()
{
    QCoro::Task<QList<Poi>> reading = m_db.getPoisForVenue(m_venueName);
    QList<Poi> pois = co_await reading;
    m_pois = std::move(pois);
    Q_EMIT changed();
}

QCoro::Task<void> PoiNotifier::addPoi(Poi poi)
{
    QCoro::Task<void> saving = m_db.savePoi(poi);
    co_await saving;
    QList<Poi> next = m_pois;
    next.append(poi);
    m_pois = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<void> PoiNotifier::removePoi(QString id)
{
    QCoro::Task<void> deleting = m_db.deletePoi(id);
    co_await deleting;
    // As in the other notifiers, an id that is not in the list still leads to changed().
    QList<Poi> next;
    for (const Poi &p : std::as_const(m_pois)) {
        if (p.id != id)
            next.append(p);
    }
    m_pois = std::move(next);
    Q_EMIT changed();
}

PoiRegistry::PoiRegistry(DatabaseService &db, QObject *parent) : QObject(parent), m_db(db) {}

PoiNotifier *PoiRegistry::venuePoiProvider(const QString &venueName)
{
    // The reference into the map lets the new notifier fill the slot directly. A QPointer turns
    // null when its object is destroyed, so a later request for that venue creates and loads a new
    // one. The registry is the parent and owns it.
    QPointer<PoiNotifier> &holder = m_holders[venueName];
    if (!holder)
        holder = new PoiNotifier(m_db, venueName, this);
    return holder;
}

void PoiRegistry::setPoiTagFilter(QSet<QString> tags)
{
    // Setting an equal filter emits nothing, which spares every follower a recomputation.
    if (tags == m_tagFilter)
        return;
    m_tagFilter = std::move(tags);
    Q_EMIT poiTagFilterChanged();
}

// ---- derived values ----

namespace {
// normalizeDate goes through the time-zone rules several times per call; the derived lists ask it
// for thousands of dates that fall on far fewer days. Each local day already met is kept as the
// interval [its midnight, the next midnight), and a date inside a known interval is answered from it.
class LocalDayCache {
public:
    // The map goes from a day's start to its end. upper_bound finds the first start after the
    // date, so the entry before it is the only one that can contain it. With 100-200 and 300-400
    // known, 150 steps back to 100 and is a hit; 250 also steps back to 100 but lies past 200, so
    // its day is computed.
    DateTime dayOf(const DateTime &date)
    {
        // The cached intervals are local days, so UTC dates go to normalizeDate directly.
        if (date.isUtc())
            return normalizeDate(date);
        const qint64 us = date.microsecondsSinceEpoch();
        auto it = m_days.upper_bound(us);
        if (it != m_days.begin()) {
            --it;
            if (us < it->second)
                return DateTime::fromMicrosecondsSinceEpoch(it->first);
        }
        const QDate d = date.date();
        const DateTime day = DateTime::local(d.year(), d.month(), d.day());
        // The end comes from the next calendar date and not from adding 24 hours, since a day with
        // a clock change is shorter or longer.
        const QDate n = d.addDays(1);
        const DateTime next = DateTime::local(n.year(), n.month(), n.day());
        // Only an interval that really contains the date is kept; otherwise the day is returned
        // but a later lookup computes it again.
        if (day.microsecondsSinceEpoch() <= us && us < next.microsecondsSinceEpoch())
            m_days.emplace(day.microsecondsSinceEpoch(), next.microsecondsSinceEpoch());
        return day;
    }

private:
    std::map<qint64, qint64> m_days;
};
} // namespace

// Only days with catches give an entry; a trip on a day without any is left out. Catches on 3, 5
// and 3 May give 3 May with two catches and 5 May with one, and sorting puts 5 May first. A day
// without a trip keeps a placeholder that has the day and the first catch's coordinates.
QList<TripWithCatches> tripListProvider(const QList<FishingTrip> &trips, const QList<Catch> &catches)
{
    // Days in order of first appearance, each with its catches in list order.
    LocalDayCache dayCache;
    // Maps a day to its position in days. Positions stay valid while the list grows, which
    // references would not.
    QHash<qint64, qsizetype> dayIndex;
    QList<TripWithCatches> days;
    dayIndex.reserve(catches.size());
    for (const Catch &c : catches) {
        const DateTime day = dayCache.dayOf(c.date);
        const qint64 key = day.microsecondsSinceEpoch();
        auto it = dayIndex.find(key);
        if (it == dayIndex.end()) {
            it = dayIndex.insert(key, days.size());
            TripWithCatches entry;
            entry.trip.date = day;
            entry.trip.latitude = c.latitude;
            entry.trip.longitude = c.longitude;
            days.append(std::move(entry));
        }
        days[*it].catches.append(c);
    }
    // The later trip of a day wins.
    for (const FishingTrip &trip : trips) {
        // Overwrites the placeholder but leaves the collected catches alone.
        const auto it = dayIndex.constFind(dayCache.dayOf(trip.date).microsecondsSinceEpoch());
        if (it != dayIndex.cend())
            days[*it].trip = trip;
    }
    // Newest day first. This has to come last, because sorting makes the positions in dayIndex
    // wrong.
    std::stable_sort(days.begin(), days.end(), [](const TripWithCatches &a, const TripWithCatches &b) {
        return a.trip.date > b.trip.date;
    });
    return days;
}

std::map<DateTime, TripWithCatches> calendarTripsProvider(const QList<TripWithCatches> &tripList, int year,
                                                          int month)
{
    std::map<DateTime, TripWithCatches> result;
    for (const TripWithCatches &entry : tripList) {
        // The month is tested in local time, so an evening trip held as UTC can count for the next
        // local day. Should two entries share a key, emplace keeps the first, which is the one
        // earlier in tripList.
        const QDate local = entry.trip.date.toLocal().date();
        if (local.year() == year && local.month() == month)
            result.emplace(normalizeDate(entry.trip.date), entry);
    }
    return result;
}

QList<QPair<QString, QList<Catch>>> catchesBySpeciesProvider(const QList<Catch> &catches)
{
    QList<QPair<QString, QList<Catch>>> groups;
    QHash<QString, qsizetype> index;
    for (const Catch &c : catches) {
        // Catches without a species belong to no group. Pike, perch, pike gives two groups, pike
        // with two catches and then perch with one.
        if (!c.species)
            continue;
        auto it = index.find(*c.species);
        if (it == index.end()) {
            it = index.insert(*c.species, groups.size());
            groups.append({*c.species, {}});
        }
        groups[*it].second.append(c);
    }
    for (auto &group : groups) {
        // The stable sort keeps catches with equal dates in list order.
        std::stable_sort(group.second.begin(), group.second.end(),
                         [](const Catch &a, const Catch &b) { return a.date > b.date; });
    }
    return groups;
}

QStringList venuePoiTagsProvider(const QList<Poi> &pois)
{
    // The set drops repeated tags but has no fixed order, hence the sort. It compares
    // case-sensitively, so "Zander" comes before "bream".
    QSet<QString> tags;
    for (const Poi &poi : pois) {
        for (const QString &tag : poi.tags)
            tags.insert(tag);
    }
    QStringList sorted(tags.cbegin(), tags.cend());
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return sorted;
}

QList<Poi> filteredVenuePoiProvider(const QList<Poi> &pois, const QSet<QString> &tagFilter)
{
    // An empty filter lets everything through. Otherwise one matching tag is enough, and a point
    // without tags is hidden.
    if (tagFilter.isEmpty())
        return pois;
    QList<Poi> result;
    for (const Poi &poi : pois) {
        if (std::any_of(poi.tags.cbegin(), poi.tags.cend(), [&](const QString &t) { return tagFilter.contains(t); }))
            result.append(poi);
    }
    return result;
}

// ---- TripList ----

TripList::TripList(FishingTripNotifier &trips, CatchNotifier &catches, QObject *parent, int notifyIntervalMs)
    : QObject(parent), m_trips(trips), m_catches(catches), m_notify(new QTimer(this))
{
    // Gathers bursts of input changes into one changed(). At an interval of 100 ms, changes at 0,
    // 30 and 60 ms give a single signal at about 100 ms.
    m_notify->setSingleShot(true);
    m_notify->setInterval(notifyIntervalMs);
    connect(m_notify, &QTimer::timeout, this, &TripList::changed);
    connect(&trips, &FishingTripNotifier::changed, this, &TripList::inputChanged);
    connect(&catches, &CatchNotifier::changed, this, &TripList::inputChanged);
}

void TripList::inputChanged()
{
    // The value is marked stale at once, so a reader gets current data even before changed() is
    // emitted. A running timer is not restarted, since a steady stream of changes would then put
    // the signal off again and again.
    m_dirty = true;
    if (!m_notify->isActive())
        m_notify->start();
}

// Recomputes only if an input has changed since the last read. The reference shows new content
// after a later recomputation, so a caller that needs steady rows must copy the list.
const QList<TripWithCatches> &TripList::value() const
{
    if (m_dirty) {
        m_value = tripListProvider(m_trips.trips(), m_catches.catches());
        m_dirty = false;
    }
    return m_value;
}

JournalValues::JournalValues(TripList &tripList, CatchNotifier &catches, PendingPhotoNotifier &pending,
                             PoiRegistry &pois, QObject *parent)
    : QObject(parent), m_tripList(tripList), m_pois(pois),
      m_bySpecies([&catches] { return catchesBySpeciesProvider(catches.catches()); }),
      m_pendingCount([&pending] { return pendingPhotoCountProvider(pending.photos()); })
{
    // The functions above capture the notifiers by reference, so both must outlive this object.
    m_bySpecies.watch(&catches, &CatchNotifier::changed);
    m_pendingCount.watch(&pending, &PendingPhotoNotifier::changed);
}

// Creates the month's value on first request and returns the same object afterwards. The map's
// unique_ptr owns it, so callers must not delete it. It follows TripList and not the notifiers,
// and so shares the gathered signal and the joined list.
DerivedValue<JournalValues::CalendarMonth> *JournalValues::calendarTrips(int year, int month)
{
    auto &slot = m_months[{year, month}];
    if (!slot) {
        TripList *list = &m_tripList;
        slot = std::make_unique<DerivedValue<CalendarMonth>>(
            [list, year, month] { return calendarTripsProvider(list->value(), year, month); });
        slot->watch(list, &TripList::changed);
    }
    return slot.get();
}

DerivedValue<QStringList> *JournalValues::venuePoiTags(const QString &venueName)
{
    auto &slot = m_tags[venueName];
    if (!slot) {
        PoiNotifier *holder = m_pois.venuePoiProvider(venueName);
        // The function may run after the notifier has been destroyed; the guard then makes it
        // return an empty list.
        QPointer<PoiNotifier> guard(holder);
        slot = std::make_unique<DerivedValue<QStringList>>(
            [guard] { return guard ? venuePoiTagsProvider(guard->pois()) : QStringList(); });
        slot->watch(holder, &PoiNotifier::changed);
    }
    return slot.get();
}

DerivedValue<QList<Poi>> *JournalValues::filteredVenuePois(const QString &venueName)
{
    auto &slot = m_filtered[venueName];
    if (!slot) {
        PoiNotifier *holder = m_pois.venuePoiProvider(venueName);
        QPointer<PoiNotifier> guard(holder);
        PoiRegistry *registry = &m_pois;
        slot = std::make_unique<DerivedValue<QList<Poi>>>([guard, registry] {
            return guard ? filteredVenuePoiProvider(guard->pois(), registry->poiTagFilter()) : QList<Poi>();
        });
        slot->watch(holder, &PoiNotifier::changed);
        // The result depends on two inputs, the venue's points and the shared filter, so it has to
        // follow both signals.
        slot->watch(registry, &PoiRegistry::poiTagFilterChanged);
    }
    return slot.get();
}
