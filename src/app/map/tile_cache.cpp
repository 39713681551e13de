/*
 * Serves map tiles from memory, then disk, then network, without blocking the caller on either of
 * the last two. A miss in tile() starts a chain: a pool thread reads the file, a missing or
 * expired tile is queued, pumpQueue sends requests up to the limit, and onReplyFinished stores the
 * result, signals it and pumps again. A key passes through m_diskPending, m_queue and m_inFlight
 * on its way, and checks on these sets prevent duplicate work. The worker receives only a path and
 * returns a value, so the members are not shared with it.
 */
#include "map/tile_cache.h"

#include "lunkerlog/build_settings.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

namespace {
// Result of a disk read. A null image means the file was absent or undecodable, and expiry is set
// only when an image was loaded.
struct DiskTile {
    QImage image;
    QDateTime expiry;
};

// Runs on a pool thread, so it must not touch the cache's members. The second load lets Qt detect
// the format, because downloaded bytes are stored unchanged under a .png name whatever their
// encoding.
DiskTile readDiskTile(const QString &path)
{
    DiskTile tile;
    const QFileInfo info(path);
    if (!info.exists())
        return tile;
    if (tile.image.load(path, "PNG") || tile.image.load(path))
        tile.expiry = info.lastModified();
    return tile;
}
} // namespace

size_t qHash(const TileKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.z, key.x, key.y);
}

TileCache::TileCache(QNetworkAccessManager *network, QString urlTemplate, QString cacheDirectory, QObject *parent)
    : QObject(parent), m_network(network), m_urlTemplate(std::move(urlTemplate)), m_dir(std::move(cacheDirectory))
{
    setMemoryCapacityBytes(64 * 1024 * 1024);
    QFile attribution(m_dir + QStringLiteral("/attribution.txt"));
    if (attribution.open(QIODevice::ReadOnly))
        m_attribution = QString::fromUtf8(attribution.read(256)).trimmed();
}

// abort() can emit finished at once, so each reply is disconnected first; otherwise
// onReplyFinished would run on an object being destroyed.
TileCache::~TileCache()
{
    const auto replies = m_inFlight.values();
    m_inFlight.clear();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QByteArray TileCache::userAgent()
{
    return QByteArray("Lunkerlog/") + lunkerlog::build::kAppVersion + " (com.lunkerlog.app)";
}

void TileCache::setMemoryCapacityBytes(qint64 bytes)
{
    // Cost is counted in kilobytes.
    m_memory.setMaxCost(qsizetype(std::max<qint64>(1, bytes / 1024)));
}

QString TileCache::tilePath(TileKey key) const
{
    return QStringLiteral("%1/%2/%3/%4.png").arg(m_dir).arg(key.z).arg(key.x).arg(key.y);
}

// The lookup counts as a use in the QCache, so it also delays the tile's eviction.
QImage TileCache::memoryTile(TileKey key) const
{
    if (const QImage *image = m_memory.object(key))
        return *image;
    return {};
}

// The cache owns the new QImage, whose pixels are shared with the argument. A 256 x 256 tile at 4
// bytes per pixel costs 256 units, so 256 of them fill the default 64 MiB; tiny images still cost
// 1.
void TileCache::storeInMemory(TileKey key, const QImage &image)
{
    m_memory.insert(key, new QImage(image), qsizetype(std::max<qint64>(1, image.sizeInBytes() / 1024)));
}

QImage TileCache::tile(TileKey key)
{
    if (const QImage *image = m_memory.object(key))
        return *image;
    if (m_diskPending.contains(key) || m_inFlight.contains(key))
        return {};
    if (m_queue.contains(key)) {
        // Still wanted: serve it sooner.
        m_queue.removeOne(key);
        // pumpQueue takes from the end, so the last position is the next to be sent.
        m_queue.append(key);
        return {};
    }
    // For 30 seconds after a failure the tile is not tried again, so repeated repaints don't
    // hammer the service. The entry stays until a download succeeds, but has no effect here once
    // its time has passed.
    const auto failed = m_failedUntil.constFind(key);
    if (failed != m_failedUntil.constEnd() && *failed > QDateTime::currentDateTimeUtc())
        return {};
    loadFromDisk(key);
    return {};
}

void TileCache::loadFromDisk(TileKey key)
{
    m_diskPending.insert(key);
    auto *watcher = new QFutureWatcher<DiskTile>(this);
    // Runs on the cache's thread once the read is done. An expired image is stored and announced
    // first, so it can be shown while its replacement downloads; a null one goes straight to the
    // queue.
    connect(watcher, &QFutureWatcher<DiskTile>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        m_diskPending.remove(key);
        const DiskTile disk = watcher->result();
        if (disk.image.isNull()) {
            enqueueDownload(key);
            return;
        }
        storeInMemory(key, disk.image);
        emit tileLoaded(key.z, key.x, key.y);
        if (disk.expiry <= QDateTime::currentDateTime())
            enqueueDownload(key);
    });
    watcher->setFuture(QtConcurrent::run(readDiskTile, tilePath(key)));
}

void TileCache::enqueueDownload(TileKey key)
{
    if (m_inFlight.contains(key))
        return;
    // Removing before appending moves a waiting key to the front of service instead of queuing it
    // twice.
    m_queue.removeOne(key);
    m_queue.append(key);
    pumpQueue();
}

// Replaces the owner's earlier set, then drops queued keys found in no owner's set. Disk reads and
// requests already sent carry on. The owner pointer serves only as a key and is never
// dereferenced.
void TileCache::retainQueued(const void *owner, const QSet<TileKey> &wanted)
{
    m_wanted.insert(owner, wanted);
    m_queue.removeIf([this](const TileKey &key) {
        for (const QSet<TileKey> &set : std::as_const(m_wanted))
            if (set.contains(key))
                return false;
        return true;
    });
}

// Leaves the queue as it is; keys that only this owner wanted go at the next retainQueued call.
void TileCache::releaseOwner(const void *owner)
{
    m_wanted.remove(owner);
}

// With a limit of 4, three requests in flight and A, B, C queued in that order, C is sent while A
// and B wait for a reply to finish.
void TileCache::pumpQueue()
{
    while (!m_queue.isEmpty() && m_inFlight.size() < m_maxConcurrent) {
        const TileKey key = m_queue.takeLast();
        QString url = m_urlTemplate;
        url.replace(QLatin1String("{z}"), QString::number(key.z))
            .replace(QLatin1String("{x}"), QString::number(key.x))
            .replace(QLatin1String("{y}"), QString::number(key.y));
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        // A stalled transfer would hold one of the few slots; the timeout ends it and so frees the
        // slot through finished.
        request.setTransferTimeout(30000);
        QNetworkReply *reply = m_network->get(request);
        m_inFlight.insert(key, reply);
        connect(reply, &QNetworkReply::finished, this, [this, key, reply] { onReplyFinished(key, reply); });
    }
}

// max-age wins over Expires, and kDefaultLifetime applies when neither can be read. For example,
// max-age=86400 makes the tile expire one day from now.
QDateTime TileCache::expiryFrom(QNetworkReply *reply) const
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString cacheControl = QString::fromLatin1(reply->rawHeader("Cache-Control"));
    static const QRegularExpression maxAge(QStringLiteral("max-age\\s*=\\s*(\\d+)"));
    const QRegularExpressionMatch match = maxAge.match(cacheControl);
    if (match.hasMatch())
        return now.addSecs(match.captured(1).toLongLong());
    const QDateTime expires = QDateTime::fromString(QString::fromLatin1(reply->rawHeader("Expires")).trimmed(),
                                                    Qt::RFC2822Date);
    if (expires.isValid())
        return expires.toLocalTime();
    return now.addSecs(kDefaultLifetime.count());
}

void TileCache::onReplyFinished(TileKey key, QNetworkReply *reply)
{
    // Must precede pumpQueue, which counts the entries here to find a free slot.
    m_inFlight.remove(key);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        bytes = reply->readAll();
        image = QImage::fromData(bytes);
    }
    if (image.isNull()) {
        Log::warn(QStringLiteral("MapTiles"),
                  QStringLiteral("Tile download failed: %1/%2/%3 %4")
                      .arg(key.z).arg(key.x).arg(key.y)
                      .arg(reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                    : QStringLiteral("status %1").arg(status)));
        // Recorded before the signal, so a slot that calls tile() again at once finds the waiting
        // period in force.
        m_failedUntil.insert(key, QDateTime::currentDateTimeUtc().addSecs(kRetryAfterFailure.count()));
        emit tileFailed(key.z, key.x, key.y);
        pumpQueue();
        return;
    }
    m_failedUntil.remove(key);
    storeInMemory(key, image);
    const QString attribution = QString::fromUtf8(reply->rawHeader("X-Attribution")).trimmed().left(200);
    if (!attribution.isEmpty() && attribution != m_attribution) {
        m_attribution = attribution;
        QDir().mkpath(m_dir);
        QFile file(m_dir + QStringLiteral("/attribution.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(attribution.toUtf8());
        emit attributionChanged();
    }

    // Complete download: write "<tile>.part", stamp the expiry, then rename into place.
    const QString path = tilePath(key);
    const QString partPath = path + QStringLiteral(".part");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile part(partPath);
    bool written = false;
    if (part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        written = part.write(bytes) == bytes.size();
        part.close();
        // The time is stamped after the data has been closed and flushed, since a later write
        // would reset the modification time. setFileTime needs an open file, hence the reopening.
        if (written)
            written = part.open(QIODevice::ReadWrite) && part.setFileTime(expiryFrom(reply), QFileDevice::FileModificationTime);
        part.close();
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing tile, as a refresh requires, whereas
    // QFile::rename refuses to overwrite.
    if (written)
        std::filesystem::rename(partPath.toStdString(), path.toStdString(), error);
    if (!written || error) {
        QFile::remove(partPath);
        Log::warn(QStringLiteral("MapTiles"), QStringLiteral("Could not store tile: ") + path);
    }
    // Emitted even if the disk write failed, because the image is already in memory.
    emit tileLoaded(key.z, key.x, key.y);
    pumpQueue();
}
