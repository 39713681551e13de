#pragma once
// TileCache: map tiles from the service, kept in a memory LRU and a disk cache.
//
// Disk layout: <dir>/<z>/<x>/<y>.png; a download is written to "<y>.png.part" and renamed when
// complete, so an interrupted download never leaves a tile file. The file's modification time is
// the tile's expiry (from the answer's Cache-Control max-age or Expires, else kDefaultLifetime); an
// expired tile is still shown while a fresh copy is fetched. At most one request per tile is in
// flight and at most maxConcurrentRequests overall; the newest wish is served first.

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileKey &, const TileKey &) = default;
};
size_t qHash(const TileKey &key, size_t seed = 0) noexcept;

class TileCache : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kDefaultLifetime{7 * 24 * 3600};
    static constexpr std::chrono::seconds kRetryAfterFailure{30};

    // `urlTemplate` holds {z}, {x} and {y}.
    TileCache(QNetworkAccessManager *network, QString urlTemplate, QString cacheDirectory,
              QObject *parent = nullptr);
    ~TileCache() override;

    // The tile when it is in memory; otherwise an empty image, and the tile is loaded (disk, then
    // network) unless that is under way; tileLoaded follows when it arrives.
    QImage tile(TileKey key);
    // The tile when it is in memory, without loading anything.
    QImage memoryTile(TileKey key) const;

    QString tilePath(TileKey key) const;
    QString urlTemplate() const { return m_urlTemplate; }
    QString cacheDirectory() const { return m_dir; }
    void setMaxConcurrentRequests(int count) { m_maxConcurrent = std::max(1, count); }
    int maxConcurrentRequests() const { return m_maxConcurrent; }
    void setMemoryCapacityBytes(qint64 bytes);
    int requestsInFlight() const { return int(m_inFlight.size()); }
    int requestsQueued() const { return int(m_queue.size()); }
    bool isQueued(TileKey key) const { return m_queue.contains(key); }
    // `owner` (a tile layer) now wants only `wanted`: queued (not yet sent) requests that no owner
    // wants any more are dropped. releaseOwner forgets an owner's wishes.
    void retainQueued(const void *owner, const QSet<TileKey> &wanted);
    void releaseOwner(const void *owner);

    // "Lunkerlog/<version> (com.lunkerlog.app)"
    static QByteArray userAgent();

    // The credit the tile source asks for (its answers' "X-Attribution" header, e.g. "GSHHG" or
    // "© OpenStreetMap contributors"); kept beside the tiles so tiles read from disk keep it.
    QString attribution() const { return m_attribution; }

signals:
    void tileLoaded(int z, int x, int y);
    void tileFailed(int z, int x, int y);
    void attributionChanged();

private:
    void loadFromDisk(TileKey key);
    void enqueueDownload(TileKey key);
    void pumpQueue();
    void onReplyFinished(TileKey key, QNetworkReply *reply);
    void storeInMemory(TileKey key, const QImage &image);
    QDateTime expiryFrom(QNetworkReply *reply) const;

    QNetworkAccessManager *m_network;
    QString m_urlTemplate;
    QString m_dir;
    int m_maxConcurrent = 4;
    QCache<TileKey, QImage> m_memory;
    QSet<TileKey> m_diskPending;
    QList<TileKey> m_queue;
    QHash<TileKey, QNetworkReply *> m_inFlight;
    QHash<TileKey, QDateTime> m_failedUntil;
    QHash<const void *, QSet<TileKey>> m_wanted;
    QString m_attribution;
};
