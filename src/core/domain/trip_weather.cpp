/*
 * Carries a trip's weather to the page and back. For display, the summary line and the chips read
 * the trip directly; for editing, weatherFormOf turns metric values into texts,
 * weatherInputFromForm reads them back, and withWeather puts the result into a copy of the trip.
 * Both form functions must be given the same unit system, or the numbers would be converted by the
 * wrong scale. Absent values stay absent all the way round.
 */
#include "domain/trip_weather.h"

#include "utils/units.h"
#include "utils/weather_codes.h"

// The trip is taken by value, so the caller's own object stays unchanged and the fields not set
// here are carried over.
FishingTrip withWeather(FishingTrip trip, const WeatherInput &input)
{
    trip.temperatureHighCelsius = input.temperatureHighCelsius;
    trip.temperatureLowCelsius = input.temperatureLowCelsius;
    trip.weatherCode = input.weatherCode;
    trip.conditions = input.conditions;
    trip.windSpeedKmh = input.windSpeedKmh;
    trip.windDirectionDegrees = input.windDirectionDegrees;
    trip.pressureHpa = input.pressureHpa;
    trip.humidityPercent = input.humidityPercent;
    trip.precipitationMm = input.precipitationMm;
    return trip;
}

bool hasWeatherSummary(const FishingTrip &trip)
{
    // These test presence, not value: a temperature of 0 or a weather code of 0 counts as a
    // summary.
    return trip.temperatureHighCelsius || trip.temperatureLowCelsius || trip.weatherCode || trip.conditions;
}

QString weatherSummaryText(const FishingTrip &trip, UnitSystem unitSystem)
{
    if (!hasWeatherSummary(trip))
        return {};
    QStringList parts;
    // The icon only accompanies the conditions text, so a trip with a code but no conditions adds
    // nothing here.
    if (trip.conditions) {
        const std::optional<QString> icon = wmoCodeToIcon(trip.weatherCode);
        parts << (icon ? *icon + QLatin1Char(' ') + *trip.conditions : *trip.conditions);
    }
    if (trip.temperatureLowCelsius && trip.temperatureHighCelsius)
        parts << formatTemperatureRange(unitSystem, *trip.temperatureLowCelsius, *trip.temperatureHighCelsius);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<WeatherChip> weatherDetailChips(const FishingTrip &trip, UnitSystem unitSystem)
{
    QList<WeatherChip> chips;
    // Wind, pressure, humidity or precipitation alone do not bring up the chips; a temperature,
    // code or conditions text must be there too.
    if (!hasWeatherSummary(trip))
        return chips;
    if (trip.conditions)
        chips.append({QStringLiteral("cloud"), *trip.conditions});
    if (trip.temperatureLowCelsius && trip.temperatureHighCelsius)
        chips.append({QStringLiteral("thermostat"),
                      formatTemperatureRange(unitSystem, *trip.temperatureLowCelsius, *trip.temperatureHighCelsius)});
    if (trip.windSpeedKmh) {
        QString wind = formatWindSpeed(unitSystem, *trip.windSpeedKmh);
        // The direction is appended to the speed and has no chip of its own, so without a speed it
        // is not shown.
        if (trip.windDirectionDegrees)
            wind += QLatin1Char(' ') + windDirectionToCompass(*trip.windDirectionDegrees);
        chips.append({QStringLiteral("air"), wind});
    }
    if (trip.pressureHpa)
        chips.append({QStringLiteral("speed"), formatPressure(*trip.pressureHpa)});
    if (trip.humidityPercent)
        chips.append({QStringLiteral("water_drop"), formatHumidity(*trip.humidityPercent)});
    if (trip.precipitationMm)
        chips.append({QStringLiteral("umbrella"), formatPrecipitation(*trip.precipitationMm)});
    return chips;
}

const QList<int> &weatherSheetCodes()
{
    // Static, so the returned reference stays valid for callers that keep it.
    static const QList<int> codes{0,  1,  2,  3,  45, 48, 51, 53, 55, 61, 63, 65, 66,
                                  67, 71, 73, 75, 77, 80, 81, 82, 85, 86, 95, 96, 99};
    return codes;
}

QString weatherCodeEntryText(int code)
{
    return wmoCodeToCondition(code).value_or(QStringLiteral("Code ") + QString::number(code));
}

WeatherForm weatherFormOf(const FishingTrip &trip, UnitSystem unitSystem)
{
    WeatherForm form;
    form.weatherCode = trip.weatherCode;
    // The stored bearing is replaced by that of its compass point, so saving the form writes the
    // compass point's degrees and not the exact ones.
    if (trip.windDirectionDegrees)
        form.windDirectionDegrees = WindDirection::fromDegrees(*trip.windDirectionDegrees).degrees();
    // Converted before rounding, so the one decimal is in the unit the user sees: 20 °C gives 68.0
    // in imperial units.
    if (trip.temperatureHighCelsius)
        form.high = fixed(temperatureToDisplay(unitSystem, *trip.temperatureHighCelsius), 1);
    if (trip.temperatureLowCelsius)
        form.low = fixed(temperatureToDisplay(unitSystem, *trip.temperatureLowCelsius), 1);
    if (trip.windSpeedKmh)
        form.windSpeed = fixed(windSpeedToDisplay(unitSystem, *trip.windSpeedKmh), 1);
    // Shown without decimals, and saving reads this text back: 1013.4 becomes 1013.
    if (trip.pressureHpa)
        form.pressure = fixed(*trip.pressureHpa, 0);
    if (trip.humidityPercent)
        form.humidity = fixed(*trip.humidityPercent, 0);
    if (trip.precipitationMm)
        form.precipitation = fixed(*trip.precipitationMm, 1);
    return form;
}

WeatherInput weatherInputFromForm(const WeatherForm &form, UnitSystem unitSystem)
{
    // Tests for a value before converting, so a blank field stays absent instead of turning into
    // the metric equivalent of 0.
    auto temperature = [unitSystem](const QString &text) -> std::optional<double> {
        const std::optional<double> value = parseDecimalEntry(text);
        return value ? std::optional<double>(temperatureFromDisplay(unitSystem, *value)) : std::nullopt;
    };
    WeatherInput input;
    input.temperatureHighCelsius = temperature(form.high);
    input.temperatureLowCelsius = temperature(form.low);
    input.weatherCode = form.weatherCode;
    // Conditions are derived again from the code, so text the trip held before is replaced on
    // saving, and no code means no conditions.
    input.conditions = form.weatherCode ? wmoCodeToCondition(form.weatherCode) : std::nullopt;
    if (const std::optional<double> wind = parseDecimalEntry(form.windSpeed))
        input.windSpeedKmh = windSpeedFromDisplay(unitSystem, *wind);
    if (form.windDirectionDegrees)
        input.windDirectionDegrees = *form.windDirectionDegrees;
    // These three have the same unit in the form and in the trip, so the parsed number is stored
    // without conversion.
    input.pressureHpa = parseDecimalEntry(form.pressure);
    input.humidityPercent = parseDecimalEntry(form.humidity);
    input.precipitationMm = parseDecimalEntry(form.precipitation);
    return input;
}

QString temperatureUnitText(UnitSystem unitSystem)
{
    // Any system other than imperial reads as Celsius; the wind unit below follows the same rule.
    return unitSystem == UnitSystem::imperial ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
}

QString windSpeedUnitText(UnitSystem unitSystem)
{
    return unitSystem == UnitSystem::imperial ? QStringLiteral("mph") : QStringLiteral("km/h");
}
