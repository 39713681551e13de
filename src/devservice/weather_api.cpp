/*
 * Answers a request for one day's weather at one position, either with made-up but repeatable
 * values or with those of an upstream provider. weather() checks the parameters and picks the
 * source by the configured mode. The sample path hashes position and date into a seed and draws
 * the values from it, so it needs neither network nor database. The upstream path looks in the
 * weather_cache table first, fetches on a miss, reduces the answer to the same field names and
 * stores it. Only sample answers carry a "source" field.
 */
#include "weather_api.h"

#include "dev_service.h"

#include <QHttpServerRequest>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <numbers>

namespace devservice {

namespace {

// splitmix64: a small generator with a fixed, published algorithm, so the sample values are the same on every
// platform and standard library.
class SampleRandom {
public:
    explicit SampleRandom(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // Unsigned arithmetic wraps modulo 2^64, which the algorithm relies on. The state only
        // moves by a fixed step; the lines below scramble a copy of it.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // largest result is 1 - 2^-53, so 1.0 is never reached.
    double uniform() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
    double between(double low, double high) { return low + (high - low) * uniform(); }
    // Sum of uniforms: a cheap bell shape around 0 with the given spread.
    double bell(double spread) { return (uniform() + uniform() + uniform() - 1.5) * spread; }

private:
    // Moves on with each draw, so a value depends on how many draws came before it.
    quint64 m_state;
};

// FNV-1a in 64 bits. It is used instead of qHash or std::hash because its result is fixed by its
// definition and doesn't vary between runs or libraries.
quint64 fnv1a(const QByteArray &data)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (char c : data) {
        // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended
        // and flip the upper bits of the hash as well.
        hash ^= quint8(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

double round1(double value)
{
    return std::round(value * 10.0) / 10.0;
}

// Long-term daily mean temperature (°C) at a latitude on a day of the year.
double seasonalMean(double latitude, int dayOfYear)
{
    const double absLat = std::abs(latitude);
    // Example for latitude 50: the annual mean is 27 - 0.0073 * 2500 = 8.75 and the swing is 1 +
    // 0.17 * 50 = 9.5, so the curve runs from about -0.75 in winter to 18.25 in summer.
    const double annualMean = 27.0 - 0.0073 * absLat * absLat;
    const double swing = 1.0 + 0.17 * absLat;               // half the summer-winter difference
    const double peakDay = latitude >= 0 ? 200.0 : 17.0;    // mid-July in the north, mid-January in the south
    const double phase = 2.0 * std::numbers::pi * (dayOfYear - peakDay) / 365.25;
    return annualMean + swing * std::cos(phase);
}

// The pattern checks the shape and QDate the calendar: 2023-02-30 matches but gives an invalid
// date, so the result is false. The day may be used only when this returns true.
bool parseDay(const QString &text, QDate *day)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})-(\\d{2})-(\\d{2})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    *day = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return day->isValid();
}

} // namespace

// The same rounded position and date always give the same sequence of draws. Adding, removing or
// moving a draw shifts those after it and so changes the sample weather of existing places and
// days.
Json sampleWeather(double latitude, double longitude, const QDate &day)
{
    // Positions are taken to about a kilometre, so photos of one outing share their weather.
    const QByteArray key = QByteArray::number(std::round(latitude * 100.0) / 100.0, 'f', 2) + '|'
        + QByteArray::number(std::round(longitude * 100.0) / 100.0, 'f', 2) + '|'
        + day.toString(Qt::ISODate).toLatin1();
    SampleRandom random(fnv1a(key));

    // bell(6.0) lies between -9 and 9, so a day strays at most 9 degrees from its seasonal mean.
    // High and low are then set half the daily range to either side, which keeps them at least 4
    // degrees apart before rounding.
    const double mean = seasonalMean(latitude, day.dayOfYear()) + random.bell(6.0);
    const double range = random.between(4.0, 11.0);
    const double high = mean + range / 2.0;
    const double low = mean - range / 2.0;

    // Sky: clear, cloudy, fog, drizzle, rain, showers, thunder, with snow instead of rain when cold.
    const double sky = random.uniform();
    const bool cold = mean < 1.0;
    int code = 0;
    double precipitation = 0.0;
    // The limits are cumulative, so the width of a step is its probability: rain or snow from 0.74
    // to 0.88 takes 14 percent of the days. A limit can't be moved without changing the share of
    // the next step too.
    if (sky < 0.18) {
        code = 0;
    } else if (sky < 0.34) {
        code = 1;
    } else if (sky < 0.50) {
        code = 2;
    } else if (sky < 0.62) {
        code = 3;
    } else if (sky < 0.66) {
        code = random.uniform() < 0.85 ? 45 : 48;
    } else if (sky < 0.74) {
        static constexpr int drizzle[] = {51, 53, 55};
        code = drizzle[random.next() % 3];
        precipitation = random.between(0.2, 2.0);
    } else if (sky < 0.88) {
        static constexpr int rain[] = {61, 63, 65};
        static constexpr int snow[] = {71, 73, 75};
        const int level = int(random.next() % 3);
        code = cold ? snow[level] : rain[level];
        // The amount grows with the level that also picked the code, so the two agree: level 0
        // gives 1 to 6 mm and level 2 gives 3 to 18 mm.
        precipitation = random.between(1.0, 6.0) * (level + 1);
    } else if (sky < 0.97) {
        static constexpr int showers[] = {80, 81, 82};
        const int level = int(random.next() % 3);
        // There are only two codes for the cold case, so levels 1 and 2 share 86 while the amount
        // below still tells them apart.
        code = cold ? (level == 0 ? 85 : 86) : showers[level];
        precipitation = random.between(0.5, 4.0) * (level + 1);
    } else {
        code = cold ? 77 : 95;
        precipitation = cold ? random.between(0.1, 1.0) : random.between(5.0, 25.0);
    }
    // Each branch with precipitation draws from a range that starts above 0, so this test
    // separates wet codes from dry ones. Wet days get more wind, lower pressure and higher
    // humidity.
    const bool wet = precipitation > 0.0;
    const double wind = random.between(3.0, 22.0) + (wet ? random.between(0.0, 18.0) : 0.0);
    const double direction = random.between(0.0, 360.0);
    const double pressure = (wet ? 1004.0 : 1017.0) + random.bell(16.0);
    // bell(18.0) reaches 27 either way, so a wet day could come to 113 percent without the clamp.
    const double humidity = std::clamp((wet ? 86.0 : 70.0) + random.bell(18.0), 25.0, 100.0);

    return Json{{"temperatureHighCelsius", round1(high)},
                {"temperatureLowCelsius", round1(low)},
                {"weatherCode", code},
                {"windSpeedKmh", round1(wind)},
                {"windDirectionDegrees", std::round(direction)},
                {"pressureHpa", round1(pressure)},
                {"humidityPercent", std::round(humidity)},
                {"precipitationMm", round1(precipitation)},
                {"source", "sample"}};
}

WeatherApi::WeatherApi(ServiceContext &context) : m_ctx(context)
{
    m_ctx.db.exec(
        "CREATE TABLE IF NOT EXISTS weather_cache ("
        " cache_key TEXT PRIMARY KEY,"
        " body TEXT NOT NULL,"
        " fetched_at INTEGER NOT NULL)");
}

// Any mode other than "upstream" gives sample values. The checks come first, so both sources
// receive a position in range and a valid date.
Reply WeatherApi::weather(const QHttpServerRequest &request)
{
    const QUrlQuery query = formQuery(request);
    const auto latitude = queryDouble(query, QStringLiteral("lat"));
    const auto longitude = queryDouble(query, QStringLiteral("lng"));
    const auto dateText = queryText(query, QStringLiteral("date"));
    if (!latitude || !longitude || !dateText)
        throw HttpError(400, QStringLiteral("lat, lng and date are required"));
    if (*latitude < -90.0 || *latitude > 90.0 || *longitude < -180.0 || *longitude > 180.0)
        throw HttpError(400, QStringLiteral("lat or lng is out of range"));
    QDate day;
    if (!parseDay(*dateText, &day))
        throw HttpError(400, QStringLiteral("date must be written as YYYY-MM-DD"));

    if (m_ctx.config.weatherMode == QLatin1String("upstream"))
        return jsonReply(upstreamWeather(*latitude, *longitude, day));
    return jsonReply(sampleWeather(*latitude, *longitude, day));
}

Json WeatherApi::upstreamWeather(double latitude, double longitude, const QDate &day)
{
    const QString lat = QString::number(latitude, 'f', 4);
    const QString lng = QString::number(longitude, 'f', 4);
    const QString date = day.toString(Qt::ISODate);
    // Built from the same strings that go into the request below, so a stored answer belongs to
    // exactly that request. Four decimals mean that 47.37121 and 47.37124 share the entry for
    // 47.3712.
    const std::string cacheKey = (lat + QLatin1Char('|') + lng + QLatin1Char('|') + date).toStdString();

    SQLite::Statement cached(m_ctx.db, "SELECT body FROM weather_cache WHERE cache_key = ?");
    cached.bind(1, cacheKey);
    if (cached.executeStep()) {
        const Json body = Json::parse(cached.getColumn(0).getString(), nullptr, false);
        // A stored body that can't be parsed or isn't an object counts as a miss; the fetch below
        // then overwrites it, since the store uses INSERT OR REPLACE.
        if (body.is_object())
            return body;
    }

    static const char *const daily[] = {"temperature_2m_max", "temperature_2m_min", "weather_code",
                                        "wind_speed_10m_max", "wind_direction_10m_dominant",
                                        "pressure_msl_mean", "relative_humidity_2m_mean",
                                        "precipitation_sum"};
    QStringList dailyNames;
    for (const char *name : daily)
        dailyNames << QLatin1String(name);
    QUrl url(m_ctx.config.weatherUpstreamUrl);
    // Starts from the query already in the configured URL, so parameters set there are kept;
    // setQuery() below replaces the whole query.
    QUrlQuery upstreamQuery(url);
    upstreamQuery.addQueryItem(QStringLiteral("latitude"), lat);
    upstreamQuery.addQueryItem(QStringLiteral("longitude"), lng);
    upstreamQuery.addQueryItem(QStringLiteral("start_date"), date);
    upstreamQuery.addQueryItem(QStringLiteral("end_date"), date);
    upstreamQuery.addQueryItem(QStringLiteral("daily"), dailyNames.join(QLatin1Char(',')));
    upstreamQuery.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    url.setQuery(upstreamQuery);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_ctx.config.userAgent);
    // Every failure from here on throws a 502 before the store step, so a failed fetch is never
    // cached and the next request tries again.
    const FetchResult result = fetchBlocking(m_ctx.network, request, kUpstreamTimeoutMs);
    if (!result.answered)
        throw HttpError(502, QStringLiteral("Weather provider unreachable"));
    if (result.status != 200)
        throw HttpError(502, QStringLiteral("Weather provider answered %1").arg(result.status));
    const Json body = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (!body.is_object() || !body.contains("daily") || !body["daily"].is_object())
        throw HttpError(502, QStringLiteral("Weather provider gave an unreadable answer"));
    const Json &days = body["daily"];
    // The provider gives one array per quantity with an entry per day. Start and end date are the
    // same, so entry 0 is the day asked for. A missing, empty or non-numeric entry becomes null,
    // which leaves the other fields usable.
    const auto first = [&](const char *key) -> Json {
        const auto it = days.find(key);
        if (it == days.end() || !it->is_array() || it->empty() || !(*it)[0].is_number())
            return nullptr;
        return (*it)[0];
    };
    Json answer = {{"temperatureHighCelsius", first("temperature_2m_max")},
                   {"temperatureLowCelsius", first("temperature_2m_min")},
                   {"weatherCode", nullptr},
                   {"windSpeedKmh", first("wind_speed_10m_max")},
                   {"windDirectionDegrees", first("wind_direction_10m_dominant")},
                   {"pressureHpa", first("pressure_msl_mean")},
                   {"humidityPercent", first("relative_humidity_2m_mean")},
                   {"precipitationMm", first("precipitation_sum")}};
    const Json code = first("weather_code");
    // The code may arrive as a floating-point number such as 61.0; it is rounded to an integer
    // here. Otherwise the null set above stays, so the key is present either way.
    if (code.is_number())
        answer["weatherCode"] = int(std::lround(code.get<double>()));

    SQLite::Statement store(m_ctx.db,
                            "INSERT OR REPLACE INTO weather_cache(cache_key, body, fetched_at) VALUES (?, ?, ?)");
    store.bind(1, cacheKey);
    // Stores the reduced answer and not the provider's body, so a cache hit can be returned as it
    // is. If the field names change, entries stored earlier still have the old ones.
    store.bind(2, answer.dump());
    store.bind(3, nowSeconds());
    store.exec();
    return answer;
}

} // namespace devservice
