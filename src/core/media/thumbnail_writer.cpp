/*
 * Makes thumbnails in the background: enqueue turns each file into one pool job, which ends by
 * counting itself as written, failed or skipped. Jobs share the cache and the counters through
 * shared pointers and never touch the writer itself. Each carries the generation read when it was
 * queued, so one that starts after cancel has raised that number skips its photo.
 */
#include "media/thumbnail_writer.h"

#include <QThread>

#include <algorithm>

const QList<int> &ThumbnailWriter::importFlavours()
{
    static const QList<int> flavours{0, 1};
    return flavours;
}

ThumbnailWriter::ThumbnailWriter(ThumbnailCache cache, int threads)
    : m_cache(std::make_shared<const ThumbnailCache>(std::move(cache))), m_counts(std::make_shared<Counts>())
{
    m_pool.setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()));
    // Only the time nothing else wants: an import or a view in progress goes first.
    m_pool.setThreadPriority(QThread::IdlePriority);
}

ThumbnailWriter::~ThumbnailWriter()
{
    // Cancelling first keeps the wait short; otherwise the whole queue would still be processed.
    cancel();
    m_pool.waitForDone();
}

void ThumbnailWriter::enqueue(const QStringList &files)
{
    // Read once per batch, so a cancel during the loop also drops the files added after it.
    const quint64 generation = m_counts->generation.load();
    for (const QString &file : files) {
        // Counted before the start, since a quick job could otherwise decrement first and show a
        // negative count.
        m_counts->queued.fetch_add(1);
        std::shared_ptr<const ThumbnailCache> cache = m_cache;
        std::shared_ptr<Counts> counts = m_counts;
        m_pool.start([cache, counts, file, generation] {
            if (counts->generation.load() != generation)
                counts->skipped.fetch_add(1);
            else if (cache->prepare(file, importFlavours()))
                counts->written.fetch_add(1);
            else
                counts->failed.fetch_add(1);
            // Comes last, so a finished job's outcome is already counted when pending drops.
            counts->queued.fetch_sub(1);
        });
    }
}

void ThumbnailWriter::cancel()
{
    // Queued work sees the new generation and returns at once.
    m_counts->generation.fetch_add(1);
}

bool ThumbnailWriter::waitForDone(int msecs)
{
    return m_pool.waitForDone(msecs);
}
