#pragma once
// MapTileLayer: draws the 256-pixel Web-Mercator tiles of its MapView ancestor's camera. Tiles are
// fetched up to maxNativeZoom and enlarged beyond it; while a tile loads, the nearest loaded parent
// tile is shown scaled in its place. Tiles come from `config`'s shared cache, or, without a
// config, from a cache of the layer's own for `urlTemplate` and `cacheDirectory`.

#include "map/map_config.h"
#include "map/map_layer_item.h"
#include "map/tile_cache.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQuickItem>

#include <memory>

class MapView;

class MapTileLayer : public MapLayerItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MapConfig *config READ config WRITE setConfig NOTIFY sourceChanged)
    Q_PROPERTY(QString urlTemplate READ urlTemplate WRITE setUrlTemplate NOTIFY sourceChanged)
    Q_PROPERTY(QString cacheDirectory READ cacheDirectory WRITE setCacheDirectory NOTIFY sourceChanged)
    Q_PROPERTY(int minZoom MEMBER m_minZoom NOTIFY zoomRangeChanged)
    Q_PROPERTY(int maxZoom MEMBER m_maxZoom NOTIFY zoomRangeChanged)
    Q_PROPERTY(int maxNativeZoom MEMBER m_maxNativeZoom NOTIFY zoomRangeChanged)
    Q_PROPERTY(int visibleTileCount READ visibleTileCount NOTIFY tilesChanged)
    Q_PROPERTY(int loadedTileCount READ loadedTileCount NOTIFY tilesChanged)
    // Tiles still loading that show a scaled part of a loaded parent tile meanwhile.
    Q_PROPERTY(int standInTileCount READ standInTileCount NOTIFY tilesChanged)

public:
    explicit MapTileLayer(QQuickItem *parent = nullptr);
    ~MapTileLayer() override;

    MapConfig *config() const { return m_config; }
    void setConfig(MapConfig *config);
    QString urlTemplate() const;
    void setUrlTemplate(const QString &urlTemplate);
    QString cacheDirectory() const;
    void setCacheDirectory(const QString &dir);
    int visibleTileCount() const { return m_visibleCount; }
    int loadedTileCount() const { return m_loadedCount; }
    int standInTileCount() const { return m_standInCount; }

signals:
    void sourceChanged();
    void zoomRangeChanged();
    void tilesChanged();

protected:
    void mapChanged() override { refresh(); }
    void cameraMoved() override { refresh(); }
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    struct Draw {
        QImage image;
        QRectF source;   // in image pixels
        QRectF target;   // in tile-zoom world pixels, relative to the camera centre
    };

    TileCache *cache();
    void scheduleRefresh();
    void refresh();

    QPointer<MapConfig> m_config;
    QString m_urlTemplate;
    QString m_cacheDir;
    int m_minZoom = 0;
    int m_maxZoom = 20;
    int m_maxNativeZoom = 19;
    QPointer<TileCache> m_connectedCache;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    std::unique_ptr<TileCache> m_ownCache;
    bool m_refreshPending = false;

    QList<Draw> m_draws;
    QTransform m_transform;
    int m_visibleCount = 0;
    int m_loadedCount = 0;
    int m_standInCount = 0;
};
