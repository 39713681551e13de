#pragma once
// Map tiles in the standard Web-Mercator tiling (zoom 0 to 19; "y.png" 256 pixels square, "y@2x.png"
// the same area at 512 pixels for high-density screens).
// "offline" mode draws a real basemap here from GSHHG (see basemap_store.h, basemap_render.h):
// a cold tile is drawn on a worker pool and answered when it is ready, so the service's event loop
// never waits for it, and is kept on disk under the data folder; a warm tile is read back from
// there. Without GSHHG installed, the tiles fall back to a graticule with the tile's numbers.
// "upstream" mode proxies a tile server (URL template with {z}, {x}, {y}) with a disk cache under
// the data folder and an honest User-Agent.

#include "http_support.h"

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace devservice {

namespace basemap {
class Store;
}

// Draws the fallback tile z/x/y (256 × 256): a graticule and the tile's numbers.
QImage drawOfflineTile(int z, int x, int y);

class TilesApi {
public:
    explicit TilesApi(ServiceContext &context);
    ~TilesApi();

    // Answers GET /api/tiles/{z}/{x}/{file} through `done`: at once (errors, warm and upstream
    // tiles) or later on this thread when a cold tile has been drawn. `done` is not called when
    // the TilesApi goes away first.
    void tile(const QString &zText, const QString &xText, const QString &fileText, std::function<void(const Reply &)> done);

    // The folder of the drawn offline tiles (one per drawing style and GSHHG resolutions).
    QString offlineCacheDir() const;
    basemap::Store &store() { return *m_store; }

    static constexpr int kMaxZoom = 19;

private:
    Reply upstreamTile(int z, int x, int y);

    ServiceContext &m_ctx;
    std::shared_ptr<basemap::Store> m_store;
    QString m_offlineCacheDir;
    bool m_haveBasemap = false;
    QObject m_receiver; // answers of the worker pool arrive here, on the service's thread
    QThreadPool m_pool;
};

} // namespace devservice
