#pragma once
// Map tiles in the standard Web-Mercator tiling (256-pixel PNGs, zoom 0 to 19).
// "offline" mode draws each tile here: a light background, a graticule of latitude and longitude
// lines and the tile's z/x/y, so maps work with no network. "upstream" mode proxies a tile server
// (URL template with {z}, {x}, {y}) with a disk cache under the data folder and an honest
// User-Agent.

#include "http_support.h"

#include <QImage>

namespace devservice {

// Draws the offline tile z/x/y (256 × 256).
QImage drawOfflineTile(int z, int x, int y);

class TilesApi {
public:
    explicit TilesApi(ServiceContext &context);

    Reply tile(const QString &zText, const QString &xText, const QString &yText);

    static constexpr int kMaxZoom = 19;

private:
    Reply upstreamTile(int z, int x, int y);

    ServiceContext &m_ctx;
};

} // namespace devservice
