#pragma once
// The library's fishing trips, one per day.

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "models/fishing_trip.h"
#include "providers/journal_holder.h"
#include "services/weather_service.h"
#include "utils/dates.h"

// Historical weather of a day at a position; nothing when there is none.
using WeatherSource = std::function<QCoro::Task<std::optional<WeatherData>>(DateTime, double, double)>;
WeatherSource weatherSourceFor(const WeatherService *service);

// "2024-05-18 00:00:00.000"
QString logDateText(const DateTime &date);

class FishingTripNotifier : public JournalHolder {
    Q_OBJECT
public:
    inline static const QString kTag = QStringLiteral("TripProvider");
    explicit FishingTripNotifier(DatabaseService &db, WeatherSource weather = {}, QObject *parent = nullptr);

    const QList<FishingTrip> &trips() const { return m_trips; }
    void setWeatherSource(WeatherSource weather) { m_weather = std::move(weather); }

    QCoro::Task<void> load() override { return loadTrips(); }
    QCoro::Task<void> loadTrips();
    QCoro::Task<FishingTrip> ensureTripForDate(DateTime date, double latitude, double longitude);
    std::optional<FishingTrip> getTripByDateFromState(const DateTime &date) const;
    void addTripToState(const FishingTrip &trip);
    QCoro::Task<void> addTrip(FishingTrip trip);
    QCoro::Task<void> updateTrip(FishingTrip trip);
    // updateTrip for several trips, published once.
    QCoro::Task<void> updateTrips(QList<FishingTrip> trips);
    void updateTripInState(const FishingTrip &trip);
    QCoro::Task<void> removeTrip(QString id);
    // Gives the trip as stored (with the weather when there was some). A stored trip that got no
    // weather is marked to be asked again at the next start (weatherRetryDue); one that got its
    // weather loses the mark.
    QCoro::Task<FishingTrip> fetchWeatherForTrip(FishingTrip trip);
    // The trip of the day of a catch made by hand or placed from the pending photos, with its
    // weather fetched as a folder sync fetches it when it has none.
    QCoro::Task<FishingTrip> ensureTripWithWeather(DateTime date, double latitude, double longitude);
    // Asks again, five at a time, for the weather of the trips marked after a failed request;
    // once per library and run (the first call after the trips of a library were loaded).
    QCoro::Task<int> retryDueWeather();

private:
    void publish(QList<FishingTrip> next);
    QList<FishingTrip> m_trips;
    WeatherSource m_weather;
    std::optional<QString> m_retriedRoot; // the library whose owed weather was asked again
    bool m_retried = false;
};
