#pragma once
// GeoPosition: a latitude/longitude pair in decimal degrees (WGS-84).

struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPosition &) const = default;
};
