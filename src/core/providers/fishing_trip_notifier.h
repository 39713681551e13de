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
    void updateTripInState(const FishingTrip &trip);
    QCoro::Task<void> removeTrip(QString id);
    // Gives the trip as stored (with the weather when there was some).
    QCoro::Task<FishingTrip> fetchWeatherForTrip(FishingTrip trip);

private:
    void publish(QList<FishingTrip> next);
    QList<FishingTrip> m_trips;
    WeatherSource m_weather;
};
