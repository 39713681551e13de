// Map figures: clustering 10,000 markers at one zoom, and projecting 10,000 markers for one frame.
// Targets: clustering under 10 ms, projecting under 2 ms.
#include "map/map_projection.h"
#include "map/marker_clustering.h"
#include "utils/dates.h"

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {
template <typename F>
double medianMs(int runs, F &&work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main()
{
    pinLocalTimeZone();
    // 10,000 markers spread over Ireland, like a large venue catalogue.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> lat(51.4, 55.4), lon(-10.6, -5.4);
    QList<GeoPoint> markers;
    QList<QPointF> world;
    for (int i = 0; i < 10000; ++i) {
        markers.append({lat(random), lon(random)});
        world.append(MapProjection::geoToWorld(markers.last()));
    }

    std::printf("bench_map: 10,000 markers\n");
    for (double zoom : {6.0, 9.0, 12.0, 15.0}) {
        qsizetype clusters = 0;
        const double ms = medianMs(21, [&] { clusters = clusterMarkers(world, zoom, 60).size(); });
        std::printf("  clustering at zoom %4.1f, radius 60 px: %7.3f ms median (%lld groups)  target < 10 ms: %s\n",
                    zoom, ms, static_cast<long long>(clusters), ms < 10 ? "met" : "MISSED");
    }

    // One frame of a pan: every marker projected to the screen through the camera.
    volatile double sink = 0;
    for (double rotation : {0.0, 30.0}) {
        const double ms = medianMs(101, [&] {
            const MapProjection proj({53.3, -8.0}, 9.5, rotation, {1280, 800});
            double sum = 0;
            for (const GeoPoint &m : markers) {
                const QPointF p = proj.geoToScreen(m);
                sum += p.x() + p.y();
            }
            sink = sink + sum;
        });
        std::printf("  projecting to screen, rotation %4.1f:     %7.3f ms median per frame  target < 2 ms: %s\n",
                    rotation, ms, ms < 2 ? "met" : "MISSED");
    }
    return 0;
}
