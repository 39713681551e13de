/*
 * Holds the trips in memory and in the database and fills in their weather. Saves and deletions
 * are awaited in the database before the list changes and announce() is called.
 * ensureTripWithWeather() gets the day's trip from ensureTripForDate() and hands it to
 * fetchWeatherForTrip(), which stores an answer through updateTrip() or leaves weatherRetryDue set
 * on the stored trip. retryDueWeather() later picks up the trips with that mark. Changes match
 * trips by id, lookups for a date by normalised day.
 */
#include "providers/fishing_trip_notifier.h"

#include "services/database_service.h"
#include "utils/log.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <vector>

// A null service gives an empty function, which fetchWeatherForTrip() treats like an answer
// without data. The returned function keeps only the pointer, so the service must outlive it.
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


FishingTripNotifier::FishingTripNotifier(DatabaseService &db, WeatherSource weather, QObject *parent)
    : JournalHolder(db, kTag, parent), m_weather(std::move(weather))
{
}

void FishingTripNotifier::publish(QList<FishingTrip> next)
{
    m_trips = std::move(next);
    announce();
}

QCoro::Task<void> FishingTripNotifier::loadTrips()
{
    QCoro::Task<QList<FishingTrip>> reading = m_db.getAllTrips();
    QList<FishingTrip> trips = co_await reading;
    Log::info(kTag, QStringLiteral("Loaded %1 trips").arg(trips.size()));
    publish(std::move(trips));
}

// The first match in list order wins. Only the given date is normalised, so a trip is found only
// if its own date is already a normalised day.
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
    // The list is the holder's own: a watcher's copy is left as it was (implicit sharing).
    m_trips.append(trip);
    announce();
}

QCoro::Task<void> FishingTripNotifier::addTrip(FishingTrip trip)
{
    QCoro::Task<void> saving = m_db.saveTrip(trip);
    co_await saving;
    addTripToState(trip);
}

// Changes the list only, not the database. An id that is not in the list replaces nothing, but the
// change is still announced.
void FishingTripNotifier::updateTripInState(const FishingTrip &trip)
{
    for (qsizetype i = 0; i < m_trips.size(); ++i) {
        if (m_trips.at(i).id == trip.id)
            m_trips[i] = trip;
    }
    announce();
}

QCoro::Task<void> FishingTripNotifier::updateTrip(FishingTrip trip)
{
    QCoro::Task<void> saving = m_db.saveTrip(trip);
    co_await saving;
    updateTripInState(trip);
}

QCoro::Task<void> FishingTripNotifier::updateTrips(QList<FishingTrip> trips)
{
    // The saves run one after another. If one throws, the earlier trips are already stored while
    // the list stays as it was.
    for (FishingTrip &trip : trips) {
        QCoro::Task<void> saving = m_db.saveTrip(trip);
        co_await saving;
    }
    // Built after the saves, from the ids the trips carry by then; if an id is repeated, the last
    // trip with it wins.
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < trips.size(); ++i)
        byId.insert(trips[i].id, i);
    for (qsizetype i = 0; i < m_trips.size(); ++i) {
        const auto it = byId.constFind(m_trips.at(i).id);
        if (it != byId.constEnd())
            m_trips[i] = trips[*it];
    }
    announce();
}

QCoro::Task<void> FishingTripNotifier::removeTrip(QString id)
{
    QCoro::Task<void> deleting = m_db.deleteTrip(id);
    co_await deleting;
    m_trips.removeIf([&](const FishingTrip &t) { return t.id == id; });
    announce();
    Log::info(kTag, QStringLiteral("Removed trip: ") + id);
}

// Tries the list, then the database, then creates a trip. The position is used only for a new
// trip; one that is found keeps its own.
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
        // The trip was stored but not in the list, so it is added there without another save.
        addTripToState(*stored);
        Log::info(kTag, QStringLiteral("Reused existing trip for ") + logDateText(day));
        co_return *stored;
    }
    FishingTrip trip;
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

QCoro::Task<FishingTrip> FishingTripNotifier::fetchWeatherForTrip(FishingTrip trip)
{
    QPointer<FishingTripNotifier> self(this);
    const QString tag = kTag;
    std::optional<WeatherData> weather;
    if (m_weather) {
        // A copy in the coroutine frame, so that setWeatherSource() or the end of this object
        // during the wait does not destroy the function being run.
        const WeatherSource source = m_weather;
        QCoro::Task<std::optional<WeatherData>> fetching = source(trip.date, trip.latitude, trip.longitude);
        weather = co_await fetching;
    }
    if (!weather) {
        Log::warn(tag, QStringLiteral("No weather data for trip ") + logDateText(trip.date));
        // The weather fields stay as they were; the stored trip only owes a request.
        if (self && !trip.id.isEmpty()) {
            const auto it = std::find_if(m_trips.cbegin(), m_trips.cend(),
                                         [&](const FishingTrip &t) { return t.id == trip.id; });
            // The mark goes onto the list's current trip, not onto the argument, so edits made
            // during the wait are kept. A trip already marked is not written again, and the caller
            // gets its argument back without the mark.
            if (it != m_trips.cend() && !it->weatherRetryDue) {
                FishingTrip owed = *it;
                owed.weatherRetryDue = true;
                QCoro::Task<void> marking = updateTrip(owed);
                co_await marking;
            }
        }
        co_return trip;
    }
    if (!self)
        co_return trip;
    // The answer can take seconds: the trip may have been edited or removed meanwhile. The weather
    // goes onto the trip as it is now; a trip that is gone stays gone.
    FishingTrip current = trip;
    // Without an id there is nothing to look up, so the weather goes onto the argument itself.
    if (!trip.id.isEmpty()) {
        const auto it = std::find_if(m_trips.cbegin(), m_trips.cend(),
                                     [&](const FishingTrip &t) { return t.id == trip.id; });
        if (it == m_trips.cend()) {
            Log::warn(tag, QStringLiteral("Trip removed before its weather arrived: ") + logDateText(trip.date));
            co_return trip;
        }
        current = *it;
    }
    current.temperatureHighCelsius = weather->temperatureHighCelsius;
    current.temperatureLowCelsius = weather->temperatureLowCelsius;
    current.weatherCode = weather->weatherCode;
    current.conditions = weather->conditions;
    current.windSpeedKmh = weather->windSpeedKmh;
    current.windDirectionDegrees = weather->windDirectionDegrees;
    current.pressureHpa = weather->pressureHpa;
    current.humidityPercent = weather->humidityPercent;
    current.precipitationMm = weather->precipitationMm;
    current.weatherRetryDue = false;
    QCoro::Task<void> updating = updateTrip(current);
    co_await updating;
    Log::info(tag, QStringLiteral("Weather fetched for trip ") + logDateText(current.date));
    co_return current;
}

QCoro::Task<FishingTrip> FishingTripNotifier::ensureTripWithWeather(DateTime date, double latitude, double longitude)
{
    QCoro::Task<FishingTrip> ensuring = ensureTripForDate(date, latitude, longitude);
    FishingTrip trip = co_await ensuring;
    // One of these four values is enough to count as having weather: a trip with only a low
    // temperature is not asked for again.
    if (trip.temperatureHighCelsius || trip.temperatureLowCelsius || trip.weatherCode || trip.conditions)
        co_return trip;
    QCoro::Task<FishingTrip> fetching = fetchWeatherForTrip(trip);
    co_return co_await fetching;
}

QCoro::Task<int> FishingTripNotifier::retryDueWeather()
{
    // Before the trips are loaded this returns 0 without using up the attempt. Only the last root
    // is remembered, so going from library A to B and back to A asks for A again.
    const std::optional<QString> root = m_db.root();
    if (!isLoaded() || (m_retried && m_retriedRoot == root))
        co_return 0;
    // Set before the first wait, so a second call made while requests are running returns 0
    // instead of asking twice.
    m_retried = true;
    m_retriedRoot = root;
    // Copies of the trips, because the list is changed by the fetches while the loop below still
    // runs.
    QList<FishingTrip> due;
    for (const FishingTrip &trip : std::as_const(m_trips))
        if (trip.weatherRetryDue)
            due.append(trip);
    if (due.isEmpty())
        co_return 0;
    Log::info(kTag, QStringLiteral("Asking again for the weather of %1 trips").arg(due.size()));
    QPointer<FishingTripNotifier> self(this);
    int fetched = 0;
    constexpr qsizetype kBatch = 5;
    for (qsizetype start = 0; start < due.size(); start += kBatch) {
        // A QCoro task starts running when it is created, so the requests of a batch overlap and
        // the inner loop only collects their results. With 12 due trips the batches hold 5, 5 and
        // 2.
        std::vector<QCoro::Task<FishingTrip>> batch;
        for (qsizetype k = start; k < std::min(start + kBatch, due.size()); ++k)
            batch.push_back(fetchWeatherForTrip(due[k]));
        for (QCoro::Task<FishingTrip> &fetching : batch) {
            // Caught per trip, so one failed save does not keep the rest of the batch from being
            // collected.
            try {
                const FishingTrip got = co_await fetching;
                // An answer with none of these four values, for example wind only, is stored but
                // not counted.
                if (got.temperatureHighCelsius || got.temperatureLowCelsius || got.weatherCode || got.conditions)
                    ++fetched;
            } catch (const std::exception &e) {
                Log::warn(kTag, QStringLiteral("Could not store the weather of a trip"), e);
            }
        }
        // The next batch would call a member function of this object, so the loop ends here once
        // it is gone.
        if (!self)
            co_return fetched;
    }
    co_return fetched;
}
