/*
 * Paints one map tile. renderTile fills the image with water, asks the Store for the layer that
 * suits the zoom, and walks its bins; each shape that meets the tile is projected to tile pixels,
 * cut to a slightly larger rectangle and added to a path. Paths are painted only once their
 * layer's bins have been walked, in the order fills, rivers, borders, so later layers lie on top.
 * Shapes come with a whole-world offset, which the bounds test and the projection must both apply.
 */
#include "basemap_render.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <numbers>

namespace devservice::basemap {

namespace {

// Points of one shape in tile pixels, dropping those closer than `minStep` to the last kept one.
// Sets `outside` when every point lies beyond one side of `clip`.
class Projector {
public:
    // The origin is the tile's north-west corner in normalised Mercator units, where the world is
    // 1 wide, and `scale` is the width of the whole world in pixels.
    Projector(double originX, double originY, double scale) : m_originX(originX), m_originY(originY), m_scale(scale) {}

    // Replaces the contents of `out`; callers reuse one vector for many shapes to avoid allocating
    // each time.
    void project(const Layer &layer, const Shape &shape, int worlds, double minStep, std::vector<QPointF> &out) const
    {
        out.clear();
        const float *p = layer.points.data() + std::size_t(shape.first) * 2;
        const double shiftX = worlds - m_originX;
        double lastX = 0;
        double lastY = 0;
        for (std::uint32_t i = 0; i < shape.count; ++i) {
            // For tile x = 1 at zoom 1 and 256 pixels, the origin is 0.5 and the scale 512, so a
            // point at 0.75 lands on pixel 128.
            const double px = (double(p[2 * i]) + shiftX) * m_scale;
            const double py = (double(p[2 * i + 1]) - m_originY) * m_scale;
            // The first and last points are kept however close they are, so lines cut at a bin's
            // side still meet their continuation in the next bin.
            if (i > 0 && i + 1 < shape.count && std::abs(px - lastX) + std::abs(py - lastY) < minStep)
                continue;
            out.emplace_back(px, py);
            lastX = px;
            lastY = py;
        }
    }

private:
    double m_originX, m_originY, m_scale;
};

// Sutherland–Hodgman clip of a closed polygon against an axis-aligned rectangle: keeps the
// coordinates of a polygon much larger than the tile (a whole bin at zoom 15) small.
void clipPolygon(std::vector<QPointF> &polygon, const QRectF &rect, std::vector<QPointF> &scratch)
{
    // One pass against one side of the rectangle: reads `polygon`, writes `scratch`, then swaps
    // them so the next pass works on the result.
    const auto clipEdge = [&](auto inside, auto intersect) {
        scratch.clear();
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            // For i = 0 this is the last point, so the closing edge is clipped as well.
            const QPointF &a = polygon[(i + n - 1) % n];
            const QPointF &b = polygon[i];
            const bool ina = inside(a);
            const bool inb = inside(b);
            if (inb) {
                if (!ina)
                    scratch.push_back(intersect(a, b));
                scratch.push_back(b);
            } else if (ina) {
                scratch.push_back(intersect(a, b));
            }
        }
        polygon.swap(scratch);
    };
    const double l = rect.left(), r = rect.right(), t = rect.top(), btm = rect.bottom();
    const auto atX = [](const QPointF &a, const QPointF &b, double x) {
        // Only called for an edge with one end on each side of the line, so the divisor is not
        // zero.
        const double f = (x - a.x()) / (b.x() - a.x());
        return QPointF(x, a.y() + f * (b.y() - a.y()));
    };
    const auto atY = [](const QPointF &a, const QPointF &b, double y) {
        const double f = (y - a.y()) / (b.y() - a.y());
        return QPointF(a.x() + f * (b.x() - a.x()), y);
    };
    clipEdge([l](const QPointF &p) { return p.x() >= l; }, [&](const QPointF &a, const QPointF &b) { return atX(a, b, l); });
    if (polygon.empty())
        return;
    clipEdge([r](const QPointF &p) { return p.x() <= r; }, [&](const QPointF &a, const QPointF &b) { return atX(a, b, r); });
    if (polygon.empty())
        return;
    clipEdge([t](const QPointF &p) { return p.y() >= t; }, [&](const QPointF &a, const QPointF &b) { return atY(a, b, t); });
    if (polygon.empty())
        return;
    clipEdge([btm](const QPointF &p) { return p.y() <= btm; }, [&](const QPointF &a, const QPointF &b) { return atY(a, b, btm); });
}

// Adds the parts of a polyline that come near `rect` to `path` (a run far outside is cut out).
void addPolyline(QPainterPath &path, const std::vector<QPointF> &line, const QRectF &rect)
{
    // False while the path has to be started afresh, because the previous segment was left out.
    bool drawing = false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const QPointF &a = line[i];
        const QPointF &b = line[i + 1];
        // Drops a segment only when both ends lie beyond the same side. One that passes a corner
        // diagonally is kept, which costs a little drawing but loses nothing visible.
        const bool away = (a.x() < rect.left() && b.x() < rect.left()) || (a.x() > rect.right() && b.x() > rect.right())
                          || (a.y() < rect.top() && b.y() < rect.top())
                          || (a.y() > rect.bottom() && b.y() > rect.bottom());
        if (away) {
            drawing = false;
            continue;
        }
        if (!drawing)
            path.moveTo(a);
        path.lineTo(b);
        drawing = true;
    }
}

// Takes fractional columns, so a margin of part of a tile can be added; column 1 at zoom 1 gives 0
// degrees.
double tileLongitude(double column, int z)
{
    return column / std::ldexp(1.0, z) * 360.0 - 180.0;
}

// Inverse of the Mercator projection, with row 0 at the north: row 0 gives about 85.05 degrees,
// and the middle row gives 0.
double tileLatitude(double row, int z)
{
    const double n = std::numbers::pi * (1.0 - 2.0 * row / std::ldexp(1.0, z));
    return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

} // namespace

QByteArray encodeTilePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80); // zlib level 1
    writer.write(image);
    return bytes;
}

double riverWidth(int riverClass, int z)
{
    // WDBII: 1 permanent major, 2 additional major, 3 additional, 4 minor rivers; 8 major,
    // 9 minor and 10 irrigation canals. Intermittent rivers (5-7) and the outlines of wide
    // rivers (0, filled as lakes) are not drawn.
    int from = 0;
    double base = 0;
    switch (riverClass) {
    case 1: from = 5; base = 1.0; break;
    case 2: from = 6; base = 0.9; break;
    case 3: from = 8; base = 0.8; break;
    case 4: from = 10; base = 0.7; break;
    case 8: from = 9; base = 0.8; break;
    case 9: case 10: from = 11; base = 0.7; break;
    default: return 0;
    }
    if (z < from)
        return 0;
    // Grows by half its base width per zoom level from where it appears, up to five times it.
    return base * std::min(5.0, 0.8 + 0.5 * (z - from));
}

QImage renderTile(Store &store, int z, int x, int y, int size, unsigned layers, const TileStyle &style)
{
    QImage image(size, size, QImage::Format_RGB32);
    // Sea is never drawn as a shape: it is whatever the land polygons leave uncovered. Without any
    // installed resolution the tile stays plain water.
    image.fill(style.water);
    const auto resolution = store.resolutionForZoom(z);
    if (!resolution)
        return image;

    const double tiles = std::ldexp(1.0, z);
    const double pixelScale = size / 256.0;
    const Projector projector(x / tiles, y / tiles, tiles * size);
    const double margin = 8.0 * pixelScale; // wider than any line drawn
    // Cut edges of polygons fall on this larger rectangle, outside the visible tile; for 256
    // pixels it runs from -8 to 264.
    const QRectF clip(-margin, -margin, size + 2 * margin, size + 2 * margin);
    // The same margin in normalised Mercator units, and the tile's bounds in degrees for the bins.
    const double marginUnits = margin / (tiles * size);
    const float minX = float(x / tiles - marginUnits), maxX = float((x + 1) / tiles + marginUnits);
    const float minY = float(y / tiles - marginUnits), maxY = float((y + 1) / tiles + marginUnits);
    // At column 0 this goes below -180 (at zoom 0 to -191.25), so the range can reach across the
    // date line.
    const double west = tileLongitude(x - margin / size, z);
    const double east = tileLongitude(x + 1 + margin / size, z);
    // Rows are held within the map, since there is nothing to draw beyond its top and bottom
    // edges.
    const double north = tileLatitude(std::max(0.0, y - margin / size), z);
    const double south = tileLatitude(std::min(tiles, y + 1 + margin / size), z);
    // Bins are much coarser than tiles at high zoom, so each shape's own bounds are tested before
    // the cost of projecting it.
    const auto meets = [&](const Shape &s, int worlds) {
        return s.maxX + float(worlds) >= minX && s.minX + float(worlds) <= maxX && s.maxY >= minY && s.minY <= maxY;
    };

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    std::vector<QPointF> points;
    std::vector<QPointF> scratch;

    if (layers & FillLayer) {
        if (auto shore = store.layer(LayerKind::Shore, *resolution)) {
            // Indexed directly by level, so entry 0 stays empty.
            QPainterPath byLevel[5];
            for (auto &path : byLevel)
                path.setFillRule(Qt::WindingFill);
            shore->forBins(west, east, south, north, [&](const Shape &s, int worlds) {
                // The level check also guards the index into `byLevel`.
                if (s.level < 1 || s.level > 4 || !meets(s, worlds))
                    return;
                projector.project(*shore, s, worlds, 0.3, points);
                clipPolygon(points, clip, scratch);
                if (points.size() < 3)
                    return;
                // Gathering a level into one path fills neighbouring bins' polygons together, so
                // no antialiased seam shows along their common side. Winding fill keeps
                // overlapping pieces of the same direction from cancelling out.
                QPainterPath &path = byLevel[s.level];
                path.moveTo(points.front());
                for (std::size_t i = 1; i < points.size(); ++i)
                    path.lineTo(points[i]);
                path.closeSubpath();
            });
            // Land, lakes, islands in lakes, ponds in islands: each inside the one before.
            for (int level = 1; level <= 4; ++level)
                if (!byLevel[level].isEmpty())
                    painter.fillPath(byLevel[level], level % 2 ? style.land : style.water);
        }
    }

    painter.setBrush(Qt::NoBrush);
    if (layers & RiverLayer) {
        if (auto rivers = store.layer(LayerKind::River, *resolution)) {
            // Grouped by width, so each width needs a single stroke.
            std::map<double, QPainterPath> byWidth;
            rivers->forBins(west, east, south, north, [&](const Shape &s, int worlds) {
                const double width = riverWidth(s.level, z);
                if (width <= 0 || !meets(s, worlds))
                    return;
                projector.project(*rivers, s, worlds, 0.5, points);
                addPolyline(byWidth[width], points, clip);
            });
            for (const auto &[width, path] : byWidth) {
                // Round caps cover the joints where a river was cut between bins.
                QPen pen(style.water, width * pixelScale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                painter.strokePath(path, pen);
            }
        }
    }

    if ((layers & BorderLayer) && z >= 2) {
        if (auto borders = store.layer(LayerKind::Border, *resolution)) {
            QPainterPath path;
            borders->forBins(west, east, south, north, [&](const Shape &s, int worlds) {
                if (s.level != 1 || !meets(s, worlds)) // national borders only
                    return;
                projector.project(*borders, s, worlds, 0.5, points);
                addPolyline(path, points, clip);
            });
            if (!path.isEmpty()) {
                const double width = (z < 6 ? 1.0 : 1.4) * pixelScale;
                QPen pen(style.border, width, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
                // At zoom 6 and 256 pixels the line is 1.4 wide, giving dashes of 5.6 pixels and
                // gaps of 4.2. Flat caps keep the gaps from being partly filled.
                pen.setDashPattern({4.0, 3.0}); // in line widths
                painter.strokePath(path, pen);
            }
        }
    }
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

} // namespace devservice::basemap
