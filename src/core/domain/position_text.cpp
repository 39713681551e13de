#include "domain/position_text.h"

#include <cmath>

namespace {
QString coordinate(double value, QChar positive, QChar negative)
{
    // Round first so a value that rounds to zero is not written with a southern or western letter.
    const double rounded = std::round(value * 10000.0) / 10000.0;
    const QChar letter = rounded < 0 ? negative : positive;
    return QString::number(std::abs(rounded), 'f', 4) + QChar(0x00B0) + letter;
}
} // namespace

QString positionText(double latitude, double longitude)
{
    return coordinate(latitude, QLatin1Char('N'), QLatin1Char('S')) + QStringLiteral(", ") +
           coordinate(longitude, QLatin1Char('E'), QLatin1Char('W'));
}
