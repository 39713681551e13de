#pragma once
// CatchDotsLayer: many small round dots (catches) drawn by one scene-graph node, not one item per
// dot, so that tens of thousands of them pan smoothly. Each frame the dots inside the viewport are
// projected through the camera of the enclosing MapView into one textured triangle list (one
// geometry node); the software scene graph, which draws no custom geometry, gets one render node
// that paints the dot image at each position instead.
//
// The layer takes no pointer events: drags and taps reach the map underneath. A screen that wants
// taps on dots asks dotAt(point) from its map's `tapped` handler:
//   onTapped: (lat, lon) => { const i = dots.dotAt(map.toScreen(lat, lon)); ... }

#include "map/map_layer_item.h"
#include "map/map_projection.h"
#include "map/map_view.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A list of geographic points handed from a controller to a layer without a JavaScript copy.
class MapPointList {
    Q_GADGET
    QML_VALUE_TYPE(mapPointList)
    Q_PROPERTY(int count READ count)
public:
    QList<GeoPoint> points;
    int count() const { return int(points.size()); }
    friend bool operator==(const MapPointList &, const MapPointList &) = default;
};

class CatchDotsLayer : public MapLayerItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MapPointList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    // The side of a dot, its fill and its border (logical pixels).
    Q_PROPERTY(double dotSize READ dotSize WRITE setDotSize NOTIFY styleChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY styleChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY styleChanged)

public:
    explicit CatchDotsLayer(QQuickItem *parent = nullptr);
    ~CatchDotsLayer() override;

    MapPointList points() const { return m_points; }
    void setPoints(const MapPointList &points);
    int count() const { return m_points.count(); }
    double dotSize() const { return m_dotSize; }
    void setDotSize(double size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);

    // The index of the dot under `position` (this item's pixels), the one drawn last (on top) when
    // several overlap; -1 when there is none or the layer is hidden. A dot is hit within its radius
    // plus a small margin for fingers.
    Q_INVOKABLE int dotAt(QPointF position) const;
    // Screen position (this item's pixels) of dot `index`, for tests and tools.
    Q_INVOKABLE QPointF dotPosition(int index) const;
    // Number of dots in the last frame drawn (those inside the viewport).
    int drawnCount() const { return m_drawn; }

    static constexpr double kHitSlack = 3.0;

signals:
    void pointsChanged();
    void styleChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void mapChanged() override { update(); }
    void cameraMoved() override { update(); }

private:
    // Screen positions of the dots within `margin` pixels of this item, in drawing order.
    QList<QPointF> visibleDots(double margin) const;
    QSGNode *updateSoftwareNode(QSGNode *oldNode);
    // The projection of the map in this item's pixels (the map's own, shifted by our offset).
    QPointF offsetFromMap() const;

    MapPointList m_points;
    QList<QPointF> m_world; // world pixels at zoom 0, one per point
    double m_dotSize = 16;
    QColor m_color{0x21, 0x96, 0xF3, 180};
    QColor m_borderColor{Qt::white};
    double m_borderWidth = 1.5;
    bool m_textureDirty = true;
    int m_drawn = 0;
};
