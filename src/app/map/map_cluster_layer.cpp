/*
 * Groups nearby model rows into clusters for the current zoom and keeps one delegate item per lone
 * row or cluster. readModel flattens the model into m_world, one entry per row, so cluster
 * members, rowData and m_world share row numbers. Changes of model, delegate, radius, map or zoom
 * only queue a recluster, so several in a row cost one pass. That pass reuses items by key,
 * creates those it lacks and discards the rest. A click on a cluster item returns through its
 * clusterIndex to zoomToCluster, which reads the clusters of the latest pass.
 */
#include "map/map_cluster_layer.h"

#include "map/map_marker.h"
#include "map/map_view.h"

#include <QAbstractItemModel>
#include <QQmlContext>
#include <QQmlEngine>

#include <cmath>
#include <limits>

namespace {
// NaN marks a missing or non-numeric value, so readModel can tell it from a real coordinate of 0.
double number(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

MapClusterLayer::MapClusterLayer(QQuickItem *parent) : MapLayerItem(parent) {}

MapClusterLayer::~MapClusterLayer()
{
    clearItems();
}

void MapClusterLayer::setModel(const QVariant &model)
{
    // Otherwise the old model's signals would keep triggering readModel. There is no early return
    // for an equal model: setting it again reads it afresh.
    if (m_itemModel)
        m_itemModel->disconnect(this);
    m_model = model;
    // Null for a plain list, which readModel and rowData take as the sign to use the list instead.
    m_itemModel = model.value<QAbstractItemModel *>();
    if (m_itemModel) {
        connect(m_itemModel, &QAbstractItemModel::modelReset, this, [this] { readModel(); });
        connect(m_itemModel, &QAbstractItemModel::layoutChanged, this, [this] { readModel(); });
        connect(m_itemModel, &QAbstractItemModel::rowsInserted, this, [this] { readModel(); });
        connect(m_itemModel, &QAbstractItemModel::rowsRemoved, this, [this] { readModel(); });
        connect(m_itemModel, &QAbstractItemModel::dataChanged, this, [this] { readModel(); });
    }
    readModel();
    emit modelChanged();
}

void MapClusterLayer::setDelegate(QQmlComponent *delegate)
{
    if (delegate == m_delegate)
        return;
    m_delegate = delegate;
    // The items were built by the old delegate, and recluster would find them by key and keep
    // them.
    clearItems();
    scheduleRecluster();
    emit delegateChanged();
}

void MapClusterLayer::setClusterDelegate(QQmlComponent *delegate)
{
    if (delegate == m_clusterDelegate)
        return;
    m_clusterDelegate = delegate;
    clearItems();
    scheduleRecluster();
    emit delegateChanged();
}

void MapClusterLayer::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    // -1 marks the clusters as out of date, so the next cameraMoved schedules a pass even if the
    // zoom is the same.
    m_clusteredZoom = -1;
    scheduleRecluster();
    emit radiusChanged();
}

// m_clusters also holds lone rows as groups of one, which do not count here: groups of 1, 3 and 2
// members give a count of 2, and clusterSizes returns 3, 2.
int MapClusterLayer::clusterCount() const
{
    int count = 0;
    for (const MarkerCluster &c : m_clusters)
        count += c.members.size() > 1 ? 1 : 0;
    return count;
}

QList<int> MapClusterLayer::clusterSizes() const
{
    QList<int> sizes;
    for (const MarkerCluster &c : m_clusters)
        if (c.members.size() > 1)
            sizes.append(int(c.members.size()));
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    return sizes;
}

void MapClusterLayer::readModel()
{
    m_world.clear();
    m_rows.clear();
    m_roles.clear();
    // Adds an entry even for a row without usable coordinates; skipping it would shift the numbers
    // of all later rows.
    auto place = [this](double lat, double lon) {
        if (std::isfinite(lat) && std::isfinite(lon))
            m_world.append(MapProjection::geoToWorld({lat, lon}));
        else
            m_world.append(QPointF(std::numeric_limits<double>::quiet_NaN(), 0));
    };
    if (m_itemModel) {
        const QHash<int, QByteArray> roles = m_itemModel->roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            m_roles.append({it.key(), QString::fromUtf8(it.value())});
        const int latRole = roles.key("latitude", -1);
        const int lonRole = roles.key("longitude", -1);
        const int count = m_itemModel->rowCount();
        m_world.reserve(count);
        for (int r = 0; r < count; ++r) {
            const QModelIndex index = m_itemModel->index(r, 0);
            place(number(index.data(latRole)), number(index.data(lonRole)));
        }
    } else {
        const QVariantList list = m_model.toList();
        for (const QVariant &row : list) {
            // Only list rows are stored; rows of an item model are fetched by rowData when an item
            // needs them.
            m_rows.append(row);
            // Properties of row objects are read once, with no connection to their change signals,
            // so a later change shows only after the model is read again.
            if (auto *object = row.value<QObject *>()) {
                place(number(object->property("latitude")), number(object->property("longitude")));
            } else {
                const QVariantMap map = row.toMap();
                place(number(map.value(QStringLiteral("latitude"))), number(map.value(QStringLiteral("longitude"))));
            }
        }
    }
    // The marker items stay: the next recluster gives each the data of the row it now stands for,
    // so a new list of the same size makes no new items.
    m_rowsChanged = true;
    m_clusteredZoom = -1;
    scheduleRecluster();
}

// Returns a list row as it was given, and an item-model row as a map from role name to value. The
// range is checked against the present rowCount, because the queued recluster can run after rows
// have gone.
QVariant MapClusterLayer::rowData(int row) const
{
    if (!m_itemModel)
        return m_rows.value(row);
    if (row < 0 || row >= m_itemModel->rowCount())
        return {};
    const QModelIndex index = m_itemModel->index(row, 0);
    QVariantMap data;
    for (const auto &[role, name] : m_roles)
        data.insert(name, index.data(role));
    return data;
}

void MapClusterLayer::mapChanged()
{
    m_clusteredZoom = -1;
    scheduleRecluster();
}

// Panning keeps the zoom and so costs no clustering; any difference in zoom, even a fraction of a
// level, does.
void MapClusterLayer::cameraMoved()
{
    if (map()->zoom() != m_clusteredZoom)
        scheduleRecluster();
}

// The queued call folds several changes into one pass, and before the component is complete
// nothing is queued. The flag is cleared before recluster runs, so a change made during the pass,
// such as from a clustersChanged handler, can queue another.
void MapClusterLayer::scheduleRecluster()
{
    if (m_reclusterPending || !isComponentComplete())
        return;
    m_reclusterPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_reclusterPending = false;
        recluster();
    }, Qt::QueuedConnection);
}

// Detaching hides an item at once, while deleteLater lets a handler still running in it finish, as
// when a click changes the delegate. The QPointer check covers items already destroyed elsewhere.
void MapClusterLayer::clearItems()
{
    for (const QPointer<QQuickItem> &item : std::as_const(m_items)) {
        if (item) {
            item->setParentItem(nullptr);
            item->deleteLater();
        }
    }
    m_items.clear();
}

// Creation is split in two so that the initial properties and both parents are in place before
// completeCreate finishes the bindings and runs Component.onCompleted. Returns null when the
// delegate is not an item.
QQuickItem *MapClusterLayer::createItem(QQmlComponent *component, const QVariantMap &properties)
{
    QQmlContext *context = component->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject *object = component->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        if (object) {
            // Each beginCreate needs its completeCreate, even for an object about to be thrown
            // away.
            component->completeCreate();
            delete object;
        }
        qWarning() << "MapClusterLayer: delegate is not an item" << component->errors();
        return nullptr;
    }
    // A delegate need not declare every property offered; those it lacks are left out, as
    // setInitialProperties would warn about them.
    QVariantMap known;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            known.insert(it.key(), it.value());
    component->setInitialProperties(object, known);
    // Keeps the JavaScript garbage collector from deleting the item. The QObject parent then frees
    // it with the layer, and the visual parent makes it appear.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    component->completeCreate();
    if (!qobject_cast<MapMarker *>(item))
        qWarning() << "MapClusterLayer: delegates should be MapMarker items to follow the map";
    return item;
}

void MapClusterLayer::recluster()
{
    if (!map())
        return;
    m_clusteredZoom = map()->zoom();
    m_clusters = clusterMarkers(m_world, m_clusteredZoom, m_radius);

    QHash<QString, QPointer<QQuickItem>> kept;
    for (qsizetype ci = 0; ci < m_clusters.size(); ++ci) {
        const MarkerCluster &cluster = m_clusters[ci];
        const int seed = cluster.members.first();
        const bool single = cluster.members.size() == 1;
        // Kind plus first member's row: row 4 alone gives "s4", rows 4, 7 and 9 give "c4". A
        // cluster that keeps its first row keeps its item; a row going from lone to grouped gets
        // another key, since the two kinds use different delegates.
        const QString key = (single ? QStringLiteral("s") : QStringLiteral("c")) + QString::number(seed);
        const GeoPoint geo = MapProjection::worldToGeo(cluster.world);
        // Taking the item out leaves in m_items only those that no cluster has claimed.
        QPointer<QQuickItem> item = m_items.take(key);
        if (single) {
            // A reused item stands for the same row, so it needs new data only after readModel,
            // not after a mere zoom.
            if (item && m_rowsChanged) {
                item->setProperty("latitude", geo.latitude);
                item->setProperty("longitude", geo.longitude);
                item->setProperty("modelData", rowData(seed));
            } else if (!item && m_delegate) {
                item = createItem(m_delegate, {{QStringLiteral("latitude"), geo.latitude},
                                               {QStringLiteral("longitude"), geo.longitude},
                                               {QStringLiteral("index"), seed},
                                               {QStringLiteral("modelData"), rowData(seed)}});
            }
        } else {
            QVariantList members;
            for (int m : cluster.members)
                members.append(m);
            const QVariantMap properties{{QStringLiteral("latitude"), geo.latitude},
                                         {QStringLiteral("longitude"), geo.longitude},
                                         {QStringLiteral("count"), int(cluster.members.size())},
                                         {QStringLiteral("clusterIndex"), int(ci)},
                                         {QStringLiteral("members"), members}};
            // Unlike a lone row, a cluster with the same key may have other members, another
            // centre and another index, so its properties are rewritten on every pass.
            if (item) {
                for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                    if (item->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
                        item->setProperty(it.key().toUtf8().constData(), it.value());
            } else if (m_clusterDelegate) {
                item = createItem(m_clusterDelegate, properties);
                if (auto *marker = qobject_cast<MapMarker *>(item.data())) {
                    // Connected once, at creation. The index is read at click time because a
                    // reused item may since have been given another one.
                    connect(marker, &MapMarker::clicked, this, [this, marker] {
                        zoomToCluster(marker->property("clusterIndex").toInt());
                    });
                }
            }
            // Read back by the click handler; a dynamic property when the delegate declares none.
            if (item)
                item->setProperty("clusterIndex", int(ci));
        }
        if (item)
            kept.insert(key, item);
    }
    // Must come before the assignment: what is left here are the items whose key did not come up
    // again.
    clearItems();
    m_items = kept;
    m_rowsChanged = false;
    emit clustersChanged();
}

void MapClusterLayer::zoomToCluster(int clusterIndex)
{
    if (!map() || clusterIndex < 0 || clusterIndex >= m_clusters.size())
        return;
    const MarkerCluster &cluster = m_clusters[clusterIndex];
    // The box starts inside out, so the first member sets all four edges.
    double north = -90, south = 90, east = -180, west = 180;
    for (int m : cluster.members) {
        const GeoPoint g = MapProjection::worldToGeo(m_world[m]);
        north = std::max(north, g.latitude);
        south = std::min(south, g.latitude);
        east = std::max(east, g.longitude);
        west = std::min(west, g.longitude);
    }
    const GeoPoint centre = MapProjection::worldToGeo(cluster.world);
    // Both spans must be tiny: members on one parallel but apart in longitude still go to
    // fitBounds.
    if (north - south < 1e-9 && east - west < 1e-9) {
        // All at one spot: zoom in two levels on it.
        map()->move(centre.latitude, centre.longitude, map()->zoom() + 2, true);
        return;
    }
    map()->fitBounds(north, south, east, west, m_radius, true);
}
