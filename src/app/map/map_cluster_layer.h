#pragma once
// MapClusterLayer: markers of a model that merge into clusters when closer than `radius` screen
// pixels at the current zoom. Clustering is redone when the zoom or the model changes, not while
// the map pans. Each lone marker is made from `delegate` (a MapMarker; it may declare `index` and
// `modelData`), each cluster from `clusterDelegate` (a MapMarker; it may declare `count`,
// `clusterIndex` and `members`). Tapping a cluster zooms the map towards its markers.
// Items are kept across reclustering when their identity is unchanged.

#include "map/map_layer_item.h"
#include "map/marker_clustering.h"

#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>

class MapMarker;
class MapView;
class QAbstractItemModel;

class MapClusterLayer : public MapLayerItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(QQmlComponent *clusterDelegate READ clusterDelegate WRITE setClusterDelegate NOTIFY delegateChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(int clusterCount READ clusterCount NOTIFY clustersChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY clustersChanged)

public:
    explicit MapClusterLayer(QQuickItem *parent = nullptr);
    ~MapClusterLayer() override;

    QVariant model() const { return m_model; }
    void setModel(const QVariant &model);
    QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    QQmlComponent *clusterDelegate() const { return m_clusterDelegate; }
    void setClusterDelegate(QQmlComponent *delegate);
    double radius() const { return m_radius; }
    void setRadius(double radius);

    // Groups of more than one marker.
    int clusterCount() const;
    // Items shown: lone markers plus clusters.
    int itemCount() const { return int(m_clusters.size()); }
    const QList<MarkerCluster> &clusters() const { return m_clusters; }
    // Moves the camera so the cluster's markers spread out (animated).
    Q_INVOKABLE void zoomToCluster(int clusterIndex);
    // Sizes of the groups of more than one marker, largest first (for checks and tools).
    Q_INVOKABLE QList<int> clusterSizes() const;

signals:
    void modelChanged();
    void delegateChanged();
    void radiusChanged();
    void clustersChanged();

protected:
    void mapChanged() override;
    void cameraMoved() override;

private:
    void readModel();
    // The modelData of `row`: read from the item model when first asked (only rows drawn as lone
    // markers need it), from the list otherwise.
    QVariant rowData(int row) const;
    void scheduleRecluster();
    void recluster();
    void clearItems();
    QQuickItem *createItem(QQmlComponent *component, const QVariantMap &properties);

    QVariant m_model;
    QPointer<QAbstractItemModel> m_itemModel;
    QPointer<QQmlComponent> m_delegate;
    QPointer<QQmlComponent> m_clusterDelegate;
    double m_radius = 60;

    QList<QPointF> m_world;        // one per model row; NaN when the row has no position
    QVariantList m_rows;           // modelData of each row of a list model; empty for an item model
    QList<QPair<int, QString>> m_roles; // the item model's roles and their names
    bool m_rowsChanged = false;    // kept lone markers take their row's new data at the next recluster
    QList<MarkerCluster> m_clusters;
    double m_clusteredZoom = -1;
    bool m_reclusterPending = false;
    QHash<QString, QPointer<QQuickItem>> m_items;   // "s<row>" for lone markers, "c<seed>" clusters
};
