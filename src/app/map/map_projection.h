#pragma once
// Web-Mercator maths of the slippy map: geographic coordinates <-> world pixels (256-pixel tiles)
// <-> screen pixels for a camera with a fractional zoom and a rotation.
//
// World pixels are measured at zoom 0, where the whole world is one 256 x 256 tile; at zoom z a
// world pixel covers 2^z screen pixels. Screen = viewport centre + R(rotation) * 2^zoom *
// (world - camera world). The rotation turns the map content clockwise on screen, in degrees.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};

class MapProjection {
public:
    static constexpr double kMaxLatitude = 85.05112877980659;
    static constexpr double kTileSize = 256.0;
    static constexpr double kEarthRadiusMetres = 6378137.0;

    // Latitude clamped to +-kMaxLatitude; longitude taken as given (no wrapping), so -180 and 180
    // map to the two edges of the world.
    static QPointF geoToWorld(GeoPoint geo);
    // Longitude wrapped to [-180, 180); latitude of y outside the world clamped to the poles' limit.
    static GeoPoint worldToGeo(QPointF world);
    // Like worldToGeo but keeps the longitude unwrapped (x beyond the world's edge gives > 180).
    static GeoPoint worldToGeoUnwrapped(QPointF world);
    static double clampLatitude(double latitude);
    static double wrapLongitude(double longitude);

    MapProjection() = default;
    MapProjection(GeoPoint center, double zoom, double rotationDegrees, QSizeF viewport);

    GeoPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }
    double rotation() const { return m_rotation; }
    QSizeF viewport() const { return m_viewport; }
    // Screen pixels per world pixel: 2^zoom.
    double scale() const { return m_scale; }
    QPointF centerWorld() const { return m_centerWorld; }

    // The copy of the point nearest the camera centre is used, so a marker at 179.9 E shows just
    // right of a camera at -179.9 W instead of a world away.
    QPointF geoToScreen(GeoPoint geo) const;
    GeoPoint screenToGeo(QPointF screen) const;
    // Raw conversions without choosing a world copy.
    QPointF worldToScreen(QPointF world) const;
    QPointF screenToWorld(QPointF screen) const;
    // World x moved by whole world widths to lie within half a world of the camera centre.
    double nearestWorldX(double worldX) const;
    // Screen pixels -> metres on the ground at a latitude.
    double metresPerPixel(double latitude) const;
    // Bounding box (in world pixels) of the four viewport corners.
    QRectF visibleWorldRect() const;

private:
    GeoPoint m_center;
    double m_zoom = 0;
    double m_rotation = 0;
    QSizeF m_viewport;
    double m_scale = 1;
    double m_cos = 1;
    double m_sin = 0;
    QPointF m_centerWorld{128, 128};
};
