/*
 * Positions an item so that its anchor sits on a geographic coordinate. The marker registers with
 * its enclosing MapView on completion or reparenting. Changes to its coordinate, anchor or size
 * then recompute the position from that view's projection.
 */
#include "map/map_marker.h"

#include "map/map_view.h"

#include <QMetaMethod>
#include <QMouseEvent>

MapMarker::MapMarker(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

MapMarker::~MapMarker()
{
    // The QPointer is already null when the view was destroyed first.
    if (m_map)
        m_map->unregisterMarker(this);
}

void MapMarker::setLatitude(double latitude)
{
    setCoordinate({latitude, m_coordinate.longitude});
}

void MapMarker::setLongitude(double longitude)
{
    setCoordinate({m_coordinate.latitude, longitude});
}

void MapMarker::setCoordinate(GeoPoint coordinate)
{
    if (coordinate == m_coordinate)
        return;
    m_coordinate = coordinate;
    reposition();
    emit coordinateChanged();
}

QPointF MapMarker::anchorPoint() const
{
    // Without an explicit anchor the centre follows the size: a 24 x 32 item gives (12, 16).
    return m_anchorSet ? m_anchor : QPointF(width() / 2.0, height() / 2.0);
}

void MapMarker::setAnchorPoint(QPointF point)
{
    // Setting a point equal to the current centre still counts as a change, since it stops the
    // anchor from following the size.
    if (m_anchorSet && point == m_anchor)
        return;
    m_anchor = point;
    m_anchorSet = true;
    reposition();
    emit anchorPointChanged();
}

void MapMarker::resetAnchorPoint()
{
    m_anchorSet = false;
    reposition();
    emit anchorPointChanged();
}

void MapMarker::updatePosition(const MapProjection &projection)
{
    // This is the top left corner in map coordinates; setPosition() needs it relative to the
    // parent.
    QPointF p = projection.geoToScreen(m_coordinate) - anchorPoint();
    QQuickItem *parent = parentItem();
    if (parent && parent != m_map) {
        // The usual case, a plain layer on the map, without walking the item tree for each marker.
        if (parent->parentItem() == m_map && parent->rotation() == 0 && parent->scale() == 1)
            p -= parent->position();
        else
            p = parent->mapFromItem(m_map, p);
    }
    setPosition(p);
}

void MapMarker::reposition()
{
    if (m_map)
        updatePosition(m_map->projection());
}

void MapMarker::detachFromMap(MapView *map)
{
    // A call from a view the marker has since left changes nothing.
    if (m_map == map) {
        m_map = nullptr;
        emit mapChanged();
    }
}

void MapMarker::attachToMap()
{
    MapView *found = MapView::enclosing(this);
    if (found == m_map)
        return;
    if (m_map)
        m_map->unregisterMarker(this);
    m_map = found;
    if (m_map)
        m_map->registerMarker(this);
    emit mapChanged();
}

void MapMarker::componentComplete()
{
    QQuickItem::componentComplete();
    attachToMap();
}

void MapMarker::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged && isComponentComplete())
        attachToMap();
}

void MapMarker::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // An explicit anchor fixes the corner whatever the size. The size check also keeps the move
    // made by reposition() from triggering another one.
    if (!m_anchorSet && newGeometry.size() != oldGeometry.size())
        reposition();
}

void MapMarker::mousePressEvent(QMouseEvent *event)
{
    static const QMetaMethod clickedSignal = QMetaMethod::fromSignal(&MapMarker::clicked);
    if (!isSignalConnected(clickedSignal)) {
        // An ignored press goes on to the items below, so a marker without a handler does not
        // block the map.
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void MapMarker::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    // Releasing outside the marker cancels the click.
    if (wasPressed && contains(event->position()))
        emit clicked();
}

void MapMarker::mouseUngrabEvent()
{
    // Once the grab is lost, a later release must not count as a click.
    m_pressed = false;
}
