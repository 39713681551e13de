#pragma once
// Geographic shapes drawn over a MapView in screen space: MapPolygon (fill and outline),
// MapPolyline (round caps and joins) and MapCircle (radius in metres on the ground). The points are
// projected through the camera on every change, so shapes stay exact under rotation; the item only
// covers the part of the shape that is on screen.

#include "map/map_projection.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>

class MapView;

// Reads [{latitude, longitude}...], [[lat, lon]...], QObjects or mapCoordinate values.
QList<GeoPoint> coordinatesFromVariant(const QVariant &value);
// Points on the ground `radiusMetres` from `centre` (spherical earth), `segments` of them.
QList<GeoPoint> geodesicCircle(GeoPoint centre, double radiusMetres, int segments = 72);

class MapShapeItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY styleChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY styleChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY styleChanged)
public:
    explicit MapShapeItem(QQuickItem *parent = nullptr);

    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor &c);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double w);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &c);

    void paint(QPainter *painter) override;
    // The shape for the current camera, in this item's own pixels (tests read it).
    QPainterPath screenPath() const { return m_path; }

signals:
    void styleChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    // The geographic outline; `closed` shapes are filled.
    virtual QList<GeoPoint> outline() const = 0;
    virtual bool closed() const = 0;
    void relayout();

private:
    void attachToMap();

    QColor m_stroke{Qt::black};
    double m_strokeWidth = 2;
    QColor m_fill{Qt::transparent};
    QPointer<MapView> m_map;
    QPainterPath m_path;
};

// A shape through a list of points, open or closed.
class MapPathItem : public MapShapeItem {
    Q_OBJECT
    Q_PROPERTY(QVariant path READ path WRITE setPath NOTIFY pathChanged)
public:
    MapPathItem(bool closed, QQuickItem *parent) : MapShapeItem(parent), m_closed(closed) {}
    QVariant path() const { return m_source; }
    void setPath(const QVariant &path);
signals:
    void pathChanged();
protected:
    QList<GeoPoint> outline() const override { return m_points; }
    bool closed() const override { return m_closed; }
private:
    const bool m_closed;
    QVariant m_source;
    QList<GeoPoint> m_points;
};

class MapPolygon : public MapPathItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit MapPolygon(QQuickItem *parent = nullptr) : MapPathItem(true, parent) {}
};

class MapPolyline : public MapPathItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit MapPolyline(QQuickItem *parent = nullptr) : MapPathItem(false, parent) {}
};

class MapCircle : public MapShapeItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY circleChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY circleChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY circleChanged)   // metres
public:
    using MapShapeItem::MapShapeItem;
    double latitude() const { return m_centre.latitude; }
    double longitude() const { return m_centre.longitude; }
    double radius() const { return m_radius; }
    void setLatitude(double v);
    void setLongitude(double v);
    void setRadius(double metres);
signals:
    void circleChanged();
protected:
    QList<GeoPoint> outline() const override { return m_points; }
    bool closed() const override { return true; }
private:
    void rebuild();
    GeoPoint m_centre;
    double m_radius = 0;
    QList<GeoPoint> m_points;
};
