#pragma once
// UnitSystem: how weights, lengths, temperatures, wind and pressure are shown.

#include <QString>

enum class UnitSystem { metric, imperial };

// "metric" / "imperial".
inline QString unitSystemName(UnitSystem u)
{
    return u == UnitSystem::metric ? QStringLiteral("metric") : QStringLiteral("imperial");
}

// Text form for logs: "UnitSystem.metric".
inline QString toString(UnitSystem u)
{
    return QStringLiteral("UnitSystem.") + unitSystemName(u);
}
