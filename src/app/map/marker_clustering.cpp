#include "map/marker_clustering.h"

#include <QHash>

#include <algorithm>

#include <cmath>
#include <vector>

namespace {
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
    const double radius = radiusPixels > 0 ? radiusPixels : 0;
    const double cell = radius > 0 ? radius : 1.0;
    const double radius2 = radius * radius;

    std::vector<QPointF> screen(static_cast<size_t>(n));
    std::vector<char> assigned(static_cast<size_t>(n), 0);
    QHash<quint64, std::vector<int>> grid;
    grid.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &w = worldPoints[i];
        if (!std::isfinite(w.x()) || !std::isfinite(w.y())) {
            assigned[size_t(i)] = 1;
            continue;
        }
        screen[size_t(i)] = QPointF(w.x() * scale, w.y() * scale);
        grid[cellKey(qint64(std::floor(screen[size_t(i)].x() / cell)),
                     qint64(std::floor(screen[size_t(i)].y() / cell)))]
            .push_back(int(i));
    }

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
            for (qint64 gx = cx - 1; gx <= cx + 1; ++gx) {
                for (qint64 gy = cy - 1; gy <= cy + 1; ++gy) {
                    const auto it = grid.constFind(cellKey(gx, gy));
                    if (it == grid.constEnd())
                        continue;
                    for (int j : *it) {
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
        std::sort(cluster.members.begin(), cluster.members.end());
        cluster.world = QPointF(sumX / double(cluster.members.size()), sumY / double(cluster.members.size()));
        clusters.append(std::move(cluster));
    }
    return clusters;
}
