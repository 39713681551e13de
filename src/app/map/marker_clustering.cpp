/*
 * Groups projected points greedily: each point still free, taken in input order, becomes a seed
 * and absorbs the free points strictly closer to it than the radius. Positions are first scaled to
 * pixels at the given zoom and sorted into grid cells one radius wide, so a seed compares itself
 * only with points in its own cell and the eight around it. The assigned flags link the two passes
 * and keep an index out of a second cluster. Distances use scaled pixels, while the resulting
 * position is averaged in unscaled world coordinates.
 */
#include "map/marker_clustering.h"

#include <QHash>

#include <algorithm>

#include <cmath>
#include <vector>

namespace {
// The cast through quint32 stops the sign bits of a negative cy from overwriting the cx half: (1,
// -1) gives 0x00000001FFFFFFFF.
quint64 cellKey(qint64 cx, qint64 cy)
{
    return (quint64(quint32(cx)) << 32) | quint64(quint32(cy));
}
} // namespace

QList<MarkerCluster> clusterMarkers(const QList<QPointF> &worldPoints, double zoom, double radiusPixels)
{
    QList<MarkerCluster> clusters;
    const qsizetype n = worldPoints.size();
    if (n == 0)
        return clusters;
    const double scale = std::exp2(zoom);
    // A negative or NaN radius becomes 0, which gives each finite point its own cluster, even when
    // points coincide. The cell size then falls back to 1 so the divisions below stay defined.
    const double radius = radiusPixels > 0 ? radiusPixels : 0;
    const double cell = radius > 0 ? radius : 1.0;
    const double radius2 = radius * radius;

    // Grid of cells one radius wide: the points sorted by cell, and each cell's range in that order.
    std::vector<QPointF> screen(static_cast<size_t>(n));
    std::vector<char> assigned(static_cast<size_t>(n), 0);
    std::vector<std::pair<quint64, int>> byCell;
    byCell.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &w = worldPoints[i];
        if (!std::isfinite(w.x()) || !std::isfinite(w.y())) {
            // Marked as taken so it never becomes a seed; it also gets no cell, so no seed finds
            // it.
            assigned[size_t(i)] = 1;
            continue;
        }
        const QPointF p(w.x() * scale, w.y() * scale);
        screen[size_t(i)] = p;
        byCell.emplace_back(cellKey(qint64(std::floor(p.x() / cell)), qint64(std::floor(p.y() / cell))), int(i));
    }
    std::sort(byCell.begin(), byCell.end());
    QHash<quint64, std::pair<int, int>> cells;
    cells.reserve(qsizetype(byCell.size()));
    for (size_t k = 0; k < byCell.size();) {
        size_t end = k + 1;
        while (end < byCell.size() && byCell[end].first == byCell[k].first)
            ++end;
        cells.insert(byCell[k].first, {int(k), int(end)});
        k = end;
    }

    clusters.reserve(qsizetype(byCell.size()));
    for (qsizetype i = 0; i < n; ++i) {
        if (assigned[size_t(i)])
            continue;
        assigned[size_t(i)] = 1;
        MarkerCluster cluster;
        cluster.members.append(int(i));
        const QPointF seed = screen[size_t(i)];
        double sumX = worldPoints[i].x(), sumY = worldPoints[i].y();
        if (radius > 0) {
            const qint64 cx = qint64(std::floor(seed.x() / cell));
            const qint64 cy = qint64(std::floor(seed.y() / cell));
            // Three cells per axis suffice because the cell is as wide as the radius: with radius
            // 40, a seed at x = 85 lies in cell 2 and reaches from 45 to 125, which is cells 1 to
            // 3.
            for (qint64 gx = cx - 1; gx <= cx + 1; ++gx) {
                for (qint64 gy = cy - 1; gy <= cy + 1; ++gy) {
                    const auto it = cells.constFind(cellKey(gx, gy));
                    if (it == cells.constEnd())
                        continue;
                    for (int k = it->first; k < it->second; ++k) {
                        const int j = byCell[size_t(k)].second;
                        if (assigned[size_t(j)])
                            continue;
                        const double dx = screen[size_t(j)].x() - seed.x();
                        const double dy = screen[size_t(j)].y() - seed.y();
                        if (dx * dx + dy * dy < radius2) {
                            assigned[size_t(j)] = 1;
                            cluster.members.append(j);
                            sumX += worldPoints[j].x();
                            sumY += worldPoints[j].y();
                        }
                    }
                }
            }
        }
        // Neighbours were added cell by cell, so input order must be restored. The seed stays
        // first, since all lower indexes were already assigned when it was picked.
        if (cluster.members.size() > 1)
            std::sort(cluster.members.begin(), cluster.members.end());
        cluster.world = QPointF(sumX / double(cluster.members.size()), sumY / double(cluster.members.size()));
        clusters.append(std::move(cluster));
    }
    return clusters;
}
