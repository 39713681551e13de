#pragma once
// Historical daily weather for one position and day.
//
// "sample" mode (the default) makes the weather up: the values are SAMPLE DATA, not observations.
// They are deterministic (the same position and day always give the same answer) and plausible:
// the temperature follows a seasonal curve whose mean and swing depend on latitude, and a seeded
// generator picks cloud, rain, snow, wind, pressure and humidity around it, with WMO weather codes.
//
// "upstream" mode asks an archive provider (the Open-Meteo archive API form: daily
// temperature_2m_max/min, weather_code, wind_speed_10m_max, wind_direction_10m_dominant,
// pressure_msl_mean, relative_humidity_2m_mean, precipitation_sum) and caches each answer in SQLite.

#include "http_support.h"

#include <QDate>

class QHttpServerRequest;

namespace devservice {

// The answer object for one day; every member is a number (weatherCode an integer) or null.
Json sampleWeather(double latitude, double longitude, const QDate &day);

class WeatherApi {
public:
    explicit WeatherApi(ServiceContext &context);

    Reply weather(const QHttpServerRequest &request);

private:
    Json upstreamWeather(double latitude, double longitude, const QDate &day);

    ServiceContext &m_ctx;
};

} // namespace devservice
