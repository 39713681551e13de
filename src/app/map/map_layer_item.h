#pragma once
// MapLayerItem: the base of the items drawn over a MapView from inside it (the tile, cluster and
// dot layers). It follows the view that encloses it, found when the item is complete and again
// when it is given another parent, and hears that view's camera.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class MapView;

class MapLayerItem : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit MapLayerItem(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

protected:
    MapView *map() const { return m_map; }
    // The item now follows another view, or none (map() is null).
    virtual void mapChanged() {}
    // The followed view's camera moved (centre, zoom or size).
    virtual void cameraMoved() {}

    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void attachToMap();

    QPointer<MapView> m_map;
};
