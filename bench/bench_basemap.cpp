// The offline basemap: preparing the GSHHG store (time and disk), cold tiles drawn on one core at
// zooms 4-14 over coasts and lake districts, a 1280 × 800 map of cold tiles filled through the
// stand-in service, and warm tiles answered from its disk cache.
//
//   nice bench_basemap [--skip-prepare]
//   bench_basemap --view LAT LON ZOOM OUT.png   (writes a 1280 × 800 view of the tiles, to look at)

#include "basemap_render.h"
#include "basemap_store.h"
#include "dev_service.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace devservice::basemap;

namespace {

// Times the basemap in three stages, or draws a single picture with --view and stops. A normal run
// first builds every layer into an empty temporary store unless told to skip that, then draws
// tiles directly on this thread, then fetches tiles over HTTP from a service started in this
// process. The map views of the service stage collect their addresses, and the warm pass requests
// the same list again, so it depends on the views having run first. The timings end up in vectors
// that percentile() reduces to the printed medians and p99s.
struct Area {
    const char *name;
    double lat, lon;
};

// The order matters: service() prints one figure per entry and labels the row with a fixed
// "Ireland, Finland, Florida, Norway", and the heading in coldTiles() says 4 areas. Change those
// texts together with this table.
const Area kAreas[] = {
    {"Ireland (Shannon, Lough Ree)", 53.40, -8.00},
    {"Finland (Saimaa)", 61.90, 28.50},
    {"Florida (Everglades, Keys)", 25.40, -80.90},
    {"Norway (Sognefjord)", 61.10, 6.20},
};

// CPU time of this thread in ms: what a tile costs one core, whatever else the machine runs.
double threadCpuMs()
{
    timespec t{};
    // This clock counts the calling thread alone, so work handed to other threads is missing from
    // the result. Only the difference between two readings on the same thread means anything.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The line begins with the three load averages, followed by task counts; sections 0 to 2 keep
    // just the averages. Where the file can't be opened, the report shows "?".
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// Nearest-rank percentile: the result is a measured value, never an interpolation. With the 64
// tiles of one zoom, p = 50 gives ceil(32) - 1 = index 31, and p = 99 gives ceil(63.36) - 1 =
// index 63, the slowest tile. Takes its own copy because it sorts. p has to be above 0, since rank
// 0 has no index; an empty list gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, std::size_t(std::ceil(p / 100.0 * values.size())) - 1);
    return values[i];
}

// Adds up file lengths through all subfolders, not the disk blocks they occupy. A folder that
// doesn't exist counts as 0.
qint64 folderBytes(const QString &dir)
{
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Times each layer() call on its own, so the store has to start out empty for the figures to mean
// preparation rather than loading. A layer that comes back null is printed with 0 shapes and 0
// points. Points are stored as two numbers each, hence the division by 2.
void prepare(Store &store)
{
    std::printf("Preparation (GSHHG netCDF -> store, one core)\n");
    QElapsedTimer total;
    total.start();
    for (char r : store.availableResolutions()) {
        for (LayerKind kind : {LayerKind::Shore, LayerKind::River, LayerKind::Border}) {
            QElapsedTimer timer;
            timer.start();
            const auto layer = store.layer(kind, r);
            std::printf("  %-16s %7.2f s  %8zu shapes %9zu points\n", qPrintable(Store::fileStem(kind, r)),
                        timer.nsecsElapsed() / 1e9, layer ? layer->shapes.size() : 0, layer ? layer->points.size() / 2 : 0);
        }
    }
    std::printf("  total %.1f s, store on disk %.1f MB (GSHHG files %.1f MB)\n\n", total.nsecsElapsed() / 1e9,
                folderBytes(store.storeDir()) / 1e6, folderBytes(store.gshhgDir()) / 1e6);
}

void coldTiles(Store &store)
{
    std::printf("Cold tiles drawn from the prepared store on one core (4 areas x 16 tiles per zoom),\n"
                "CPU ms of the drawing thread (wall ms in brackets; load average %s)\n",
                qPrintable(loadAverage()));
    std::printf("  zoom  res   draw median   p99  | draw+PNG median   p99  | wall median   p99\n");
    std::vector<double> allDraw;
    std::vector<double> allPng;
    for (int z = 4; z <= 14; ++z) {
        const char res = *store.resolutionForZoom(z);
        // Without this the first tile of a zoom would carry the cost of loading its layers, and
        // that one value would become the p99.
        for (auto kind : {LayerKind::Shore, LayerKind::River, LayerKind::Border})
            store.layer(kind, res); // loaded before timing
        std::vector<double> draw;
        std::vector<double> png;
        std::vector<double> wall;
        for (const Area &area : kAreas) {
            const double n = std::ldexp(1.0, z);
            // At zoom z the world is 2^z tiles wide, so the scaled map position, cut to an
            // integer, is the tile holding the area's centre. Ireland at zoom 4: 172/360 * 16 =
            // 7.6, column 7. The offsets -2 to 1 then give columns 5 to 8, a block of 4 x 4 tiles.
            const int cx = int(mercatorX(area.lon) * n);
            const int cy = int(mercatorY(area.lat) * n);
            for (int dy = -2; dy < 2; ++dy)
                for (int dx = -2; dx < 2; ++dx) {
                    QElapsedTimer timer;
                    timer.start();
                    const double cpu = threadCpuMs();
                    const QImage image = renderTile(store, z, cx + dx, cy + dy);
                    const double drawn = threadCpuMs() - cpu;
                    const QByteArray bytes = encodeTilePng(image);
                    draw.push_back(drawn);
                    // Measured from the same start as the drawing, so this is drawing plus
                    // encoding, not encoding alone. The wall time below covers both steps too.
                    png.push_back(threadCpuMs() - cpu);
                    wall.push_back(timer.nsecsElapsed() / 1e6);
                }
        }
        allDraw.insert(allDraw.end(), draw.begin(), draw.end());
        allPng.insert(allPng.end(), png.begin(), png.end());
        std::printf("  %4d   %c   %8.1f %8.1f  | %8.1f %8.1f  | %8.1f %8.1f\n", z, res, percentile(draw, 50),
                    percentile(draw, 99), percentile(png, 50), percentile(png, 99), percentile(wall, 50),
                    percentile(wall, 99));
    }
    std::printf("  all         %8.1f %8.1f  | %8.1f %8.1f\n\n", percentile(allDraw, 50), percentile(allDraw, 99),
                percentile(allPng, 50), percentile(allPng, 99));
}

// Fetches every tile of a 1280 × 800 view at once (as a map view does) and waits for the last.
double fillView(QNetworkAccessManager &network, const QString &base, const Area &area, int z, std::vector<QUrl> *urls)
{
    const double n = std::ldexp(1.0, z);
    const double cx = mercatorX(area.lon) * n * 256;
    const double cy = mercatorY(area.lat) * n * 256;
    // Columns and rows touched by the view, in world pixels. The right and bottom edges use 639
    // and 399, the last pixel inside, so a tile that merely borders the view isn't fetched.
    // Ireland at zoom 6 has cx of about 7828, which gives columns 28 to 33. Depending on the
    // position a view takes 5 or 6 columns and 4 or 5 rows.
    const int x0 = int(std::floor((cx - 640) / 256)), x1 = int(std::floor((cx + 639) / 256));
    const int y0 = int(std::floor((cy - 400) / 256)), y1 = int(std::floor((cy + 399) / 256));
    QElapsedTimer timer;
    timer.start();
    int pending = 0;
    QEventLoop loop;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const QUrl url(base + QStringLiteral("/api/tiles/%1/%2/%3.png").arg(z).arg(x).arg(y));
            if (urls)
                urls->push_back(url);
            QNetworkReply *reply = network.get(QNetworkRequest(url));
            ++pending;
            // Replies are handled once loop.exec() runs, after every request has been counted, so
            // the count can't reach 0 early. The lambda may refer to pending and loop because
            // exec() returns only after the last reply; the reply pointer changes each round and
            // is captured by value. A failed request also emits finished, so it counts as arrived
            // and doesn't block the wait.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                reply->deleteLater();
                if (--pending == 0)
                    loop.quit();
            });
        }
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

void service()
{
    // Declared before the service and the network manager so that it is destroyed after them: the
    // folder stays while the service is using it. Being new, it holds no tiles from earlier runs.
    QTemporaryDir data;
    DevServiceConfig config;
    config.port = 0;
    config.dataDir = data.path();
    DevService service(config);
    if (service.start() == 0) {
        std::printf("the service did not start\n");
        return;
    }
    QNetworkAccessManager network;
    std::printf("A 1280x800 map of cold tiles through the service (%d worker threads), ms to the last tile\n"
                "(wall time; load average %s)\n",
                QThread::idealThreadCount(), qPrintable(loadAverage()));
    // Gathers the addresses of all twelve views for the warm pass. A tile shared by two
    // overlapping views is listed twice.
    std::vector<QUrl> urls;
    for (int z : {6, 10, 13}) {
        std::printf("  zoom %2d:", z);
        for (const Area &area : kAreas)
            std::printf(" %7.0f", fillView(network, service.baseUrl(), area, z, &urls));
        std::printf("   (%s)\n", "Ireland, Finland, Florida, Norway");
    }
    std::vector<double> warm;
    for (const QUrl &url : urls) {
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        warm.push_back(timer.nsecsElapsed() / 1e6);
        reply->deleteLater();
    }
    std::printf("\nWarm tiles, one request at a time through HTTP (%zu tiles): median %.2f ms, p99 %.2f ms (wall)\n",
                warm.size(), percentile(warm, 50), percentile(warm, 99));
    // The service's part of a warm tile: the file read back from its disk cache.
    std::vector<double> read;
    QDirIterator it(data.path() + QStringLiteral("/tiles"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The clock starts before it.next(), so a step of the folder walk and opening the file are
        // included. As CPU time it leaves out any waiting for the disk.
        const double cpu = threadCpuMs();
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
        read.push_back(threadCpuMs() - cpu);
    }
    std::printf("  of which reading the cached file: median %.3f ms, p99 %.3f ms (CPU)\n", percentile(read, 50),
                percentile(read, 99));
    std::printf("  rendered tiles on disk: %.1f MB for %zu tiles\n", folderBytes(data.path() + "/tiles") / 1e6, urls.size());
}

// A 1280 × 800 view centred on lat/lon at zoom z, put together from its tiles.
bool writeView(Store &store, double lat, double lon, int z, const QString &out)
{
    const double n = std::ldexp(1.0, z);
    const double cx = mercatorX(lon) * n * 256 - 640;
    const double cy = mercatorY(lat) * n * 256 - 400;
    QImage view(1280, 800, QImage::Format_RGB32);
    QPainter painter(&view);
    // cx and cy are the view's top left corner in world pixels. Columns wrap around the globe: at
    // zoom 4, x = -1 becomes 15 and x = 16 becomes 0. Rows don't wrap, so those beyond the poles
    // are skipped.
    for (int x = int(std::floor(cx / 256)); x * 256 < cx + 1280; ++x)
        for (int y = int(std::floor(cy / 256)); y * 256 < cy + 800; ++y)
            if (y >= 0 && y < n)
                painter.drawImage(QPointF(x * 256 - cx, y * 256 - cy), renderTile(store, z, int(std::fmod(x + n, n)), y));
    painter.end();
    return view.save(out);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--view")) {
        Store store(Store::defaultGshhgDir(), QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                                 + QStringLiteral("/lunkerlog-devservice/basemap"));
        return writeView(store, args[2].toDouble(), args[3].toDouble(), args[4].toInt(), args[5]) ? 0 : 1;
    }
    const bool skipPrepare = args.contains(QStringLiteral("--skip-prepare"));
    if (!skipPrepare) {
        // An empty folder forces the full preparation on each run; the block's end removes it
        // again. The store below lives in the user's cache folder and stays between runs, which is
        // why --skip-prepare can go straight to the tiles.
        QTemporaryDir fresh;
        Store store(Store::defaultGshhgDir(), fresh.path());
        prepare(store);
    }
    Store store(Store::defaultGshhgDir(), QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                             + QStringLiteral("/lunkerlog-devservice/basemap"));
    coldTiles(store);
    service();
    return 0;
}
