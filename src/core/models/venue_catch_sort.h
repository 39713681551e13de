#pragma once
// VenueCatchSort: the order in which a venue's catches are listed.

#include <QString>

enum class VenueCatchSort { mostRecent, heaviest };

// "mostRecent" / "heaviest".
inline QString venueCatchSortName(VenueCatchSort s)
{
    return s == VenueCatchSort::mostRecent ? QStringLiteral("mostRecent") : QStringLiteral("heaviest");
}

// Text form: "VenueCatchSort.mostRecent".
inline QString toString(VenueCatchSort s)
{
    return QStringLiteral("VenueCatchSort.") + venueCatchSortName(s);
}
