/*
 * Answers map tile requests from one of three sources: an upstream server with a disk cache, tiles
 * rendered from GSHHG data on a thread pool, or a plain graticule drawn on the spot. The tile
 * method checks the coordinates, wraps the callback so that successful answers carry the credit,
 * and then picks the source. Upstream and graticule tiles are answered before it returns; rendered
 * ones that are not yet on disk come later through the event loop. Workers share the store and the
 * cache folder, and each cache file is written under a temporary name before it is renamed.
 */
#include "tiles_api.h"

#include "basemap_render.h"
#include "basemap_store.h"
#include "dev_service.h"

#include "utils/log.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QPainter>
#include <QThread>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <numbers>

namespace devservice {

namespace {

constexpr int kTileSize = 256;
const QString kTag = QStringLiteral("Tiles");
// Changes whenever the drawing changes, so tiles drawn before are not served again.
constexpr const char *kStyleVersion = "gshhg-1";

// A 5 × 7 bitmap font for the characters of a tile label, so drawing needs no font system.
// Each row is 5 bits, the most significant bit on the left.
const quint8 *glyph(QChar c)
{
    static const quint8 digits[10][7] = {
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};
    static const quint8 slash[7] = {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10};
    if (c.isDigit())
        return digits[c.digitValue()];
    if (c == QLatin1Char('/'))
        return slash;
    // Other characters have no glyph; drawLabel skips them but still leaves their space.
    return nullptr;
}

void drawLabel(QPainter &painter, const QString &text, int scale, QPoint centre, const QColor &colour)
{
    const int advance = 6 * scale;
    // Each character takes 5 columns and a gap of one, and the last gap is dropped: "3/2/1" at
    // scale 2 is 5 * 12 - 2 = 58 pixels wide.
    const int width = int(text.size()) * advance - scale;
    const int left = centre.x() - width / 2;
    const int top = centre.y() - 7 * scale / 2;
    for (int i = 0; i < text.size(); ++i) {
        const quint8 *rows = glyph(text.at(i));
        if (!rows)
            continue;
        // The mask 0x10 >> col moves from the leftmost of the 5 bits to the right, so a row of
        // 0x0E fills columns 1 to 3.
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                if (rows[r] & (0x10 >> col))
                    painter.fillRect(left + i * advance + col * scale, top + r * scale, scale, scale, colour);
    }
}

double lonToPixel(double lon, int z, int x)
{
    // The world is 2^z tiles wide. Longitude 0 at zoom 1 lies 1.0 tiles from the west edge, which
    // is pixel 256 of tile 0 and pixel 0 of tile 1.
    return ((lon + 180.0) / 360.0 * std::ldexp(1.0, z) - x) * kTileSize;
}

double latToPixel(double lat, int z, int y)
{
    const double rad = lat * std::numbers::pi / 180.0;
    // Web Mercator height as a fraction from 0 at the top to 1 at the bottom; the equator gives
    // 0.5. The poles lie outside this range.
    const double merc = (1.0 - std::asinh(std::tan(rad)) / std::numbers::pi) / 2.0;
    return (merc * std::ldexp(1.0, z) - y) * kTileSize;
}

double pixelToLat(double py, int z, int y)
{
    // Inverse of latToPixel; both must use the same projection or the lines drift from the tile's
    // edges.
    const double n = std::numbers::pi * (1.0 - 2.0 * (y + py / kTileSize) / std::ldexp(1.0, z));
    return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

// A round graticule step giving a few lines across a span of `degrees`.
double graticuleStep(double degrees)
{
    // Ordered from large to small, so the first fit is the widest step that goes at least twice
    // into the span. A tile at zoom 10 is about 0.35 degrees wide: 0.2 exceeds half of that, so
    // the step is 0.1.
    static const double steps[] = {30, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005};
    for (double step : steps)
        if (step <= degrees / 2.0)
            return step;
    return 0.0002;
}

bool parseCoordinate(const QString &text, int *value)
{
    // Signs and blanks do not match, so values are not negative, and seven digits always fit an
    // int.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,7}$"));
    if (!digits.match(text).hasMatch())
        return false;
    *value = text.toInt();
    return true;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Reply pngReply(QByteArray png, int maxAgeSeconds, QByteArray contentType = "image/png")
{
    Reply reply;
    // A missing or non-image type from upstream falls back to PNG, so the reply always declares an
    // image.
    reply.contentType = contentType.startsWith("image/") ? std::move(contentType) : QByteArray("image/png");
    reply.body = std::move(png);
    reply.headers.append({"Cache-Control", "public, max-age=" + QByteArray::number(maxAgeSeconds)});
    return reply;
}

} // namespace

QImage drawOfflineTile(int z, int x, int y)
{
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const double west = x * 360.0 / std::ldexp(1.0, z) - 180.0;
    const double east = (x + 1) * 360.0 / std::ldexp(1.0, z) - 180.0;
    const double north = pixelToLat(0, z, y);
    const double south = pixelToLat(kTileSize, z, y);
    const double step = graticuleStep(east - west);

    painter.setPen(QPen(QColor(0xC9, 0xD4, 0xDD), 1));
    // Starts at the first multiple of the step inside the tile rather than at its edge, so that
    // lines keep to round degrees and continue in the tiles above and below.
    for (double lon = std::ceil(west / step) * step; lon < east; lon += step) {
        const int px = int(std::floor(lonToPixel(lon, z, x)));
        painter.drawLine(px, 0, px, kTileSize - 1);
    }
    // Doubling the span cancels the halving in graticuleStep, so the step may be as large as the
    // whole height: 0.25 degrees gives 0.2 instead of 0.1.
    const double latStep = graticuleStep(std::max(north - south, 1e-6) * 2.0);
    for (double lat = std::ceil(south / latStep) * latStep; lat < north; lat += latStep) {
        const int py = int(std::floor(latToPixel(lat, z, y)));
        painter.drawLine(0, py, kTileSize - 1, py);
    }
    painter.setPen(QPen(QColor(0xD8, 0xD2, 0xC8), 1));
    painter.drawRect(0, 0, kTileSize - 1, kTileSize - 1);

    const QString label = QStringLiteral("%1/%2/%3").arg(QString::number(z), QString::number(x), QString::number(y));
    // Labels of up to 20 characters are drawn at double size, as 20 * 12 = 240 pixels leave a
    // margin of 16; longer ones use single size.
    const int scale = label.size() * 6 * 2 <= kTileSize - 16 ? 2 : 1;
    // Blanks out the graticule behind the label, which would otherwise cross the digits.
    painter.fillRect(QRect(QPoint(kTileSize / 2 - int(label.size()) * 3 * scale - 4, kTileSize / 2 - 4 * scale - 3),
                           QSize(int(label.size()) * 6 * scale + 8, 8 * scale + 6)),
                     QColor(0xF2, 0xEF, 0xE9));
    drawLabel(painter, label, scale, QPoint(kTileSize / 2, kTileSize / 2), QColor(0x8A, 0x84, 0x7A));
    painter.end();
    return image;
}

TilesApi::TilesApi(ServiceContext &context) : m_ctx(context)
{
    const DevServiceConfig &config = context.config;
    const QString storeDir = config.basemapDir.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/lunkerlog-devservice/basemap")
        : config.basemapDir;
    // Shared ownership lets each drawing job hold the store for as long as it runs.
    m_store = std::make_shared<basemap::Store>(config.gshhgDir, storeDir);
    QString resolutions;
    for (char r : m_store->availableResolutions())
        resolutions += QLatin1Char(r);
    // The same letters also end the cache folder's name, so a changed set of resolutions gets a
    // new folder instead of tiles drawn from the old set.
    m_haveBasemap = !resolutions.isEmpty();
    // Concatenated: the data folder's name is the user's and may hold "%1".
    m_offlineCacheDir = context.dataDir + QStringLiteral("/tiles/offline-") + QLatin1String(kStyleVersion)
                        + QLatin1Char('-') + resolutions;
    if (config.tilesMode != QLatin1String("upstream") && !m_haveBasemap)
        Log::warn(kTag, QStringLiteral("No GSHHG data in ") + config.gshhgDir
                            + QStringLiteral(" (Debian: gmt-gshhg-low, gmt-gshhg-high): offline tiles show a graticule"));
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TilesApi::~TilesApi()
{
    // Jobs use this object's m_receiver, so queued ones are dropped and running ones awaited
    // before members go. The callback of a dropped job is not called.
    m_pool.clear();
    m_pool.waitForDone();
}

QString TilesApi::offlineCacheDir() const
{
    return m_offlineCacheDir;
}

void TilesApi::tile(const QString &zText, const QString &xText, const QString &fileText,
                    std::function<void(const Reply &)> done)
{
    int z = 0;
    int x = 0;
    int y = 0;
    QString yText = fileText;
    int size = kTileSize;
    // The suffix asks for the same tile at 512 pixels. It is cut from the number only; fileText
    // keeps it, so both sizes have their own cache files.
    if (yText.endsWith(QLatin1String("@2x"))) {
        yText.chop(3);
        size = 2 * kTileSize;
    }
    // The zoom is tested before the shifts, which would be undefined for a large z. At zoom 3, x
    // and y run from 0 to 7.
    if (!parseCoordinate(zText, &z) || !parseCoordinate(xText, &x) || !parseCoordinate(yText, &y) || z > kMaxZoom
        || x >= (1 << z) || y >= (1 << z)) {
        done(messageReply(404, QStringLiteral("No such tile")));
        return;
    }
    // Every tile carries the credit its source asks for; the app shows it in the map's corner.
    const bool upstream = m_ctx.config.tilesMode == QLatin1String("upstream");
    const QByteArray credit = upstream ? m_ctx.config.tilesUpstreamAttribution.toUtf8()
                                       : QByteArray(m_haveBasemap ? "GSHHG" : "");
    // The old callback is moved into the new one, so all later paths can call done without
    // thinking of the credit. Errors pass through without it.
    done = [credit, answer = std::move(done)](const Reply &reply) {
        if (credit.isEmpty() || reply.status != 200)
            return answer(reply);
        Reply credited = reply;
        credited.headers.append(qMakePair(QByteArray("X-Attribution"), credit));
        answer(credited);
    };
    if (upstream) {
        if (size != kTileSize) {
            done(messageReply(404, QStringLiteral("No such tile")));
            return;
        }
        // Answers leave through the callback, so an HttpError must become a reply here instead of
        // passing to the caller.
        try {
            done(upstreamTile(z, x, y));
        } catch (const HttpError &e) {
            done(messageReply(e.status(), QString::fromStdString(e.what())));
        }
        return;
    }
    if (!m_haveBasemap) {
        QImage image = drawOfflineTile(z, x, y);
        if (size != kTileSize)
            image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        done(pngReply(pngBytes(image), 86400));
        return;
    }

    const QString path = m_offlineCacheDir + QLatin1Char('/') + QString::number(z) + QLatin1Char('/') + QString::number(x)
                         + QLatin1Char('/') + fileText + QStringLiteral(".png");
    {
        QFile cached(path);
        if (cached.open(QIODevice::ReadOnly)) {
            done(pngReply(cached.readAll(), 86400));
            return;
        }
    }
    // Drawn on the pool; the answer comes back to this thread through m_receiver (dropped with it).
    m_pool.start([this, store = m_store, z, x, y, size, path, done = std::move(done)]() mutable {
        const QByteArray png = basemap::encodeTilePng(basemap::renderTile(*store, z, x, y, size));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The thread id keeps two workers on the same tile from writing into one file, and readers
        // see only complete tiles under the final name. QFile does not rename over an existing
        // file, hence the failure branch.
        QFile part(path + QStringLiteral(".part-") + QString::number(quintptr(QThread::currentThreadId()), 16));
        if (part.open(QIODevice::WriteOnly | QIODevice::Truncate) && part.write(png) == png.size()) {
            part.close();
            if (!part.rename(path)) // another worker drew it first
                part.remove();
        } else {
            part.remove();
        }
        // Sent even when the file could not be written: a failed cache write only means that the
        // tile is drawn again next time.
        QMetaObject::invokeMethod(&m_receiver, [png, done = std::move(done)]() { done(pngReply(png, 86400)); },
                                  Qt::QueuedConnection);
    });
}

// Tries a fresh cached file, then the upstream server, then a cached file of any age, and throws
// only when all three fail.
Reply TilesApi::upstreamTile(int z, int x, int y)
{
    // Concatenated: the data folder's name is the user's and may hold "%1".
    const QString path = m_ctx.dataDir + QStringLiteral("/tiles/") + QString::number(z) + QLatin1Char('/') +
                         QString::number(x) + QLatin1Char('/') + QString::number(y) + QStringLiteral(".png");
    const QFileInfo cached(path);
    // Opens the file on each call, so a file that vanished after the existence check gives nullopt
    // and the search goes on.
    const auto readCached = [&]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
    // Widened before multiplying so that a large number of days does not overflow an int; 7 days
    // make 604800 seconds.
    const qint64 maxAge = qint64(m_ctx.config.tileCacheDays) * 86400;
    if (cached.exists() && cached.lastModified().secsTo(QDateTime::currentDateTime()) < maxAge) {
        if (auto bytes = readCached())
            return pngReply(*bytes, 86400);
    }

    QString url = m_ctx.config.tilesUpstreamTemplate;
    url.replace(QLatin1String("{z}"), QString::number(z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(y));
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, m_ctx.config.userAgent);
    const FetchResult result = fetchBlocking(m_ctx.network, request, kUpstreamTimeoutMs);
    QImage decoded;
    // Decoding only tests the body: an error page sent with status 200 is neither cached nor
    // served. The original bytes are stored, not a new encoding.
    if (result.answered && result.status == 200 && decoded.loadFromData(result.body)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile part(path + QStringLiteral(".part"));
        if (part.open(QIODevice::WriteOnly | QIODevice::Truncate) && part.write(result.body) == result.body.size()) {
            part.close();
            // An outdated tile may still be there, and QFile would refuse to rename over it.
            QFile::remove(path);
            part.rename(path);
        } else {
            part.remove();
        }
        // Served with the upstream's own image type (some tile servers send JPEG under .png names).
        return pngReply(result.body, 86400, result.contentType);
    }
    // Applies even when upstream answered 404. The age limit is an hour instead of a day, so
    // clients soon ask again.
    if (auto stale = readCached()) // an old tile beats no tile
        return pngReply(*stale, 3600);
    // Only a real 404 tells the client that the tile does not exist; time-outs, other statuses and
    // undecodable bodies become 502.
    if (result.answered && result.status == 404)
        throw HttpError(404, QStringLiteral("No such tile"));
    throw HttpError(502, QStringLiteral("Tile server unavailable"));
}

} // namespace devservice
