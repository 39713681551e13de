#pragma once
// A trip's weather as the trip page shows and edits it: the one-line summary, the detail chips,
// and the weather edit form (texts in the user's units, read back into metric values).

#include "models/fishing_trip.h"
#include "models/unit_system.h"

#include <QList>
#include <QString>

#include <optional>

// The nine weather fields of a trip, each optional.
struct WeatherInput {
    std::optional<double> temperatureHighCelsius;
    std::optional<double> temperatureLowCelsius;
    std::optional<int> weatherCode;
    std::optional<QString> conditions;
    std::optional<double> windSpeedKmh;
    std::optional<double> windDirectionDegrees;
    std::optional<double> pressureHpa;
    std::optional<double> humidityPercent;
    std::optional<double> precipitationMm;
    bool operator==(const WeatherInput &) const = default;
};

// `trip` with all nine weather fields replaced by the input's (absent values clear the field).
FishingTrip withWeather(FishingTrip trip, const WeatherInput &input);

// Whether the trip has a high or low temperature, a weather code or conditions text.
bool hasWeatherSummary(const FishingTrip &trip);

// The summary line: the code's icon and the conditions, then " · " and the temperature range when
// both temperatures are present. Empty when the trip has no summary.
QString weatherSummaryText(const FishingTrip &trip, UnitSystem unitSystem);

// One chip of the detail card: an icon name of the app's icon set and its text.
struct WeatherChip {
    QString icon;
    QString text;
    bool operator==(const WeatherChip &) const = default;
};
// Conditions, temperature range, wind, pressure, humidity, precipitation — each when present.
QList<WeatherChip> weatherDetailChips(const FishingTrip &trip, UnitSystem unitSystem);

// The codes the edit sheet offers, in order (the freezing drizzle codes are not offered).
const QList<int> &weatherSheetCodes();
// "Conditions" entry text of a code: its condition text, or "Code " + the code.
QString weatherCodeEntryText(int code);

// The edit form: the chosen code and compass bearing, and the texts of the number fields.
struct WeatherForm {
    std::optional<int> weatherCode;         // may be a code the sheet does not offer (kept as it is)
    std::optional<int> windDirectionDegrees; // a compass point's bearing (0, 45, … 315) or none
    QString high;
    QString low;
    QString windSpeed;
    QString pressure;
    QString humidity;
    QString precipitation;
    bool operator==(const WeatherForm &) const = default;
};
// The form for the trip's current weather, temperatures and wind in the display units.
WeatherForm weatherFormOf(const FishingTrip &trip, UnitSystem unitSystem);
// What saving the form gives: numbers read (blank or not a number → absent), temperatures and wind
// back to metric, conditions from the code.
WeatherInput weatherInputFromForm(const WeatherForm &form, UnitSystem unitSystem);

QString temperatureUnitText(UnitSystem unitSystem); // "°C" or "°F"
QString windSpeedUnitText(UnitSystem unitSystem);   // "km/h" or "mph"
