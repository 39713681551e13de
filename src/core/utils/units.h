#pragma once
// Units and formatting: every conversion factor, rounding rule and display text for weights,
// lengths, temperatures, wind and pressure. All functions are pure and take the unit system as an
// argument; callers pass the unit system of the settings state.

#include "models/unit_system.h"

#include <QString>

#include <array>
#include <optional>

namespace units {
// Conversion constants.
inline constexpr double kGramsPerOunce = 28.3495;
inline constexpr double kOuncesPerPound = 16.0;
inline constexpr double kGramsPerPound = 453.592; // used when a pound value is entered
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMillimetresPerCentimetre = 10.0;
inline constexpr double kKmhPerMph = 1.60934;
} // namespace units

// The decimal text of `value` with exactly `digits` digits after the decimal point, rounded from
// the exact binary value of the double, halves away from zero (1.005 → "1.00", 0.125 → "0.13").
// digits = 0 gives no decimal point. A result that rounds to zero carries no sign ("0.0").
// NaN and infinities give "NaN", "Infinity", "-Infinity".
QString fixed(double value, int digits);
// `value` rounded to the nearest integer, halves away from zero, written without a decimal point.
QString whole(double value);

QString formatWeight(UnitSystem unitSystem, double grams);
QString formatLength(UnitSystem unitSystem, double mm);
QString formatTemperature(UnitSystem unitSystem, double celsius);
QString formatTemperatureRange(UnitSystem unitSystem, double lowCelsius, double highCelsius);
QString formatWindSpeed(UnitSystem unitSystem, double kmh);
QString formatPressure(double hpa);
QString formatHumidity(double percent);      // whole(percent) + "%"
QString formatPrecipitation(double mm);      // fixed(mm, 1) + " mm"
QString windDirectionToCompass(double degrees);
QString catchCountLabel(qint64 count);

// Conversions between the stored metric units and the units shown in forms.
double celsiusToFahrenheit(double celsius);
double fahrenheitToCelsius(double fahrenheit);
double temperatureToDisplay(UnitSystem unitSystem, double celsius);  // °C or °F
double temperatureFromDisplay(UnitSystem unitSystem, double value);  // back to °C
double windSpeedToDisplay(UnitSystem unitSystem, double kmh);        // km/h or mph
double windSpeedFromDisplay(UnitSystem unitSystem, double value);    // back to km/h

// Number entry: a decimal number (optional sign, digits with an optional fraction, optional
// exponent; blanks around it ignored). Anything else, and values that are not finite, give nothing.
std::optional<double> parseDecimalEntry(const QString &text);

// Catch details form: weight typed in kg (metric) or lb (imperial), stored in grams; length typed
// in cm or in, stored in millimetres. Empty, not a number, zero or negative give nothing.
std::optional<double> weightEntryToGrams(UnitSystem unitSystem, const QString &text);
std::optional<double> lengthEntryToMillimetres(UnitSystem unitSystem, const QString &text);

// Catch edit sheet: grams and millimetres shown and read with no conversion in either system.
// Shown in shortest round-trip form (2500.0); empty or not a number give nothing, zero and
// negative numbers are kept.
QString rawMeasureEntryText(double value);
std::optional<double> rawMeasureFromEntry(const QString &text);

// The eight compass points, each with its label and bearing in degrees.
class WindDirection {
public:
    enum Value { n, ne, e, se, s, sw, w, nw };

    constexpr WindDirection(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static const std::array<WindDirection, 8> &values();
    // The 45° sector centred on each bearing, lower edge included; any real number of degrees.
    static WindDirection fromDegrees(double degrees);

    QString label() const;   // "N", "NE", …
    int degrees() const;     // 0, 45, …
    QString name() const;    // "n", "ne", …
    QString toString() const; // "WindDirection.n"

private:
    Value m_value;
};
