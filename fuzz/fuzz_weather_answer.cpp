// Feeds arbitrary bytes to the weather client's reader of the service's answer body. It may refuse
// the body (an exception, which the client logs); an answer it accepts holds only values inside
// the ranges it promises, and conditions only for a code of the table.
//
//   build-fuzz/bin/fuzz/fuzz_weather_answer -max_len=2048 fuzz/corpus/weather_answer
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "services/weather_service.h"
#include "utils/weather_codes.h"

namespace {
void within(const std::optional<double> &value, double low, double high)
{
    if (value && !(std::isfinite(*value) && *value >= low && *value <= high))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    WeatherData weather;
    try {
        weather = WeatherData::fromJsonBody(body);
    } catch (const std::exception &) {
        return 0;
    }
    within(weather.temperatureHighCelsius, -100, 100);
    within(weather.temperatureLowCelsius, -100, 100);
    within(weather.windSpeedKmh, 0, 500);
    within(weather.windDirectionDegrees, 0, 360);
    within(weather.pressureHpa, 300, 1100);
    within(weather.humidityPercent, 0, 100);
    within(weather.precipitationMm, 0, 2000);
    if (weather.weatherCode && (*weather.weatherCode < 0 || *weather.weatherCode > 99))
        std::abort();
    if (weather.conditions != wmoCodeToCondition(weather.weatherCode))
        std::abort();
    return 0;
}
