#pragma once
// Writes the thumbnails of photos just added to the library (normal and large) on worker threads
// of idle priority, so the photo grid, Home and the gallery open from the cache after an import
// instead of decoding every photo. Work queued and not yet started is dropped by cancel(); a
// thumbnail being written finishes, and every thumbnail reaches its place by a rename, so none is
// ever left half-written. A photo that cannot be thumbnailed is only counted: it is decoded again
// when a view shows it.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "media/thumbnail_cache.h"

class ThumbnailWriter {
public:
    // The normal (128) and large (256) thumbnails: the grid's cards, Home and the gallery's strip.
    static const QList<int> &importFlavours();

    explicit ThumbnailWriter(ThumbnailCache cache = ThumbnailCache(), int threads = 0);
    ~ThumbnailWriter(); // cancels and waits for the thumbnails being written
    ThumbnailWriter(const ThumbnailWriter &) = delete;
    ThumbnailWriter &operator=(const ThumbnailWriter &) = delete;

    // Queues the photos (absolute paths), in order.
    void enqueue(const QStringList &files);
    // Drops every queued photo that has not started.
    void cancel();
    // Waits until the queue is empty; false when `msecs` (-1: no limit) ran out first.
    bool waitForDone(int msecs = -1);

    int written() const { return m_counts->written.load(); }
    int failed() const { return m_counts->failed.load(); }
    int skipped() const { return m_counts->skipped.load(); } // dropped by cancel()
    int pending() const { return m_counts->queued.load(); }

private:
    struct Counts {
        std::atomic<int> written{0};
        std::atomic<int> failed{0};
        std::atomic<int> skipped{0};
        std::atomic<int> queued{0};
        std::atomic<quint64> generation{0}; // bumped by cancel(): older work is dropped
    };
    std::shared_ptr<const ThumbnailCache> m_cache;
    std::shared_ptr<Counts> m_counts;
    QThreadPool m_pool;
};
