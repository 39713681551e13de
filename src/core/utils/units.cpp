/*
 * Turns measurements into display text and typed text back into numbers. The format functions
 * convert from metric where the unit system asks for it, then leave the rounding to fixed or
 * whole. In the other direction the entry functions go through parseDecimalEntry, which settles
 * what counts as a number before a factor is applied. WindDirection is a small value type whose
 * enum order ties together its labels, its bearings and the lookup from degrees.
 */
#include "utils/units.h"

#include "utils/numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// A GCC and Clang extension type; __extension__ keeps pedantic warnings quiet. The products in
// fixed can need up to 117 bits.
__extension__ using Uint128 = unsigned __int128;

// Below this bound a magnitude fits qint64 and uint64_t, so the casts in fixed and whole are
// defined; from here up integralText takes over.
constexpr double kTwoTo63 = 9223372036854775808.0;

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// Exact decimal text of a non-negative integral double (used only beyond 2^63).
QString integralText(double value)
{
    char buffer[400];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer, int(res.ptr - buffer));
}

Uint128 powerOfTen(int exponent)
{
    Uint128 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// Positive remainder in [0, 360).
double modulo360(double degrees)
{
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360.0;
    if (r >= 360.0) // -1e-20 + 360 rounds to 360
        r = 0.0;
    return r;
}

} // namespace

QString fixed(double value, int digits)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // The cap of 18 keeps the arithmetic exact: a 53-bit mantissa times 10^19 stays below 2^117,
    // and kept, at most 10^18, fits 64 bits.
    digits = std::clamp(digits, 0, 18);
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    if (magnitude >= kTwoTo63) { // integral already: no fraction to round
        QString text = (negative ? QStringLiteral("-") : QString()) + integralText(magnitude);
        if (digits > 0)
            text += QLatin1Char('.') + QString(digits, QLatin1Char('0'));
        return text;
    }

    const double integral = std::trunc(magnitude);
    const double fraction = magnitude - integral; // exact
    std::uint64_t intPart = std::uint64_t(integral);

    // fraction = mantissa * 2^-shift exactly; the first digits+1 decimals are
    // floor(fraction * 10^(digits+1)), computed without any rounding.
    Uint128 scaled = 0;
    if (fraction != 0.0) {
        int exponent = 0;
        const double m = std::frexp(fraction, &exponent); // fraction = m * 2^exponent, m in [0.5, 1)
        // A double has 53 significant bits, so m * 2^53 is a whole number. For 0.125 with two
        // digits, m is 0.5 and exponent -2: mantissa is 2^52, shift is 55, and 2^52 * 1000 >> 55
        // is 125. That splits into kept 12 and next digit 5, hence "0.13".
        const auto mantissa = std::uint64_t(std::ldexp(m, 53));
        const int shift = 53 - exponent;
        const Uint128 product = static_cast<Uint128>(mantissa) * powerOfTen(digits + 1);
        // Shifting a 128-bit value by 128 or more is undefined. The product is below 2^117, so the
        // result would be zero anyway.
        scaled = shift >= 128 ? 0 : product >> shift;
    }
    const int nextDigit = int(scaled % 10);
    Uint128 kept = scaled / 10;
    if (nextDigit >= 5) { // the exact value is at or beyond the half: away from zero
        ++kept;
        // The decimals rounded up to a whole: 1.96 with one digit turns kept from 9 into 10, so
        // the integer part becomes 2 and the text "2.0".
        if (kept == powerOfTen(digits)) {
            kept = 0;
            ++intPart;
        }
    }

    QString text;
    // The sign is decided after rounding: with one digit, -0.04 gives "0.0" and -0.06 gives
    // "-0.1".
    if (negative && (intPart != 0 || kept != 0))
        text += QLatin1Char('-');
    text += QString::number(intPart);
    if (digits > 0) {
        QString decimals = QString::number(static_cast<std::uint64_t>(kept));
        // Leading zeros are lost in the number and put back here: 3.05 with two digits has kept 5,
        // printed as "05".
        text += QLatin1Char('.') + QString(digits - decimals.size(), QLatin1Char('0')) + decimals;
    }
    return text;
}

QString whole(double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    const double rounded = std::round(value); // halves away from zero
    // Going through an integer also drops the sign of a negative zero, so -0.3 prints as "0".
    if (std::fabs(rounded) < kTwoTo63)
        return QString::number(static_cast<qint64>(rounded));
    return (rounded < 0 ? QStringLiteral("-") : QString()) + integralText(std::fabs(rounded));
}

QString formatWeight(UnitSystem unitSystem, double grams)
{
    if (unitSystem == UnitSystem::metric) {
        if (grams >= 1000)
            return fixed(grams / 1000, 2) + QStringLiteral(" kg");
        return whole(grams) + QStringLiteral(" g");
    }
    const double ounces = grams / units::kGramsPerOunce;
    if (ounces < units::kOuncesPerPound)
        return fixed(ounces, 1) + QStringLiteral(" oz");
    // 500 g is about 17.64 oz: one pound is taken off and 1.64 oz remain, shown as "1 lb 1.6 oz".
    // A rest below 0.1 oz is left out.
    const double pounds = std::floor(ounces / units::kOuncesPerPound);
    const double rest = ounces - pounds * units::kOuncesPerPound;
    if (rest >= 0.1)
        return whole(pounds) + QStringLiteral(" lb ") + fixed(rest, 1) + QStringLiteral(" oz");
    return whole(pounds) + QStringLiteral(" lb");
}

QString formatLength(UnitSystem unitSystem, double mm)
{
    if (unitSystem == UnitSystem::metric)
        return fixed(mm / units::kMillimetresPerCentimetre, 1) + QStringLiteral(" cm");
    return fixed(mm / units::kMillimetresPerInch, 1) + QStringLiteral(" in");
}

double celsiusToFahrenheit(double celsius) { return celsius * 9 / 5 + 32; }
double fahrenheitToCelsius(double fahrenheit) { return (fahrenheit - 32) * 5 / 9; }

double temperatureToDisplay(UnitSystem unitSystem, double celsius)
{
    return unitSystem == UnitSystem::metric ? celsius : celsiusToFahrenheit(celsius);
}

double temperatureFromDisplay(UnitSystem unitSystem, double value)
{
    return unitSystem == UnitSystem::metric ? value : fahrenheitToCelsius(value);
}

double windSpeedToDisplay(UnitSystem unitSystem, double kmh)
{
    return unitSystem == UnitSystem::metric ? kmh : kmh / units::kKmhPerMph;
}

double windSpeedFromDisplay(UnitSystem unitSystem, double value)
{
    return unitSystem == UnitSystem::metric ? value : value * units::kKmhPerMph;
}

QString formatTemperature(UnitSystem unitSystem, double celsius)
{
    if (unitSystem == UnitSystem::metric)
        return whole(celsius) + QStringLiteral("°C");
    return whole(celsiusToFahrenheit(celsius)) + QStringLiteral("°F");
}

QString formatTemperatureRange(UnitSystem unitSystem, double lowCelsius, double highCelsius)
{
    return formatTemperature(unitSystem, lowCelsius) + QStringLiteral(" / ") +
           formatTemperature(unitSystem, highCelsius);
}

QString formatWindSpeed(UnitSystem unitSystem, double kmh)
{
    if (unitSystem == UnitSystem::metric)
        return fixed(kmh, 1) + QStringLiteral(" km/h");
    return fixed(kmh / units::kKmhPerMph, 1) + QStringLiteral(" mph");
}

QString formatPressure(double hpa) { return whole(hpa) + QStringLiteral(" hPa"); }
QString formatHumidity(double percent) { return whole(percent) + QStringLiteral("%"); }
QString formatPrecipitation(double mm) { return fixed(mm, 1) + QStringLiteral(" mm"); }

QString windDirectionToCompass(double degrees)
{
    return WindDirection::fromDegrees(degrees).label();
}

QString catchCountLabel(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" catch") : QStringLiteral(" catches"));
}

std::optional<double> parseDecimalEntry(const QString &text)
{
    // Anchored at both ends, so "12kg" and "nan" fail here, while "5." and ".5" pass.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> weightEntryToGrams(UnitSystem unitSystem, const QString &text)
{
    const auto value = parseDecimalEntry(text);
    if (!value || *value <= 0)
        return std::nullopt;
    // An entry of "2" becomes 2000 g in metric and 907.184 g in imperial.
    return unitSystem == UnitSystem::metric ? *value * 1000 : *value * units::kGramsPerPound;
}

std::optional<double> lengthEntryToMillimetres(UnitSystem unitSystem, const QString &text)
{
    const auto value = parseDecimalEntry(text);
    if (!value || *value <= 0)
        return std::nullopt;
    return unitSystem == UnitSystem::metric ? *value * units::kMillimetresPerCentimetre
                                            : *value * units::kMillimetresPerInch;
}

QString rawMeasureEntryText(double value) { return shortestDecimal(value); }

std::optional<double> rawMeasureFromEntry(const QString &text) { return parseDecimalEntry(text); }

// ---- WindDirection ----

const std::array<WindDirection, 8> &WindDirection::values()
{
    // The order must match the enum and the labels: a position here is also the enum number, and
    // 45 times it is the bearing.
    static const std::array<WindDirection, 8> all{n, ne, e, se, s, sw, w, nw};
    return all;
}

WindDirection WindDirection::fromDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return n;
    const double d = modulo360(modulo360(degrees) + 360.0);
    // Adding half a sector moves the sector edges to multiples of 45: 350 becomes 372.5, wraps to
    // 12.5 and gives index 0 (N), while 22.5 becomes 45 and gives 1 (NE).
    const int index = int(modulo360(d + 22.5) / 45.0);
    return values()[std::size_t(std::clamp(index, 0, 7))];
}

QString WindDirection::label() const
{
    static const char *const labels[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    return QString::fromLatin1(labels[m_value]);
}

int WindDirection::degrees() const { return int(m_value) * 45; }

QString WindDirection::name() const { return label().toLower(); }

QString WindDirection::toString() const { return QStringLiteral("WindDirection.") + name(); }
