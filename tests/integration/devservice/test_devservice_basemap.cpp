// The offline basemap: tiles drawn from GSHHG agree with GMT's own reading of the same data
// (water or land at sampled pixels, rivers, borders), and the service answers them from a worker
// pool with a disk cache, at 256 and 512 pixels.

#include "basemap_render.h"
#include "basemap_store.h"
#include "devservice_fixture.h"

#include <QtTest>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <numbers>

using namespace devtest;
using namespace devservice::basemap;

namespace {

// Address of a map tile: zoom z cuts the world into 2^z columns and 2^z rows, with x counted
// eastwards from 180° W and y southwards from the northern edge.
struct Tile {
    int z, x, y;
};

// Takes latitude first, whereas pixelOf() takes longitude first. mercatorX() and mercatorY() give
// fractions of the world's width and height, so scaling by 2^z and cutting the decimals gives the
// tile: longitude -8.00 at zoom 10 is 172 / 360 * 1024 = 489.2, so column 489.
Tile tileAt(double lat, double lon, int z)
{
    const double n = std::ldexp(1.0, z);
    return {z, int(mercatorX(lon) * n), int(mercatorY(lat) * n)};
}

// Longitude and latitude of a point of the tile given in pixels of a 256-pixel tile.
QPointF positionOf(const Tile &t, double px, double py, int size = 256)
{
    const double n = std::ldexp(1.0, t.z);
    // The western edge of column 489 at zoom 10 is 489 / 1024 * 360 - 180 = -8.086°. Pixel
    // coordinates count from the tile's corner, so the middle of a pixel needs half a pixel added
    // by the caller.
    const double lon = (t.x + px / size) / n * 360.0 - 180.0;
    // The Mercator ordinate runs from pi at the northern edge through 0 at the equator to -pi at
    // the southern edge; atan(sinh(m)) turns it back into latitude, which ends near 85.05° at both
    // edges.
    const double m = std::numbers::pi * (1.0 - 2.0 * (t.y + py / size) / n);
    return {lon, std::atan(std::sinh(m)) * 180.0 / std::numbers::pi};
}

// Inverse of positionOf(). A position off the tile gives coordinates below 0 or from `size`
// upwards instead of an error, so callers check the range before they read a pixel.
QPointF pixelOf(const Tile &t, double lon, double lat, int size = 256)
{
    const double n = std::ldexp(1.0, t.z);
    return {(mercatorX(lon) * n - t.x) * size, (mercatorY(lat) * n - t.y) * size};
}

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
// Alpha plays no part.
int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Takes the nearer of the two fill colours, so a blended shore pixel still gets an answer. A tie
// counts as land. `style` has to be the one the tile was drawn with, or the colours compared are
// the wrong ones.
bool isWater(const QImage &image, int x, int y, const TileStyle &style = {})
{
    const QColor c = image.pixelColor(x, y);
    return distance(c, style.water) < distance(c, style.land);
}

// The border colour must be strictly nearer than both fills, so a line pixel blended mostly into
// its background does not count.
bool isBorder(const QImage &image, int x, int y, const TileStyle &style = {})
{
    const QColor c = image.pixelColor(x, y);
    const int d = distance(c, style.border);
    return d < distance(c, style.land) && d < distance(c, style.water);
}

// Empty when gmt is not on the search path. initTestCase() fails in that case, so the tests that
// run afterwards can rely on it.
QString gmt()
{
    return QStandardPaths::findExecutable(QStringLiteral("gmt"));
}

// Runs gmt with `arguments` and `input` on standard input; gives its standard output.
QByteArray runGmt(const QStringList &arguments, const QByteArray &input = {})
{
    // One folder serves the calls of the whole run and is removed when the program ends.
    static QTemporaryDir work; // gmt leaves its gmt.history where it runs
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(gmt(), arguments);
    // A failed start looks like empty output to the callers, which is one reason why the line
    // tests ask for a minimum number of points.
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    // Ends gmt's standard input once the pending bytes are written. Without it gmtselect would go
    // on waiting for more positions until the time limit below.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // A failing gmt leaves a warning in the log; whatever it printed is still returned.
    if (process.exitCode() != 0)
        qWarning() << "gmt" << arguments << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// The numbered positions GMT finds on dry ground (land or island in a lake) at `resolution`.
QSet<int> dryAccordingToGmt(const QList<QPointF> &positions, char resolution)
{
    // Each record carries its index as a third column. gmtselect passes on the records it keeps
    // with that column intact, so the survivors can be matched to `positions` without comparing
    // rounded coordinates.
    QByteArray input;
    for (int i = 0; i < positions.size(); ++i)
        input += QByteArray::number(positions[i].x(), 'f', 8) + ' ' + QByteArray::number(positions[i].y(), 'f', 8) + ' '
                 + QByteArray::number(i) + '\n';
    // Keep what lies on land (level 1) and on islands in lakes (level 3); skip ocean, lakes, ponds.
    const QByteArray output = runGmt({QStringLiteral("gmtselect"), QStringLiteral("-D%1").arg(QLatin1Char(resolution)),
                                      QStringLiteral("-A0/0/4"), QStringLiteral("-Ns/k/s/k/s"), QStringLiteral("-fg")},
                                     input);
    QSet<int> dry;
    for (const QByteArray &line : output.split('\n')) {
        // GMT separates its output columns with tabs; simplified() turns these into single spaces
        // for the split.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The empty piece after the last newline has a single field and is dropped here.
        if (fields.size() >= 3)
            dry.insert(fields[2].toInt());
    }
    return dry;
}

// Line points of `gmt coast -M` (rivers with -I, borders with -N) in lon/lat.
QList<QPointF> gmtLines(const QStringList &options, const QString &region, char resolution)
{
    // -M makes GMT print the lines as text instead of plotting them.
    QStringList arguments{QStringLiteral("coast"), QStringLiteral("-R") + region,
                          QStringLiteral("-D%1").arg(QLatin1Char(resolution)), QStringLiteral("-M")};
    arguments += options;
    QList<QPointF> points;
    for (const QByteArray &line : runGmt(arguments).split('\n')) {
        // Headers between line segments are skipped, so the segments run together in one flat
        // list. The result is good for testing single points, not for following a line from one
        // point to the next.
        if (line.startsWith('>') || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2)
            points.append({fields[0].toDouble(), fields[1].toDouble()});
    }
    return points;
}

} // namespace

// The rendering tests share one Store and call renderTile() directly, with GMT as the independent
// reading of the same data. The last two tests go through HTTP instead, each with a Service of its
// own. The data must be installed, since initTestCase() fails without it.
class TestDevServiceBasemap : public QObject {
    Q_OBJECT

private:
    // Filled by initTestCase() after gmt is found; the rendering tests use it without a null
    // check.
    std::unique_ptr<Store> m_store;

private slots:
    // QtTest runs this first and skips the other tests if it fails. That is what lets them
    // dereference m_store and the results of resolutionForZoom().
    void initTestCase()
    {
        QVERIFY2(!gmt().isEmpty(), "gmt is not installed (scripts/bootstrap installs it)");
        // The store of the user's cache folder, shared with the other tests and later runs.
        m_store = std::make_unique<Store>(Store::defaultGshhgDir(),
                                          QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                              + QStringLiteral("/lunkerlog-devservice/basemap"));
        // The tests at zoom 8 and above expect at least this resolution, so its absence is
        // reported here once rather than as a string of mismatches.
        const auto available = m_store->availableResolutions();
        QVERIFY2(std::find(available.begin(), available.end(), 'h') != available.end(),
                 "GSHHG high resolution is not installed (gmt-gshhg-high)");
    }

    void resolutionFollowsZoom()
    {
        QCOMPARE(m_store->resolutionForZoom(0), std::optional<char>('c'));
        QCOMPARE(m_store->resolutionForZoom(4), std::optional<char>('l'));
        QCOMPARE(m_store->resolutionForZoom(6), std::optional<char>('i'));
        QCOMPARE(m_store->resolutionForZoom(8), std::optional<char>('h'));
        // Full resolution is optional: zoom 14 uses it when its file is installed and falls back
        // to 'h' otherwise.
        const bool full = QFile::exists(Store::defaultGshhgDir() + "/binned_GSHHS_f.nc");
        QCOMPARE(m_store->resolutionForZoom(14), std::optional<char>(full ? 'f' : 'h'));
        // With no data folder there is no resolution to offer, and the result is an empty optional
        // rather than a default letter.
        Store empty(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
        QVERIFY(!empty.resolutionForZoom(3));
    }

    void waterAndLandAgreeWithGmt_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("z");
        const struct {
            const char *name;
            double lat, lon;
        } places[] = {
            {"Galway Bay", 53.19, -9.20},       {"Lough Corrib", 53.40, -9.30},
            {"Lough Ree", 53.52, -7.99},         {"the Shannon estuary", 52.60, -9.30},
            {"Dublin Bay", 53.33, -6.13},        {"Saimaa lake district", 61.87, 28.88},
        };
        // Six places at three zooms give 18 rows. The zoom is part of the row name, which keeps
        // the names distinct.
        for (const auto &place : places)
            for (int z : {6, 10, 13})
                QTest::addRow("%s, zoom %d", place.name, z) << place.lat << place.lon << z;
    }

    // At least 98 % of 576 pixels per tile take the colour of what GMT says lies there. Of the
    // 5 × 5 tiles around each place, the one with the most shore (the most even mix) is compared.
    void waterAndLandAgreeWithGmt()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, z);
        const Tile centre = tileAt(lat, lon, z);
        Tile tile = centre;
        // Below any possible mix, so the first tile is taken even if it is all water or all land.
        int bestMix = -1;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const Tile t{z, centre.x + dx, centre.y + dy};
                // Fill alone, because river and border lines would distort the count of water
                // against land.
                const QImage fill = renderTile(*m_store, t.z, t.x, t.y, 256, FillLayer);
                int water = 0;
                // Every eighth pixel in both directions gives 32 * 32 = 1024 samples, the total
                // used for the mix below.
                for (int y = 0; y < 256; y += 8)
                    for (int x = 0; x < 256; x += 8)
                        water += isWater(fill, x, y);
                // The smaller of the two shares: 300 water samples score 300, 1000 score 24, and
                // an even split scores the maximum of 512. On a tie the earlier tile stays.
                const int mix = std::min(water, 1024 - water);
                if (mix > bestMix) {
                    bestMix = mix;
                    tile = t;
                }
            }
        const char resolution = *m_store->resolutionForZoom(z);
        // Unlike the images used for the choice, this one has rivers and borders too. A river
        // pixel on land counts as disagreement, which the 2 % tolerance has to absorb.
        const QImage image = renderTile(*m_store, tile.z, tile.x, tile.y);
        QCOMPARE(image.size(), QSize(256, 256));

        QList<QPointF> positions;
        QList<QPoint> pixels;
        for (int row = 0; row < 24; ++row)
            for (int col = 0; col < 24; ++col) {
                // The remainders shift the grid so that samples do not line up in straight rows
                // and columns. Row 7, column 3 gives x = 5 + 30 + 2 = 37 and y = 5 + 70 + 3 = 78;
                // the largest coordinate is 239, inside the tile.
                const QPoint pixel(5 + col * 10 + row % 5, 5 + row * 10 + col % 5);
                pixels.append(pixel);
                // Half a pixel is added so that GMT is asked about the middle of the pixel. Both
                // lists must grow together, since the index links them to the answer.
                positions.append(positionOf(tile, pixel.x() + 0.5, pixel.y() + 0.5));
            }
        const QSet<int> dry = dryAccordingToGmt(positions, resolution);
        int agree = 0;
        int water = 0;
        for (int i = 0; i < pixels.size(); ++i) {
            const bool tileWater = isWater(image, pixels[i].x(), pixels[i].y());
            water += tileWater;
            // One side says water and the other says dry, so the two agree when the flags differ.
            agree += tileWater != dry.contains(i);
        }
        const double share = double(agree) / pixels.size();
        qInfo("%s: %d of %d pixels agree (%.1f %%), %d water", QTest::currentDataTag(), agree, int(pixels.size()),
              100 * share, water);
        // With 576 samples, 565 must agree (98.09 %); 564 would be 97.92 %, so at most 11 may
        // differ.
        QVERIFY2(share >= 0.98, qPrintable(QStringLiteral("%1 % agree").arg(100 * share)));
    }

    // The Shannon between Lough Ree and Lough Derg runs through land: its line is drawn in the
    // water colour where the fill alone is land.
    void shannonIsDrawnAsWaterAtZoom10()
    {
        const char resolution = *m_store->resolutionForZoom(10);
        const Tile tile = tileAt(53.25, -8.00, 10);
        const QImage image = renderTile(*m_store, tile.z, tile.x, tile.y);
        const QImage fillOnly = renderTile(*m_store, tile.z, tile.x, tile.y, 256, FillLayer);
        const QPointF nw = positionOf(tile, 0, 0);
        const QPointF se = positionOf(tile, 256, 256);
        // GMT wants west/east/south/north, hence the mix of values from the two corners.
        const QString region = QStringLiteral("%1/%2/%3/%4").arg(nw.x()).arg(se.x()).arg(se.y()).arg(nw.y());
        const QList<QPointF> river = gmtLines({"-I1", "-I2"}, region, resolution);
        QVERIFY2(river.size() >= 5, "GMT knows no major river here");
        const QSet<int> dry = dryAccordingToGmt(river, resolution);
        int onLand = 0;
        int drawn = 0;
        for (int i = 0; i < river.size(); ++i) {
            const QPoint p = pixelOf(tile, river[i].x(), river[i].y()).toPoint();
            // Leaves out points in lakes, points outside the tile and points where the fill is
            // water already: at those, water in the full image would not prove that the river line
            // was drawn.
            if (!dry.contains(i) || !QRect(0, 0, 256, 256).contains(p) || isWater(fillOnly, p.x(), p.y()))
                continue;
            ++onLand;
            drawn += isWater(image, p.x(), p.y());
        }
        // Without this minimum the next check would pass with 0 of 0.
        QVERIFY2(onLand >= 5, "no stretch of the river on land in this tile");
        // Integer arithmetic rounds the nine tenths down: for 15 points on land, 135 / 10 = 13
        // must be water.
        QVERIFY2(drawn >= onLand * 9 / 10, qPrintable(QStringLiteral("%1 of %2 river pixels water").arg(drawn).arg(onLand)));
    }

    // The border between Ireland and Northern Ireland is drawn at zoom 8 where GMT puts it.
    void irishBorderIsDrawnAtZoom8()
    {
        const char resolution = *m_store->resolutionForZoom(8);
        const Tile tile = tileAt(54.2, -7.3, 8);
        const QImage image = renderTile(*m_store, tile.z, tile.x, tile.y);
        // The control image: the same tile without borders, to show that what is found in the
        // other one comes from the border layer.
        const QImage withoutBorders = renderTile(*m_store, tile.z, tile.x, tile.y, 256, FillLayer | RiverLayer);
        const QPointF nw = positionOf(tile, 0, 0);
        const QPointF se = positionOf(tile, 256, 256);
        const QString region = QStringLiteral("%1/%2/%3/%4").arg(nw.x()).arg(se.x()).arg(se.y()).arg(nw.y());
        const QList<QPointF> border = gmtLines({"-N1"}, region, resolution);
        QVERIFY2(border.size() >= 10, "GMT knows no border here");
        // Looks through the 5 × 5 pixels around the point, which allows for rounding of the
        // position and for the gaps between dashes.
        const auto borderNear = [](const QImage &img, QPoint p) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (img.rect().contains(p + QPoint(dx, dy)) && isBorder(img, p.x() + dx, p.y() + dy))
                        return true;
            return false;
        };
        int inside = 0;
        int near = 0;
        int nearWithout = 0;
        for (const QPointF &position : border) {
            const QPoint p = pixelOf(tile, position.x(), position.y()).toPoint();
            // Covers pixels 2 to 253, so the 5 × 5 search stays within 0 to 255 for each point
            // that is counted.
            if (!QRect(2, 2, 252, 252).contains(p))
                continue;
            ++inside;
            near += borderNear(image, p);
            nearWithout += borderNear(withoutBorders, p);
        }
        QVERIFY(inside >= 10);
        // Dashed: most of the line's points have a dash within two pixels.
        QVERIFY2(near >= inside * 6 / 10, qPrintable(QStringLiteral("%1 of %2 near a dash").arg(near).arg(inside)));
        // If river or fill pixels could pass for border colour, the count above would mean
        // nothing.
        QCOMPARE(nearWithout, 0);
    }

    // A tile across 180° (Fiji, Taveuni) draws land on both sides of the line.
    void tilesWrapAtTheAntimeridian()
    {
        // Zoom 6 has columns 0 to 63: 63 ends at 180° E and 0 begins at 180° W. Row 35 runs from
        // about 16.6° S to 21.9° S.
        const QImage east = renderTile(*m_store, 6, 63, 35, 256, FillLayer);
        const QImage west = renderTile(*m_store, 6, 0, 35, 256, FillLayer);
        // Gives a count out of 64 * 64 = 4096 samples, not a fraction.
        const auto landShare = [](const QImage &image) {
            int land = 0;
            for (int y = 0; y < 256; y += 4)
                for (int x = 0; x < 256; x += 4)
                    land += !isWater(image, x, y);
            return land;
        };
        QVERIFY(landShare(east) > 0);
        QVERIFY(landShare(west) > 0);
    }

    void preparedLayersRoundTrip()
    {
        QTemporaryDir dir;
        const Layer layer = readGshhgLayer(Store::defaultGshhgDir() + "/binned_GSHHS_c.nc", LayerKind::Shore);
        QVERIFY(layer.shapes.size() > 100);
        const QString path = dir.path() + "/GSHHS_c.lbm";
        // The two numbers are stored with the layer, and readLayer() has to be given the same pair
        // to accept the file.
        QVERIFY(writeLayer(layer, path, 10, 20));
        const auto back = readLayer(path, 10, 20);
        QVERIFY(back);
        QCOMPARE(back->shapes.size(), layer.shapes.size());
        // Exact comparison: the prepared form must not round the points or reorder them.
        QVERIFY(back->points == layer.points);
        QVERIFY(back->binFirstShape == layer.binFirstShape);
        // Another source, or a cut file, is not taken.
        QVERIFY(!readLayer(path, 11, 20));
        QFile file(path);
        // The numbers passed next are the right ones, so the refusal comes from the missing 8
        // bytes alone.
        QVERIFY(file.resize(file.size() - 8));
        QVERIFY(!readLayer(path, 10, 20));
    }

    void serviceAnswersTilesAtBothSizesFromItsDiskCache()
    {
        Service service;
        const Answer answer = service.get("/api/tiles/10/489/335.png");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("image/png"));
        QCOMPARE(answer.header("X-Attribution"), QByteArray("GSHHG"));
        QImage image;
        QVERIFY(image.loadFromData(answer.body, "PNG"));
        QCOMPARE(image.size(), QSize(256, 256));
        QDir cache(service.dataDir() + "/tiles");
        const QStringList styles = cache.entryList({"offline-*"}, QDir::Dirs);
        // The folder name is looked up by pattern, not spelled out here; a single match shows that
        // one style wrote to this data folder.
        QCOMPARE(styles.size(), 1);
        const QString cached = cache.filePath(styles.first() + "/10/489/335.png");
        QVERIFY(QFile::exists(cached));

        // A warm tile is the file on disk.
        QFile file(cached);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.readAll(), answer.body);
        QCOMPARE(service.get("/api/tiles/10/489/335.png").body, answer.body);

        const Answer large = service.get("/api/tiles/10/489/335@2x.png");
        QCOMPARE(large.status, 200);
        QVERIFY(image.loadFromData(large.body, "PNG"));
        QCOMPARE(image.size(), QSize(512, 512));
        // The large tile has a file name of its own beside the small one, so neither can be served
        // for the other.
        QVERIFY(QFile::exists(cache.filePath(styles.first() + "/10/489/335@2x.png")));
        QCOMPARE(service.get("/api/tiles/10/489/335@3x.png").status, 404);
    }

    // Many cold tiles at once are all answered; a client that gives up before its tile is drawn
    // leaves the service answering the others.
    void coldTilesInParallelAndAbandonedRequests()
    {
        Service service;
        // Service::get() gives back a finished answer, so requests that overlap have to go
        // straight to the network manager.
        QNetworkAccessManager &network = service.network();
        QList<QNetworkReply *> replies;
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                replies.append(network.get(QNetworkRequest(service.url(QStringLiteral("/api/tiles/9/%1/%2.png").arg(240 + x).arg(165 + y)))));
        // This tile is not among the twelve (columns 240 to 243, rows 165 to 167), so cancelling
        // it cannot disturb them.
        QNetworkReply *abandoned = network.get(QNetworkRequest(service.url("/api/tiles/9/250/170.png")));
        abandoned->abort();
        abandoned->deleteLater();
        for (QNetworkReply *reply : replies) {
            // The wait keeps the event loop running, so the remaining replies make progress
            // meanwhile and may be finished when their turn comes.
            if (!reply->isFinished())
                QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            reply->deleteLater();
        }
        // Gives the service time to deal with the cancelled request before the same tile is asked
        // for again.
        QTest::qWait(200);
        QCOMPARE(service.get("/api/tiles/9/250/170.png").status, 200);
        QCOMPARE(service.get("/").status, 200);
    }
};

QTEST_MAIN(TestDevServiceBasemap)
#include "test_devservice_basemap.moc"
