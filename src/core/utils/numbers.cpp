/*
 * Turns a double into text with std::to_chars, which gives the fewest digits that read back
 * exactly when no precision is passed; NaN, infinities and zero are settled first.
 */
#include "utils/numbers.h"

#include <charconv>
#include <cmath>
#include <string>

QString shortestDecimal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is below 1e-6, so without this branch it would take the exponent form.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        // Exponent form: shortest digits, then "e+N" / "e-N".
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        std::string s(buf, res.ptr);
        const auto e = s.find('e');
        std::string mantissa = s.substr(0, e);
        // to_chars pads the exponent to two digits, as in "1e-07"; passing it through an int gives
        // "1e-7".
        int exponent = std::stoi(s.substr(e + 1));
        std::string out = mantissa + "e" + (exponent >= 0 ? "+" : "-") + std::to_string(std::abs(exponent));
        return QString::fromStdString(out);
    }
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos)
        s += ".0";
    return QString::fromStdString(s);
}
