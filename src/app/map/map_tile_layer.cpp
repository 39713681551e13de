/*
 * Turns the map camera into a list of textured rectangles for the scene graph. refresh() picks a
 * whole tile level, asks the cache chosen by cache() for the tiles in view, and leaves the result
 * in m_draws, m_transform and the counters. updatePaintNode() later rebuilds the nodes from that
 * list, reusing textures between frames. Camera, map and source changes call refresh() directly,
 * while arriving tiles go through scheduleRefresh(), which merges them.
 */
#include "map/map_tile_layer.h"

#include "map/map_config.h"
#include "map/map_view.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QSGTransformNode>

#include <cmath>

namespace {
// Six levels up, one tile spans 64 by 64 tiles, so a 256-pixel ancestor has just 4 by 4 pixels
// left for the missing one.
constexpr int kMaxFallbackLevels = 6;
constexpr int kMaxTilesPerFrame = 512;

// Root node of the layer: owns the textures, so they die on the render thread with the node.
class TileRootNode : public QSGTransformNode {
public:
    ~TileRootNode() override { qDeleteAll(textures); }
    QHash<qint64, QSGTexture *> textures;
};
} // namespace

MapTileLayer::MapTileLayer(QQuickItem *parent) : MapLayerItem(parent)
{
    setFlag(ItemHasContents, true);
}

MapTileLayer::~MapTileLayer()
{
    // A config's cache can outlive the layer, so the layer signs off as an owner here. The
    // QPointer is null if the cache has already gone.
    if (m_connectedCache)
        m_connectedCache->releaseOwner(this);
}

void MapTileLayer::setConfig(MapConfig *config)
{
    if (config == m_config)
        return;
    if (m_config)
        m_config->disconnect(this);
    m_config = config;
    if (m_config)
        connect(m_config, &MapConfig::configChanged, this, [this] { refresh(); });
    emit sourceChanged();
    refresh();
}

QString MapTileLayer::urlTemplate() const
{
    return m_config ? m_config->urlTemplate() : m_urlTemplate;
}

void MapTileLayer::setUrlTemplate(const QString &urlTemplate)
{
    if (urlTemplate == m_urlTemplate)
        return;
    m_urlTemplate = urlTemplate;
    // The template is fixed when the cache is built, so the old cache is dropped and cache() makes
    // another on demand. Its deletion also nulls m_connectedCache, which makes cache() connect the
    // replacement.
    m_ownCache.reset();
    emit sourceChanged();
    refresh();
}

QString MapTileLayer::cacheDirectory() const
{
    if (m_config)
        return m_config->cacheDirectory();
    return m_cacheDir.isEmpty() ? MapConfig::defaultCacheDirectory() : m_cacheDir;
}

void MapTileLayer::setCacheDirectory(const QString &dir)
{
    if (dir == m_cacheDir)
        return;
    m_cacheDir = dir;
    m_ownCache.reset();
    emit sourceChanged();
    refresh();
}

// Returns the cache to use now, or null with neither config nor template, and moves the tileLoaded
// connection when the answer has changed. A config wins over the layer's own cache, which is kept
// and used again once the config is cleared.
TileCache *MapTileLayer::cache()
{
    TileCache *cache = nullptr;
    if (m_config) {
        cache = m_config->tileCache();
    } else if (!m_urlTemplate.isEmpty()) {
        if (!m_ownCache) {
            if (!m_ownNetwork)
                m_ownNetwork = std::make_unique<QNetworkAccessManager>();
            m_ownCache = std::make_unique<TileCache>(m_ownNetwork.get(), m_urlTemplate, cacheDirectory());
        }
        cache = m_ownCache.get();
    }
    if (cache != m_connectedCache) {
        if (m_connectedCache) {
            m_connectedCache->disconnect(this);
            m_connectedCache->releaseOwner(this);
        }
        m_connectedCache = cache;
        if (cache)
            connect(cache, &TileCache::tileLoaded, this, &MapTileLayer::scheduleRefresh);
    }
    return cache;
}

void MapTileLayer::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before refresh() so that a tile reported during it queues another pass. Ten
        // tiles reported before this runs cost one refresh.
        m_refreshPending = false;
        refresh();
    }, Qt::QueuedConnection);
}

void MapTileLayer::refresh()
{
    m_draws.clear();
    int visible = 0, loaded = 0, standIns = 0;
    TileCache *tiles = (map() && isComponentComplete()) ? cache() : nullptr;
    if (tiles && map()->width() > 0 && map()->height() > 0) {
        const MapProjection proj = map()->projection();
        const double zoom = std::clamp(proj.zoom(), double(m_minZoom), double(m_maxZoom));
        // Zoom 17.4 uses level 17 enlarged 1.32 times; 17.5 uses level 18 shrunk to 0.71. With the
        // default maxNativeZoom of 19, zoom 20 draws level 19 at twice its size.
        const int z = std::clamp(int(std::lround(zoom)), m_minZoom, std::min(m_maxNativeZoom, m_maxZoom));
        const qint64 n = qint64(1) << z;
        const double tileWorld = MapProjection::kTileSize / double(n);   // one tile in zoom-0 world pixels
        const QRectF world = proj.visibleWorldRect();
        // Columns may lie below 0 or past n - 1 where the view crosses the antimeridian; rows are
        // cut to the world, which does not repeat vertically.
        const qint64 x0 = qint64(std::floor(world.left() / tileWorld));
        const qint64 x1 = qint64(std::floor(world.right() / tileWorld));
        const qint64 y0 = std::max<qint64>(0, qint64(std::floor(world.top() / tileWorld)));
        const qint64 y1 = std::min<qint64>(n - 1, qint64(std::floor(world.bottom() / tileWorld)));
        const QPointF camera = proj.centerWorld() * double(n);   // camera in tile-zoom pixels

        QList<Draw> fallbacks, exact;
        QSet<TileKey> wanted;
        for (qint64 ty = y0; ty <= y1; ++ty) {
            for (qint64 tx = x0; tx <= x1 && visible < kMaxTilesPerFrame; ++tx) {
                ++visible;
                // The % operator keeps the sign, hence the second step: with n = 4, column -1
                // becomes 3 and column 5 becomes 1. The target keeps the unwrapped tx, so a
                // repeated tile lands beside the world.
                const int wx = int(((tx % n) + n) % n);
                const TileKey key{z, wx, int(ty)};
                wanted.insert(key);
                // Kept relative to the camera because scene graph vertices are floats: at level 19
                // the world is 134,217,728 pixels wide, beyond a float's 24 bits of precision.
                const QRectF target(double(tx) * 256.0 - camera.x(), double(ty) * 256.0 - camera.y(), 256.0, 256.0);
                const QImage image = tiles->tile(key);
                if (!image.isNull()) {
                    ++loaded;
                    exact.append({image, QRectF(QPointF(0, 0), image.size()), target});
                    continue;
                }
                // Show the nearest loaded ancestor, scaled, until this tile arrives.
                for (int d = 1; d <= kMaxFallbackLevels && z - d >= 0; ++d) {
                    const TileKey parentKey{z - d, wx >> d, int(ty) >> d};
                    const QImage parentImage = tiles->memoryTile(parentKey);
                    if (parentImage.isNull())
                        continue;
                    const double part = double(parentImage.width()) / double(1 << d);
                    // For column 5, row 3 and d = 2 the parent is column 1, row 0. If it is 256
                    // pixels wide, part is 64 and the low two bits pick cell (1, 3), so the source
                    // starts at (64, 192).
                    const QRectF source((wx & ((1 << d) - 1)) * part, (int(ty) & ((1 << d) - 1)) * part, part, part);
                    fallbacks.append({parentImage, source, target});
                    break;
                }
            }
        }
        tiles->retainQueued(this, wanted);
        standIns = int(fallbacks.size());
        m_draws = fallbacks + exact;

        const QPointF offset = mapFromItem(map(), QPointF(0, 0));
        m_transform = QTransform();
        // QTransform applies the last call first: points are scaled, then turned, then moved to
        // the middle of the map. The offset covers a layer that is not at the map's origin.
        m_transform.translate(offset.x() + proj.viewport().width() / 2.0, offset.y() + proj.viewport().height() / 2.0);
        m_transform.rotate(proj.rotation());
        const double s = std::exp2(proj.zoom() - z);
        m_transform.scale(s, s);
    }
    const bool countsChanged = visible != m_visibleCount || loaded != m_loadedCount || standIns != m_standInCount;
    m_visibleCount = visible;
    m_loadedCount = loaded;
    m_standInCount = standIns;
    update();
    if (countsChanged)
        emit tilesChanged();
}

QSGNode *MapTileLayer::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *root = static_cast<TileRootNode *>(oldNode);
    if (!root)
        root = new TileRootNode;
    while (QSGNode *child = root->firstChild()) {
        root->removeChildNode(child);
        delete child;
    }
    root->setMatrix(QMatrix4x4(m_transform));
    QSet<qint64> used;
    for (const Draw &draw : std::as_const(m_draws)) {
        // Copies of one QImage share a cacheKey, so several tiles cut from the same parent use a
        // single texture.
        const qint64 id = draw.image.cacheKey();
        QSGTexture *texture = root->textures.value(id);
        if (!texture) {
            texture = window()->createTextureFromImage(draw.image);
            if (!texture)
                continue;
            texture->setFiltering(QSGTexture::Linear);
            root->textures.insert(id, texture);
        }
        used.insert(id);
        auto *node = new QSGSimpleTextureNode;
        node->setTexture(texture);
        node->setFiltering(QSGTexture::Linear);
        node->setRect(draw.target);
        node->setSourceRect(draw.source);
        root->appendChildNode(node);
    }
    // Nodes do not own their textures by default, so deleting the nodes above left these alive.
    // Those that no draw used this time are freed here.
    for (auto it = root->textures.begin(); it != root->textures.end();) {
        if (!used.contains(it.key())) {
            delete it.value();
            it = root->textures.erase(it);
        } else {
            ++it;
        }
    }
    return root;
}
