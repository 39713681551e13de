/*
 * Tests WeatherService against an HTTP server that runs in the same process and thread. A test
 * picks a status and a body, the route handler replies with them and records what it was asked,
 * and the test then compares the returned weather, the recorded request and the captured log. The
 * handler and the tests share m_status, m_body and m_seen, which init() resets before each test
 * function and data row. Since the server has no thread of its own, it can answer only while
 * blockingWait lets events be processed. The last two tests use a mute socket, a closed port and a
 * refused URL instead.
 */
#include <QtTest>

#include "services/weather_service.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

using namespace std::chrono_literals;

// QTest stores column values through the meta-type system, so the type is declared there for the
// "expected" column.
Q_DECLARE_METATYPE(std::optional<WeatherData>)

namespace {

// The latest request as the server received it; count tells how many arrived since init().
struct Seen {
    QString path;
    QString query;
    QByteArray authorization;
    int count = 0;
};

} // namespace

class TestWeatherService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void requestShape();
    void answers_data();
    void answers();
    void silentServerHitsTheLimit();
    void unreachableAndRefusedUrls();

private:
    // Builds a new service on each call, so base and limit can differ per test while the network
    // manager is reused. The wait returns once the coroutine has its result, so the local service
    // outlives the fetch. An empty optional means that no weather was obtained.
    std::optional<WeatherData> fetch(const QString &base, DateTime date, double lat, double lng,
                                     std::chrono::milliseconds limit = 2000ms)
    {
        WeatherService service(&m_network, base, limit);
        return blockingWait(service.fetchHistoricalWeather(date, lat, lng));
    }

    QHttpServer m_server;
    QString m_base;
    QNetworkAccessManager m_network;
    Seen m_seen;
    int m_status = 200;
    QByteArray m_body;
};

void TestWeatherService::initTestCase()
{
    m_server.route("/api/weather", [this](const QHttpServerRequest &request) {
        m_seen.path = request.url().path();
        // FullyEncoded keeps percent escapes as they were sent, so a test can tell an escaped plus
        // sign from a bare one.
        m_seen.query = request.url().query(QUrl::FullyEncoded);
        m_seen.authorization = request.value("Authorization");
        ++m_seen.count;
        return QHttpServerResponse("application/json", m_body,
                                   static_cast<QHttpServerResponse::StatusCode>(m_status));
    });
    // Port 0 lets the system pick a free port, so parallel runs do not collide. A result of 0
    // means that listening failed.
    const quint16 port = m_server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port != 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void TestWeatherService::init()
{
    m_seen = {};
    m_status = 200;
    m_body = "{}";
}

void TestWeatherService::requestShape()
{
    LogCapture log;
    const auto weather = fetch(m_base, DateTime::local(2024, 3, 5, 18, 45), 51.5, -0.125);
    QVERIFY(weather);
    // An object with no keys still counts as an answer: default weather, not an empty optional.
    QCOMPARE(*weather, WeatherData{});
    QCOMPARE(m_seen.count, 1);
    QCOMPARE(m_seen.path, QStringLiteral("/api/weather"));
    QCOMPARE(m_seen.query, QStringLiteral("lat=51.5&lng=-0.125&date=2024-03-05"));
    QVERIFY(m_seen.authorization.isEmpty());
    // Comparing the full list also shows that a successful fetch logs nothing beyond this line.
    QCOMPARE(log.lines(), QStringList{"info WeatherService: Fetching weather for 51.5,-0.125 on 2024-03-05"});

    // The local calendar day is used: 23:30 UTC on 30 June is 00:30 on 1 July in Dublin.
    fetch(m_base, DateTime::utc(2024, 6, 30, 23, 30), 52, 7);
    // Holds where the local zone is at least 30 minutes ahead of UTC on that day. Whole numbers
    // keep a decimal, so 52 is sent as 52.0.
    QCOMPARE(m_seen.query, QStringLiteral("lat=52.0&lng=7.0&date=2024-07-01"));
    fetch(m_base, DateTime::local(987, 12, 1), 1e-7, -1e21);
    // Very small and very large values are sent in exponent form. The plus sign of -1e+21 is
    // escaped as %2B, since a bare plus in a query is often read as a space. The year 987 is not
    // padded to four digits.
    QCOMPARE(m_seen.query, QStringLiteral("lat=1e-7&lng=-1e%2B21&date=987-12-01"));
}

void TestWeatherService::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<WeatherData>>("expected");
    QTest::addColumn<QString>("warning"); // empty: none

    // The body holds no conditions text; the service derives it from the code, here 61.
    WeatherData rain;
    rain.weatherCode = 61;
    rain.conditions = QStringLiteral("Slight rain");
    rain.temperatureHighCelsius = 14.0;
    rain.temperatureLowCelsius = 6.5;
    QTest::newRow("code with temperatures")
        << 200 << QByteArray(R"({"weatherCode": 61, "temperatureHighCelsius": 14, "temperatureLowCelsius": 6.5})")
        << std::optional<WeatherData>(rain) << QString();

    // The initialisers are positional and must follow the field order of WeatherData. The
    // conditions text belongs to code 2; the "conditions" key in the body has no effect.
    WeatherData full{21.5, 11.0, 2, QStringLiteral("Partly cloudy"), 18.2, 225.0, 1013.25, 81.0, 0.4};
    QTest::newRow("every key, extra keys ignored")
        << 200
        << QByteArray(R"({"temperatureHighCelsius":21.5,"temperatureLowCelsius":11,"weatherCode":2,)"
                      R"("windSpeedKmh":18.2,"windDirectionDegrees":225,"pressureHpa":1013.25,)"
                      R"("humidityPercent":81,"precipitationMm":0.4,"source":"archive","conditions":"ignored"})")
        << std::optional<WeatherData>(full) << QString();

    // A code without a table entry is kept, but conditions stays at its default. A null value
    // counts as an absent key.
    WeatherData unknownCode;
    unknownCode.weatherCode = 4;
    QTest::newRow("code not in the table") << 200 << QByteArray(R"({"weatherCode": 4, "pressureHpa": null})")
                                           << std::optional<WeatherData>(unknownCode) << QString();
    QTest::newRow("nulls") << 200 << QByteArray(R"({"weatherCode": null, "windSpeedKmh": null})")
                           << std::optional<WeatherData>(WeatherData{}) << QString();

    const auto none = std::optional<WeatherData>();
    // This body would give weather with status 200, so the status alone decides here.
    QTest::newRow("status 500") << 500 << QByteArray(R"({"weatherCode": 61})") << none << "Weather API returned 500";
    QTest::newRow("status 404") << 404 << QByteArray("{}") << none << "Weather API returned 404";
    // A success status is not enough: 201 is refused just like 404 and 500.
    QTest::newRow("status 201") << 201 << QByteArray("{}") << none << "Weather API returned 201";
    QTest::newRow("array body") << 200 << QByteArray(R"([{"weatherCode": 61}])") << none << "Failed to fetch weather";
    QTest::newRow("not json") << 200 << QByteArray("<html>busy</html>") << none << "Failed to fetch weather";
    QTest::newRow("empty body") << 200 << QByteArray("") << none << "Failed to fetch weather";
    QTest::newRow("fractional code") << 200 << QByteArray(R"({"weatherCode": 3.5})") << none
                                     << "Failed to fetch weather";
    // 3.0 is a whole value but is still refused, so the code has to be written as a JSON integer.
    QTest::newRow("code written as a real") << 200 << QByteArray(R"({"weatherCode": 3.0})") << none
                                            << "Failed to fetch weather";
    QTest::newRow("text for a number") << 200 << QByteArray(R"({"pressureHpa": "1013"})") << none
                                       << "Failed to fetch weather";
    QTest::newRow("code as text") << 200 << QByteArray(R"({"weatherCode": "61"})") << none
                                  << "Failed to fetch weather";

    // Values no weather has: the answer is refused (and logged), never stored.
    for (const char *field : {R"({"temperatureHighCelsius": 1e308})", R"({"temperatureLowCelsius": -273.5})",
                              R"({"humidityPercent": -50})", R"({"humidityPercent": 100.5})",
                              R"({"windDirectionDegrees": 99999})", R"({"windDirectionDegrees": -1})",
                              R"({"windSpeedKmh": -3})", R"({"pressureHpa": 5000})", R"({"precipitationMm": -0.1})",
                              R"({"weatherCode": 100})", R"({"weatherCode": -1})"})
        QTest::newRow(field) << 200 << QByteArray(field) << none << "Failed to fetch weather";
    // The edges of the ranges are weather.
    WeatherData edges{-89.2, -100.0, 99, QStringLiteral("Thunderstorm with heavy hail"), 0.0, 360.0, 870.0, 100.0, 0.0};
    // Counterparts of the refused values above: humidity 100 passes where 100.5 fails, and code 99
    // passes where 100 fails.
    QTest::newRow("range edges")
        << 200
        << QByteArray(R"({"temperatureHighCelsius": -89.2, "temperatureLowCelsius": -100, "weatherCode": 99,
                         "windSpeedKmh": 0, "windDirectionDegrees": 360, "pressureHpa": 870, "humidityPercent": 100,
                         "precipitationMm": 0})")
        << std::optional<WeatherData>(edges) << QString();
}

void TestWeatherService::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<WeatherData>, expected);
    QFETCH(QString, warning);
    // init() has already run for this row, so these values replace its defaults; they must be set
    // before the fetch.
    m_status = status;
    m_body = body;

    LogCapture log;
    const auto weather = fetch(m_base, DateTime::local(2024, 5, 18), 53.35, -6.25);
    // A mismatch returns from the test here, so weather can be dereferenced below whenever
    // expected holds a value.
    QCOMPARE(weather.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*weather, *expected);
    const QStringList warnings = log.messages(LogLevel::Warning, "WeatherService");
    QCOMPARE(warnings, warning.isEmpty() ? QStringList{} : QStringList{warning});
    // The generic message does not tell the cause, so its log record has to carry the error.
    if (warning == QLatin1String("Failed to fetch weather"))
        QVERIFY(log.records().last().error.has_value());
}

void TestWeatherService::silentServerHitsTheLimit()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held; // accepted and never answered
    // nextPendingConnection() returns null once the queue is empty, which ends the loop. The
    // sockets are children of the server, so they are freed with it if a check below returns
    // early.
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });

    LogCapture log;
    QElapsedTimer timer;
    timer.start();
    const auto weather = fetch(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()),
                               DateTime::local(2024, 5, 18), 1, 2, 200ms);
    const qint64 elapsed = timer.elapsed();
    QVERIFY(!weather);
    // Exactly one connection: the request reached the server and was not tried again.
    QVERIFY(held.size() == 1);
    // The lower bound sits under the 200 ms limit because timers may fire slightly early; the
    // upper one leaves room for slow machines.
    QVERIFY2(elapsed >= 150 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    QCOMPARE(log.messages(LogLevel::Warning, "WeatherService"), QStringList{"Failed to fetch weather"});
    qDeleteAll(held);
}

void TestWeatherService::unreachableAndRefusedUrls()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // The port must be read before close(), after which serverPort() returns 0. With the listener
    // gone, connecting to this port is refused.
    const quint16 closedPort = probe.serverPort();
    probe.close();

    LogCapture log;
    QVERIFY(!fetch(QStringLiteral("http://127.0.0.1:%1").arg(closedPort), DateTime::local(2024, 5, 18), 1, 2));
    // Plain http to a host that is not this machine is never contacted.
    QVERIFY(!fetch(QStringLiteral("http://weather.example.com"), DateTime::local(2024, 5, 18), 1, 2));
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(log.messages(LogLevel::Warning, "WeatherService"),
             (QStringList{"Failed to fetch weather", "Failed to fetch weather"}));
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because a
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestWeatherService)
#include "test_weather_service.moc"
