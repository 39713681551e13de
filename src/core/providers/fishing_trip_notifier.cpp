#include "providers/fishing_trip_notifier.h"

#include "services/database_service.h"
#include "utils/log.h"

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
    Q_EMIT changed();
}

QCoro::Task<void> FishingTripNotifier::loadTrips()
{
    QCoro::Task<QList<FishingTrip>> reading = m_db.getAllTrips();
    QList<FishingTrip> trips = co_await reading;
    Log::info(kTag, QStringLiteral("Loaded %1 trips").arg(trips.size()));
    publish(std::move(trips));
}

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
    QList<FishingTrip> next;
    for (const FishingTrip &t : std::as_const(m_trips)) {
        if (t.id != id)
            next.append(t);
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Removed trip: ") + id);
}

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
    QCoro::Task<void> updating = updateTrip(trip);
    co_await updating;
    Log::info(kTag, QStringLiteral("Weather fetched for trip ") + logDateText(trip.date));
    co_return trip;
}
