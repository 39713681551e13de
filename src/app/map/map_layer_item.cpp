/*
 * Keeps an item's link to its enclosing MapView current; only a different view swaps the
 * cameraChanged connection and calls mapChanged().
 */
#include "map/map_layer_item.h"

#include "map/map_view.h"

void MapLayerItem::componentComplete()
{
    QQuickItem::componentComplete();
    attachToMap();
}

void MapLayerItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // Earlier parent changes are skipped because componentComplete() does the first lookup.
    if (change == ItemParentHasChanged && isComponentComplete())
        attachToMap();
}

void MapLayerItem::attachToMap()
{
    MapView *found = MapView::enclosing(this);
    if (found == m_map)
        return;
    if (m_map)
        m_map->disconnect(this);
    m_map = found;
    if (m_map)
        connect(m_map, &MapView::cameraChanged, this, &MapLayerItem::cameraMoved);
    mapChanged();
}
