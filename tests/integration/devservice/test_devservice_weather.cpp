// Weather of the stand-in: deterministic sample weather, parameter checks, and the upstream
// archive mode with its cache (against a small fake provider in the test).

#include "devservice_fixture.h"

#include <QtTest>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

#include <set>

using namespace devtest;

// Checks the weather endpoint in its two modes. In sample mode the values must depend only on
// place and date, so the tests compare answers across services and test averages against the
// seasons. In upstream mode the service asks an HTTP server inside the test, which records the
// queries and can be switched to fail; the length of that record shows whether an answer came from
// the cache. Each test starts its own service, so no cached answer carries over.
class TestDevServiceWeather : public QObject {
    Q_OBJECT

private slots:
    void sampleWeatherIsDeterministicAndComplete()
    {
        QTemporaryDir dir;
        QByteArray first;
        {
            // The block ends this service before the next one starts, so the later match cannot
            // come from a process still holding the answer.
            Service service({}, dir.path());
            const Answer answer = service.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-18");
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.contentType, QByteArray("application/json"));
            first = answer.body;
            QCOMPARE(service.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-18").body, first);
        }
        Service other; // another process, another data folder: the same sample
        QCOMPARE(other.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-18").body, first);

        const Json w = Json::parse(first.constBegin(), first.constEnd());
        // The key is passed as the message, so a failure names the missing or non-numeric field.
        for (const char *key : {"temperatureHighCelsius", "temperatureLowCelsius", "windSpeedKmh",
                                "windDirectionDegrees", "pressureHpa", "humidityPercent", "precipitationMm"})
            QVERIFY2(w[key].is_number(), key);
        QVERIFY(w["weatherCode"].is_number_integer());
        QCOMPARE(w["source"], "sample");
        QVERIFY(w["temperatureHighCelsius"].get<double>() >= w["temperatureLowCelsius"].get<double>());

        // Another day or place gives other weather.
        QVERIFY(other.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-19").body != first);
        QVERIFY(other.get("/api/weather?lat=40.0&lng=-9.05&date=2024-05-18").body != first);
    }

    void sampleWeatherIsPlausible()
    {
        Service service;
        // The codes a sample may use; gaps such as 4 to 44 are not valid answers here.
        static const std::set<int> wmo = {0, 1, 2, 3, 45, 48, 51, 53, 55, 56, 57, 61, 63, 65, 66, 67, 71, 73,
                                          75, 77, 80, 81, 82, 85, 86, 95, 96, 99};
        double galwayJuly = 0, galwayJanuary = 0, sydneyJanuary = 0, sydneyJuly = 0;
        // 28 days exist in any month, so the same loop serves January and July. Adding a 28th of
        // each daily high gives the monthly mean, which evens out single odd days.
        for (int day = 1; day <= 28; ++day) {
            // The lambda returns a number, so it cannot use QVERIFY, which leaves the function
            // with a plain return. qFatal ends the whole run instead.
            const auto high = [&](const char *place, int month) {
                // Month and day are padded to two digits, 7 becoming "07", because the service
                // rejects one-digit months.
                const Json w = service.get(QStringLiteral("/api/weather?%1&date=2023-%2-%3")
                                               .arg(QLatin1String(place)).arg(month, 2, 10, QChar('0'))
                                               .arg(day, 2, 10, QChar('0'))).json();
                const int code = w["weatherCode"].get<int>();
                if (!wmo.count(code))
                    qFatal("code %d is not a WMO weather code", code);
                const double precipitation = w["precipitationMm"].get<double>();
                // Code and amount must agree: from 51 upwards something has to fall, below that
                // nothing may. Code 61 with 0.0 mm fails, and so does code 45 with 0.2 mm.
                if ((code >= 51 && precipitation <= 0.0) || (code < 51 && precipitation != 0.0))
                    qFatal("precipitation %f does not match code %d", precipitation, code);
                const double humidity = w["humidityPercent"].get<double>();
                if (humidity < 0 || humidity > 100)
                    qFatal("humidity %f out of range", humidity);
                return w["temperatureHighCelsius"].get<double>();
            };
            galwayJuly += high("lat=53.27&lng=-9.05", 7) / 28;
            galwayJanuary += high("lat=53.27&lng=-9.05", 1) / 28;
            sydneyJanuary += high("lat=-33.87&lng=151.21", 1) / 28;
            sydneyJuly += high("lat=-33.87&lng=151.21", 7) / 28;
        }
        // The margin is in degrees Celsius between the two monthly means, and the message prints
        // the actual difference.
        QVERIFY2(galwayJuly > galwayJanuary + 8, qPrintable(QString::number(galwayJuly - galwayJanuary)));
        QVERIFY(sydneyJanuary > sydneyJuly + 5); // seasons turn round south of the equator
        QVERIFY(galwayJuly > 10 && galwayJuly < 30);
        QVERIFY(galwayJanuary > -10 && galwayJanuary < 12);
    }

    void badParameters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("nothing") << "";
        QTest::newRow("no lat") << "lng=-9&date=2024-05-18";
        QTest::newRow("no lng") << "lat=53&date=2024-05-18";
        QTest::newRow("no date") << "lat=53&lng=-9";
        QTest::newRow("lat not a number") << "lat=north&lng=-9&date=2024-05-18";
        // Just past the limit, as is the longitude in the next row, so a check that is slightly
        // too loose shows up.
        QTest::newRow("lat beyond the pole") << "lat=90.5&lng=-9&date=2024-05-18";
        QTest::newRow("lng beyond 180") << "lat=53&lng=180.1&date=2024-05-18";
        QTest::newRow("month 13") << "lat=53&lng=-9&date=2024-13-01";
        // Well formed but not in the calendar, so checking the pattern alone is not enough.
        QTest::newRow("30 February") << "lat=53&lng=-9&date=2024-02-30";
        QTest::newRow("date with time") << "lat=53&lng=-9&date=2024-05-18T10:00:00";
        QTest::newRow("one-digit month") << "lat=53&lng=-9&date=2024-5-18";
    }

    void badParameters()
    {
        QFETCH(QString, query);
        Service service;
        const Answer answer = service.get("/api/weather?" + query);
        QCOMPARE(answer.status, 400);
        QVERIFY(answer.json()["message"].is_string());
    }

    void upstreamModeMapsAndCachesTheArchive()
    {
        QHttpServer upstream;
        const quint16 port = upstream.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        QList<QUrlQuery> asked;
        // The handler reads this through its reference on each request, so the test can make the
        // provider fail and recover by changing it.
        int status = 200;
        upstream.route("/v1/archive", [&](const QHttpServerRequest &request) {
            asked.append(request.query());
            if (status != 200)
                return QHttpServerResponse("application/json", QByteArray("{\"error\":true}"),
                                           static_cast<QHttpServerResponse::StatusCode>(status));
            // The reply mixes whole numbers, fractions, a weather code written as 61.0 and a null,
            // to exercise the mapping of each. The daily values are arrays with one entry per day.
            return QHttpServerResponse("application/json", QByteArray(R"({"latitude":53.25,"daily":{
                "time":["2024-05-18"],"temperature_2m_max":[14],"temperature_2m_min":[6.5],
                "weather_code":[61.0],"wind_speed_10m_max":[22.3],"wind_direction_10m_dominant":[250],
                "pressure_msl_mean":[1009.4],"relative_humidity_2m_mean":[88],"precipitation_sum":[null]}})"));
        });

        DevServiceConfig config;
        config.weatherMode = "upstream";
        config.weatherUpstreamUrl = QStringLiteral("http://127.0.0.1:%1/v1/archive").arg(port);
        Service service(config);
        const Answer answer = service.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-18");
        QCOMPARE(answer.status, 200);
        const Json w = answer.json();
        QCOMPARE(w["temperatureHighCelsius"].get<double>(), 14.0);
        QCOMPARE(w["temperatureLowCelsius"].get<double>(), 6.5);
        // The provider's 61.0 must reach the client as the integer 61.
        QVERIFY(w["weatherCode"].is_number_integer());
        QCOMPARE(w["weatherCode"].get<int>(), 61);
        QCOMPARE(w["windSpeedKmh"].get<double>(), 22.3);
        QCOMPARE(w["windDirectionDegrees"].get<double>(), 250.0);
        QCOMPARE(w["pressureHpa"].get<double>(), 1009.4);
        QCOMPARE(w["humidityPercent"].get<double>(), 88.0);
        // A value the provider does not know stays null; turning it into 0 would claim a dry day.
        QVERIFY(w["precipitationMm"].is_null());

        QCOMPARE(asked.size(), 1);
        const QUrlQuery &q = asked.first();
        // Start and end are the same date, so the reply holds a single day.
        QCOMPARE(q.queryItemValue("start_date"), QStringLiteral("2024-05-18"));
        QCOMPARE(q.queryItemValue("end_date"), QStringLiteral("2024-05-18"));
        QCOMPARE(q.queryItemValue("latitude").toDouble(), 53.27);
        QCOMPARE(q.queryItemValue("longitude").toDouble(), -9.05);
        // The commas in the list may arrive percent-encoded, so the value is fully decoded before
        // it is split.
        QVERIFY(q.queryItemValue("daily", QUrl::FullyDecoded).split(',').contains("weather_code"));

        // The same question is answered from the cache.
        QCOMPARE(service.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-18").body, answer.body);
        QCOMPARE(asked.size(), 1);

        // A failing provider is reported as a bad gateway, and nothing is cached.
        status = 500;
        QCOMPARE(service.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-19").status, 502);
        status = 200;
        QCOMPARE(service.get("/api/weather?lat=53.27&lng=-9.05&date=2024-05-19").status, 200);
        // One request for 18 May, one failed and one repeated for 19 May. The cached repeat adds
        // none, and a cached failure would have left the count at 2.
        QCOMPARE(asked.size(), 3);
    }
};

QTEST_MAIN(TestDevServiceWeather)
#include "test_devservice_weather.moc"
