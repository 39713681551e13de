/*
 * Keeps the built-in point-of-interest types in one table and looks them up by key, with a generic
 * entry for keys it does not hold.
 */
#include "models/poi_type.h"

const QList<PoiTypeInfo> &poiTypes()
{
    static const QList<PoiTypeInfo> table = {
        {"fishing_spot", "Fishing Spot", "phishing", "green"},
        {"parking", "Parking", "local_parking", "blueGrey"},
        {"kayak_launch", "Kayak Launch", "kayaking", "orange"},
        {"boat_ramp", "Boat Ramp", "directions_boat", "indigo"},
        {"swim_area", "Swim Area", "pool", "cyan"},
        {"picnic_area", "Picnic Area", "deck", "brown"},
        {"viewpoint", "Viewpoint", "landscape", "teal"},
        {"toilet", "Toilet", "wc", "grey"},
    };
    return table;
}

QList<PoiTypeInfo> tagSelectorPoiTypes()
{
    // A fixed choice in its own order: the boat ramp comes before the kayak launch, unlike in the
    // table.
    return {getPoiTypeInfo("fishing_spot"), getPoiTypeInfo("parking"), getPoiTypeInfo("boat_ramp"),
            getPoiTypeInfo("kayak_launch")};
}

PoiTypeInfo getPoiTypeInfo(const QString &type)
{
    for (const PoiTypeInfo &info : poiTypes()) {
        if (info.type == type)
            return info;
    }
    // The comparison is exact, so "Parking" does not match "parking" and ends here, with its own
    // text as both of the first two fields.
    return {type, type, QStringLiteral("place"), QStringLiteral("deepPurple")};
}
