#pragma once
// Draws the offline basemap's tiles from the prepared GSHHG store: sea and lake water, land and
// islands (levels 1-4), rivers and canals in the water colour, and national borders as a grey
// dashed line. Antialiased; the detail follows the zoom (see Store::resolutionForZoom) and points
// closer than a fraction of a pixel are dropped, so a tile costs what it shows.

#include "basemap_store.h"

#include <QColor>
#include <QImage>

namespace devservice::basemap {

struct TileStyle {
    QColor water{0xA9, 0xD0, 0xE6};
    QColor land{0xF3, 0xEF, 0xE6};
    QColor border{0x8E, 0x8A, 0x94};
};

enum TileLayer : unsigned {
    FillLayer = 1,
    RiverLayer = 2,
    BorderLayer = 4,
    AllLayers = FillLayer | RiverLayer | BorderLayer,
};

// The tile z/x/y of the standard Web-Mercator tiling, `size` pixels square (256, or 512 for
// high-density screens: the same area drawn at twice the scale).
QImage renderTile(Store &store, int z, int x, int y, int size = 256, unsigned layers = AllLayers,
                  const TileStyle &style = {});

// The PNG bytes of a tile as the service sends them (fast zlib level: flat colours compress well
// at any level).
QByteArray encodeTilePng(const QImage &image);

// Width in pixels of a 256-pixel tile's river line of WDBII class `riverClass` at zoom `z`;
// 0 = not drawn at that zoom.
double riverWidth(int riverClass, int z);

} // namespace devservice::basemap
