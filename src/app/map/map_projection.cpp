/*
 * Converts between geographic coordinates, zoom-0 world pixels and screen pixels. geoToScreen()
 * goes through world pixels, picks the copy of the world nearest the camera and then applies scale
 * and rotation; screenToGeo() runs the way back. The constructor computes the camera's scale,
 * sine, cosine and centre once, so they are not redone for each point.
 */
#include "map/map_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
} // namespace

double MapProjection::clampLatitude(double latitude)
{
    return std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
}

double MapProjection::wrapLongitude(double longitude)
{
    if (longitude >= -180.0 && longitude < 180.0)
        return longitude;
    // 190 gives fmod(370, 360) = 10 and so -170. For -190 the remainder is -10, which fmod leaves
    // negative, so 360 is added: 350 - 180 = 170.
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped - 180.0;
}

QPointF MapProjection::geoToWorld(GeoPoint geo)
{
    // Clamping keeps the tangent and 1/cos finite at the poles.
    const double lat = clampLatitude(geo.latitude) * kDegToRad;
    const double x = (geo.longitude + 180.0) / 360.0 * kTileSize;
    // At the equator the logarithm is 0 and y is 128; y shrinks towards the north.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / kPi) / 2.0 * kTileSize;
    return {x, y};
}

GeoPoint MapProjection::worldToGeoUnwrapped(QPointF world)
{
    const double longitude = world.x() / kTileSize * 360.0 - 180.0;
    // Undoes the y formula: y = 128 gives n = 0, the equator, and y = 0 gives n = pi, the northern
    // limit.
    const double n = kPi - 2.0 * kPi * world.y() / kTileSize;
    const double latitude = std::atan(std::sinh(n)) / kDegToRad;
    return {clampLatitude(latitude), longitude};
}

GeoPoint MapProjection::worldToGeo(QPointF world)
{
    GeoPoint geo = worldToGeoUnwrapped(world);
    geo.longitude = wrapLongitude(geo.longitude);
    return geo;
}

// The world centre is computed from m_center, so m_center must stay declared before m_centerWorld.
MapProjection::MapProjection(GeoPoint center, double zoom, double rotationDegrees, QSizeF viewport)
    : m_center{clampLatitude(center.latitude), wrapLongitude(center.longitude)},
      m_zoom(zoom),
      m_rotation(rotationDegrees),
      m_viewport(viewport),
      m_scale(std::exp2(zoom)),
      m_cos(std::cos(rotationDegrees * kDegToRad)),
      m_sin(std::sin(rotationDegrees * kDegToRad)),
      m_centerWorld(geoToWorld(m_center))
{
}

QPointF MapProjection::worldToScreen(QPointF world) const
{
    const double dx = (world.x() - m_centerWorld.x()) * m_scale;
    const double dy = (world.y() - m_centerWorld.y()) * m_scale;
    // Screen y grows downwards, so this turns clockwise: at 90 degrees an offset of (10, 0)
    // becomes (0, 10), below the centre.
    return {m_viewport.width() / 2.0 + dx * m_cos - dy * m_sin,
            m_viewport.height() / 2.0 + dx * m_sin + dy * m_cos};
}

QPointF MapProjection::screenToWorld(QPointF screen) const
{
    const double sx = screen.x() - m_viewport.width() / 2.0;
    const double sy = screen.y() - m_viewport.height() / 2.0;
    // Inverse rotation, then inverse scale.
    const double dx = (sx * m_cos + sy * m_sin) / m_scale;
    const double dy = (-sx * m_sin + sy * m_cos) / m_scale;
    return {m_centerWorld.x() + dx, m_centerWorld.y() + dy};
}

double MapProjection::nearestWorldX(double worldX) const
{
    const double offset = worldX - m_centerWorld.x();
    // With the camera at 179.9 W (x about 0.07), a point at 179.9 E (x about 255.93) is shifted by
    // one world to -0.07. An offset of exactly half a world stays as it is.
    if (offset > kTileSize / 2.0 || offset < -kTileSize / 2.0)
        return worldX - std::round(offset / kTileSize) * kTileSize;
    return worldX;
}

QPointF MapProjection::geoToScreen(GeoPoint geo) const
{
    QPointF world = geoToWorld(geo);
    world.setX(nearestWorldX(world.x()));
    return worldToScreen(world);
}

GeoPoint MapProjection::screenToGeo(QPointF screen) const
{
    return worldToGeo(screenToWorld(screen));
}

double MapProjection::metresPerPixel(double latitude) const
{
    // The length of the latitude circle divided by the world's width in screen pixels: about
    // 156543 at the equator at zoom 0, half that at 60 degrees.
    return std::cos(clampLatitude(latitude) * kDegToRad) * 2.0 * kPi * kEarthRadiusMetres
           / (kTileSize * m_scale);
}

QRectF MapProjection::visibleWorldRect() const
{
    // Under rotation each corner can hold an extreme, so all four are compared. The result is not
    // wrapped and may reach outside 0 to 256.
    const QPointF corners[] = {screenToWorld({0, 0}), screenToWorld({m_viewport.width(), 0}),
                               screenToWorld({0, m_viewport.height()}),
                               screenToWorld({m_viewport.width(), m_viewport.height()})};
    double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF &c : corners) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}
