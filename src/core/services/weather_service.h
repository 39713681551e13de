#pragma once
// WeatherService: the historical weather of one day at one position, from the service's
// GET /api/weather. Stateless: every call makes its own client and never raises.

#include "utils/dates.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

struct WeatherData {
    std::optional<double> temperatureHighCelsius;
    std::optional<double> temperatureLowCelsius;
    std::optional<int> weatherCode;      // WMO code
    std::optional<QString> conditions;   // condition text of the code, when the code is known
    std::optional<double> windSpeedKmh;
    std::optional<double> windDirectionDegrees;
    std::optional<double> pressureHpa;
    std::optional<double> humidityPercent;
    std::optional<double> precipitationMm;

    bool operator==(const WeatherData &) const = default;

    // Decodes the answer body. Raises std::runtime_error for a body that is not a JSON object, a
    // "weatherCode" that is not a JSON integer, or another key that is not a number (null and
    // missing keys give absent fields), and for a value outside its range: temperatures
    // -100..100 °C, code 0..99, wind 0..500 km/h, direction 0..360°, pressure 300..1100 hPa,
    // humidity 0..100 %, precipitation 0..2000 mm.
    static WeatherData fromJsonBody(const QByteArray &body);
};

class WeatherService {
public:
    inline static const QString kTag = QStringLiteral("WeatherService");
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    explicit WeatherService(QNetworkAccessManager *network, QString baseUrl,
                            std::chrono::milliseconds timeout = kDefaultTimeout);

    // The request's day as "2024-05-18" (local calendar day of `date`, year unpadded).
    static QString dateText(const DateTime &date);

    // Gives nothing when no weather could be had (status other than 200, network failure,
    // time-out, malformed body); each failure writes one warning line.
    QCoro::Task<std::optional<WeatherData>> fetchHistoricalWeather(DateTime date, double latitude,
                                                                   double longitude) const;

private:
    QNetworkAccessManager *m_network;
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
};
