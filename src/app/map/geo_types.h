#pragma once
// Small value types that map items hand to QML.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MapCoordinate {
    Q_GADGET
    QML_VALUE_TYPE(mapCoordinate)
    Q_PROPERTY(double latitude MEMBER latitude)
    Q_PROPERTY(double longitude MEMBER longitude)
public:
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const MapCoordinate &, const MapCoordinate &) = default;
};

// The edges of a geographic box, in degrees.
class MapBounds {
    Q_GADGET
    QML_VALUE_TYPE(mapBounds)
    Q_PROPERTY(double north MEMBER north)
    Q_PROPERTY(double south MEMBER south)
    Q_PROPERTY(double east MEMBER east)
    Q_PROPERTY(double west MEMBER west)
public:
    double north = 0;
    double south = 0;
    double east = 0;
    double west = 0;
    friend bool operator==(const MapBounds &, const MapBounds &) = default;
};
