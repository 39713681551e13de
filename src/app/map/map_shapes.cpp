/*
 * Draws lines and filled areas over a MapView as painted items. relayout() projects the points
 * from outline() into m_path and fits the item to the visible part; paint() then fills and strokes
 * that stored path. Camera moves, new points, a new stroke width and a new view lead to
 * relayout(), while colour changes only repaint.
 */
#include "map/map_shapes.h"

#include "map/geo_types.h"
#include "map/map_view.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kMeanEarthRadius = 6371008.8;
} // namespace

// Accepts MapCoordinate values, objects or maps with latitude and longitude, and lists that start
// with latitude, longitude. An entry of another form is skipped, so the result can be shorter than
// the input.
QList<GeoPoint> coordinatesFromVariant(const QVariant &value)
{
    QList<GeoPoint> points;
    const QVariantList list = value.toList();
    points.reserve(list.size());
    for (const QVariant &item : list) {
        if (item.metaType() == QMetaType::fromType<MapCoordinate>()) {
            const auto c = item.value<MapCoordinate>();
            points.append({c.latitude, c.longitude});
        } else if (auto *object = item.value<QObject *>()) {
            // A missing property reads as 0, and so does a missing map key below.
            points.append({object->property("latitude").toDouble(), object->property("longitude").toDouble()});
        } else if (item.canConvert<QVariantMap>() && !item.toMap().isEmpty()) {
            const QVariantMap map = item.toMap();
            points.append({map.value(QStringLiteral("latitude")).toDouble(),
                           map.value(QStringLiteral("longitude")).toDouble()});
        } else if (item.canConvert<QVariantList>() && item.toList().size() >= 2) {
            const QVariantList pair = item.toList();
            points.append({pair[0].toDouble(), pair[1].toDouble()});
        }
    }
    return points;
}

// Walks the bearings around the centre and computes the great-circle destination for each; 4
// segments give north, east, south and west. The first point is not repeated at the end, so the
// outline has to be closed when drawn.
QList<GeoPoint> geodesicCircle(GeoPoint centre, double radiusMetres, int segments)
{
    QList<GeoPoint> points;
    if (radiusMetres <= 0 || segments < 3)
        return points;
    const double lat1 = centre.latitude * kDeg;
    const double lon1 = centre.longitude * kDeg;
    // The radius as an angle at the earth's centre: 1000 m is about 0.000157 radians.
    const double d = radiusMetres / kMeanEarthRadius;
    points.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        const double bearing = 2.0 * std::numbers::pi * i / segments;
        const double lat2 = std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(bearing));
        const double lon2 = lon1 + std::atan2(std::sin(bearing) * std::sin(d) * std::cos(lat1),
                                              std::cos(d) - std::sin(lat1) * std::sin(lat2));
        // The longitude is not wrapped and may pass 180 near the antimeridian; relayout() copes by
        // shifting points by whole worlds.
        points.append({lat2 / kDeg, lon2 / kDeg});
    }
    return points;
}

MapShapeItem::MapShapeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MapShapeItem::setStrokeColor(const QColor &c)
{
    if (c == m_stroke)
        return;
    m_stroke = c;
    update();
    emit styleChanged();
}

void MapShapeItem::setStrokeWidth(double w)
{
    if (w == m_strokeWidth)
        return;
    m_strokeWidth = w;
    // The width enters the item's margin, so a repaint alone would cut off a wider stroke.
    relayout();
    emit styleChanged();
}

void MapShapeItem::setFillColor(const QColor &c)
{
    if (c == m_fill)
        return;
    m_fill = c;
    update();
    emit styleChanged();
}

void MapShapeItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    attachToMap();
}

void MapShapeItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemParentHasChanged && isComponentComplete())
        attachToMap();
}

void MapShapeItem::attachToMap()
{
    MapView *found = MapView::enclosing(this);
    if (found != m_map) {
        if (m_map)
            m_map->disconnect(this);
        m_map = found;
        if (m_map)
            connect(m_map, &MapView::cameraChanged, this, &MapShapeItem::relayout);
    }
    // Runs even when the view is the same: the position is relative to the parent, which may have
    // changed, and completion needs its first layout here.
    relayout();
}

void MapShapeItem::relayout()
{
    // Cleared first, so the early returns leave nothing to paint.
    m_path = QPainterPath();
    // Property setters call this before completion too; the real layout then waits for
    // attachToMap().
    if (!m_map || !isComponentComplete()) {
        setSize(QSizeF(0, 0));
        return;
    }
    const QList<GeoPoint> points = outline();
    if (points.size() < 2) {
        setSize(QSizeF(0, 0));
        update();
        return;
    }
    const MapProjection proj = m_map->projection();
    // Project in world pixels, keeping each point within half a world of the previous one so a
    // shape that crosses the antimeridian stays in one piece.
    QPointF previous = MapProjection::geoToWorld(points.first());
    // The first point chooses the world copy, and the later ones follow it.
    previous.setX(proj.nearestWorldX(previous.x()));
    m_path.moveTo(proj.worldToScreen(previous));
    for (qsizetype i = 1; i < points.size(); ++i) {
        QPointF world = MapProjection::geoToWorld(points[i]);
        const double dx = world.x() - previous.x();
        // From 179 E (x about 255.29) to 179 W (x about 0.71), dx is about -254.58, so one world
        // is added and x becomes 256.71, just to the right.
        if (std::abs(dx) > MapProjection::kTileSize / 2.0)
            world.rx() -= std::round(dx / MapProjection::kTileSize) * MapProjection::kTileSize;
        m_path.lineTo(proj.worldToScreen(world));
        // Keeps the shifted point, so a shift carries on to the rest of the shape.
        previous = world;
    }
    if (closed())
        m_path.closeSubpath();

    // Cover only the visible part of the shape (plus the stroke).
    const double margin = m_strokeWidth / 2.0 + 2.0;
    const QRectF shapeRect = m_path.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QRectF viewRect = QRectF(QPointF(0, 0), m_map->size()).adjusted(-margin, -margin, margin, margin);
    // Rounded outwards to whole pixels. Limiting it to the view keeps the painted surface small
    // when a shape is far larger than the screen; a shape wholly outside gets an empty size.
    const QRectF covered = shapeRect.intersected(viewRect).toAlignedRect();
    QPointF topLeft = covered.topLeft();
    if (QQuickItem *parent = parentItem(); parent && parent != m_map)
        topLeft = parent->mapFromItem(m_map, topLeft);
    setPosition(topLeft);
    setSize(covered.size());
    // Moves the path from map to item coordinates: with the covered corner at (30, 40), the point
    // (35, 50) becomes (5, 10).
    m_path.translate(-covered.topLeft());
    // The path can change while the size stays the same, so the repaint is requested explicitly.
    update();
}

void MapShapeItem::paint(QPainter *painter)
{
    if (m_path.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Filled before the stroke, so the inner half of the outline stays visible.
    if (closed() && m_fill.alpha() > 0)
        painter->fillPath(m_path, m_fill);
    if (m_strokeWidth > 0 && m_stroke.alpha() > 0) {
        QPen pen(m_stroke, m_strokeWidth);
        if (!closed()) {
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        } else {
            pen.setJoinStyle(Qt::RoundJoin);
        }
        painter->strokePath(m_path, pen);
    }
}

// There is no equality check: each assignment parses the value again and emits pathChanged().
void MapPathItem::setPath(const QVariant &path)
{
    m_source = path;
    m_points = coordinatesFromVariant(path);
    relayout();
    emit pathChanged();
}

void MapCircle::setLatitude(double v)
{
    if (v == m_centre.latitude)
        return;
    m_centre.latitude = v;
    rebuild();
}

void MapCircle::setLongitude(double v)
{
    if (v == m_centre.longitude)
        return;
    m_centre.longitude = v;
    rebuild();
}

void MapCircle::setRadius(double metres)
{
    if (metres == m_radius)
        return;
    m_radius = metres;
    rebuild();
}

// Each changed property recomputes the whole ring. A radius of 0 or less leaves no points.
void MapCircle::rebuild()
{
    m_points = geodesicCircle(m_centre, m_radius);
    relayout();
    emit circleChanged();
}
