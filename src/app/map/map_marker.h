#pragma once
// MapMarker: an item pinned to a geographic coordinate of its MapView ancestor. It keeps its screen
// size and orientation whatever the camera does; `anchorPoint` (item pixels, default the centre) is
// the point placed on the coordinate, for example the tip of a pin.
// When something handles `clicked`, the marker takes the press, so the map neither pans nor reports
// a tap for it.

#include "map/map_projection.h"
#include "map/map_view.h"

#include <QPointer>
#include <QQuickItem>

class MapMarker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY coordinateChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY coordinateChanged)
    Q_PROPERTY(QPointF anchorPoint READ anchorPoint WRITE setAnchorPoint RESET resetAnchorPoint NOTIFY anchorPointChanged)
    Q_PROPERTY(MapView *map READ map NOTIFY mapChanged)

public:
    explicit MapMarker(QQuickItem *parent = nullptr);
    ~MapMarker() override;

    double latitude() const { return m_coordinate.latitude; }
    double longitude() const { return m_coordinate.longitude; }
    void setLatitude(double latitude);
    void setLongitude(double longitude);
    void setCoordinate(GeoPoint coordinate);
    QPointF anchorPoint() const;
    void setAnchorPoint(QPointF point);
    void resetAnchorPoint();
    MapView *map() const { return m_map; }

    void updatePosition(const MapProjection &projection);
    void detachFromMap(MapView *map);

signals:
    void coordinateChanged();
    void anchorPointChanged();
    void mapChanged();
    void clicked();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void attachToMap();
    void reposition();

    GeoPoint m_coordinate;
    QPointF m_anchor;
    bool m_anchorSet = false;
    bool m_pressed = false;
    QPointer<MapView> m_map;
};
