/*
 * Fetches the weather of one day at one position from the service and turns the JSON answer into
 * range-checked values. fetchHistoricalWeather() formats the day and coordinates, sends them
 * through a ServiceClient and gives the body of a 200 answer to fromJsonBody(). The field helpers
 * treat an absent or null field as no value, but throw on a wrong type or an impossible number, so
 * one bad field refuses the whole answer. The fetch catches these exceptions, logs them and
 * returns no value.
 */
#include "services/weather_service.h"

#include "services/service_client.h"
#include "utils/log.h"
#include "utils/numbers.h"
#include "utils/weather_codes.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace {

// Whole numbers are accepted and widened, so 12 becomes 12.0, while the quoted text "12" throws.
std::optional<double> numberField(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw std::runtime_error(std::string("Weather field \"") + key + "\" is not a number: " + it->dump());
    return it->get<double>();
}

// A field's value within [low, high]; the answer is refused otherwise (1e308 °C, humidity -50 %
// and the like are a broken or hostile service, not weather).
template <typename T>
std::optional<T> inRange(std::optional<T> value, const char *key, double low, double high)
{
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused as
    // well. Both bounds are allowed, and an empty optional passes through untouched.
    if (value && !(double(*value) >= low && double(*value) <= high))
        throw std::runtime_error(std::string("Weather field \"") + key + "\" is out of range: " +
                                 QString::number(double(*value), 'g', 17).toStdString());
    return value;
}

std::optional<int> integerField(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned and negative ones as signed, and
    // is_number_integer() is true for both, so the unsigned case has to come first: 3 takes this
    // branch, -3 the next.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value <= std::uint64_t(std::numeric_limits<int>::max()))
            return int(value);
    } else if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return int(value);
    }
    // Reached by wrong types and by integers that do not fit an int: 3000000000 exceeds 2147483647
    // and ends here instead of wrapping. So does 3.0, which the parser stores as a floating-point
    // number.
    throw std::runtime_error(std::string("Weather field \"") + key + "\" is not an integer: " + it->dump());
}

// A query value exactly as written: '+' would read back as a blank.
QString queryValue(QString text)
{
    return text.replace(QLatin1Char('+'), QStringLiteral("%2B"));
}

} // namespace

WeatherData WeatherData::fromJsonBody(const QByteArray &body)
{
    // The end pointer bounds the parse by the array's size. Malformed or empty input throws here.
    const nlohmann::json json = nlohmann::json::parse(body.constData(), body.constData() + body.size());
    // find() on something other than an object reports every key as absent, so without this check
    // an answer such as [] would pass as weather with all fields empty.
    if (!json.is_object())
        throw std::runtime_error("Weather answer is not a JSON object");
    WeatherData data;
    // Ranges: beyond the records ever observed on Earth, with room to spare; WMO codes are 0-99.
    data.temperatureHighCelsius = inRange(numberField(json, "temperatureHighCelsius"), "temperatureHighCelsius", -100, 100);
    data.temperatureLowCelsius = inRange(numberField(json, "temperatureLowCelsius"), "temperatureLowCelsius", -100, 100);
    data.weatherCode = inRange(integerField(json, "weatherCode"), "weatherCode", 0, 99);
    // The condition is derived from the code once that has passed its range check; it is not read
    // from the answer.
    data.conditions = wmoCodeToCondition(data.weatherCode);
    data.windSpeedKmh = inRange(numberField(json, "windSpeedKmh"), "windSpeedKmh", 0, 500);
    data.windDirectionDegrees = inRange(numberField(json, "windDirectionDegrees"), "windDirectionDegrees", 0, 360);
    data.pressureHpa = inRange(numberField(json, "pressureHpa"), "pressureHpa", 300, 1100);
    data.humidityPercent = inRange(numberField(json, "humidityPercent"), "humidityPercent", 0, 100);
    data.precipitationMm = inRange(numberField(json, "precipitationMm"), "precipitationMm", 0, 2000);
    return data;
}

// The base URL is not checked here. If it breaks the transport rule, ServiceClient throws during
// each fetch, and the fetch ends with a warning and no value.
WeatherService::WeatherService(QNetworkAccessManager *network, QString baseUrl, std::chrono::milliseconds timeout)
    : m_network(network), m_baseUrl(std::move(baseUrl)), m_timeout(timeout)
{
}

QString WeatherService::dateText(const DateTime &date)
{
    // The day is the local calendar day, which can differ from the UTC one: 23:30 UTC on the 4th
    // is already the 5th at UTC+2.
    const QDate day = date.toLocal().date();
    // Month and day are padded to two digits, so month 5 is written as "05".
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<std::optional<WeatherData>> WeatherService::fetchHistoricalWeather(DateTime date, double latitude,
                                                                               double longitude) const
{
    // Copy what the request needs: nothing of `this` is used after the first suspension.
    QNetworkAccessManager *const network = m_network;
    const QString baseUrl = m_baseUrl;
    const auto timeout = m_timeout;

    const QString day = dateText(date);
    const QString lat = shortestDecimal(latitude);
    const QString lng = shortestDecimal(longitude);
    try {
        // Built inside the try block because its constructor can throw. It lives in the coroutine
        // frame, so it outlasts the wait below.
        const ServiceClient client(network, baseUrl);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("lat"), queryValue(lat));
        query.addQueryItem(QStringLiteral("lng"), queryValue(lng));
        query.addQueryItem(QStringLiteral("date"), day);
        Log::info(kTag, QStringLiteral("Fetching weather for ") + lat + QLatin1Char(',') + lng +
                            QStringLiteral(" on ") + day);

        const ServiceResponse response =
            co_await client.get(QStringLiteral("/api/weather"), query, HeaderList{}, timeout);
        if (!response.answered())
            throw std::runtime_error(
                (response.failure == ServiceResponse::Failure::Timeout ? std::string("Weather request timed out: ")
                                                                       : std::string("Weather request failed: ")) +
                response.errorText.toStdString());
        // Any other status, even another success code such as 204, means no weather. It is logged
        // with its number and does not go through the exception path.
        if (response.status != 200) {
            Log::warn(kTag, QStringLiteral("Weather API returned ") + QString::number(response.status));
            co_return std::nullopt;
        }
        co_return WeatherData::fromJsonBody(response.body);
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Failed to fetch weather"), e);
    }
    // Reached after a caught exception. The caller sees the same empty result for a time-out, a
    // refused answer or a bad status; only the log tells them apart.
    co_return std::nullopt;
}
