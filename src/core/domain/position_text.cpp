#include "domain/position_text.h"

#include <cmath>

namespace {
QString part(double value, QChar positive, QChar negative)
{
    // Rounded first, so a value that rounds to zero carries no minus and reads as the positive side.
    double rounded = std::round(std::abs(value) * 10000.0) / 10000.0;
    const bool negativeSide = value < 0 && rounded > 0;
    return QString::number(rounded, 'f', 4) + QChar(0x00B0) + (negativeSide ? negative : positive);
}
} // namespace

QString formatLatLng(double lat, double lng)
{
    return part(lat, QLatin1Char('N'), QLatin1Char('S')) + QStringLiteral(", ") +
           part(lng, QLatin1Char('E'), QLatin1Char('W'));
}
