#pragma once
// The point-of-interest type table: the eight built-in types with their display label, Material
// icon name and Material colour name. Any other type text is a custom tag.

#include <QList>
#include <QString>

struct PoiTypeInfo {
    QString type;  // key stored in Poi::type and in tags
    QString label; // display text
    QString icon;  // Material icon name (ligature of the icon font)
    QString color; // Material colour name, as in QtQuick.Controls.Material ("blueGrey", "deepPurple")

    bool operator==(const PoiTypeInfo &) const = default;
};

// The eight built-in types, in display order.
const QList<PoiTypeInfo> &poiTypes();

// The types offered by the catch sheet's tag selector: fishing_spot, parking, boat_ramp,
// kayak_launch.
QList<PoiTypeInfo> tagSelectorPoiTypes();

// The built-in entry whose type equals `type` exactly (case-sensitive); for any other text a
// custom entry with that text as type and label, the "place" icon and deep purple.
PoiTypeInfo getPoiTypeInfo(const QString &type);
