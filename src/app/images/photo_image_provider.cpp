#include "photo_image_provider.h"

#include "media/photo_decoder.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QRunnable>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

class PhotoImageResponse;

// What a decoding job shares with its response. The job may outlive the response (the engine
// deletes responses it no longer needs), so the response detaches itself under the mutex.
struct DecodeJob {
    std::atomic_bool cancelled{false};
    QMutex mutex;
    PhotoImageResponse *response = nullptr;
};

class PhotoImageResponse : public QQuickImageResponse {
    Q_OBJECT
public:
    PhotoImageResponse() : m_job(std::make_shared<DecodeJob>()) { m_job->response = this; }
    ~PhotoImageResponse() override
    {
        QMutexLocker lock(&m_job->mutex);
        m_job->response = nullptr;
    }

    std::shared_ptr<DecodeJob> job() const { return m_job; }

    QQuickTextureFactory *textureFactory() const override
    {
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    // The job skips its work; the engine still gets `finished`.
    void cancel() override { m_job->cancelled = true; }

public Q_SLOTS:
    void deliver(const QImage &image, const QString &error)
    {
        m_image = image;
        m_error = error;
        Q_EMIT finished();
    }

private:
    std::shared_ptr<DecodeJob> m_job;
    QImage m_image;
    QString m_error;
};

// Queue order of the pool: previews, then decodes, then thumbnail writes.
constexpr int kPreviewPriority = 1;
constexpr int kDecodePriority = 0;
constexpr int kStorePriority = -1;

class DecodeRunnable : public QRunnable {
public:
    DecodeRunnable(QThreadPool *pool, std::shared_ptr<DecodeJob> job, QString filePath, QString photoPath,
                   QSize requestedSize, std::shared_ptr<const ThumbnailCache> cache, bool preview,
                   std::shared_ptr<const std::atomic_int> generation,
                   std::shared_ptr<const std::atomic_bool> libraryChanging)
        : m_pool(pool), m_job(std::move(job)), m_filePath(std::move(filePath)), m_photoPath(std::move(photoPath)),
          m_requestedSize(requestedSize), m_cache(std::move(cache)), m_preview(preview),
          m_generation(std::move(generation)), m_madeIn(m_generation->load()),
          m_libraryChanging(std::move(libraryChanging))
    {
    }

    void run() override
    {
        QString error;
        QImage image;
        ThumbnailCache::StoreLater store;
        if (m_job->cancelled)
            error = QStringLiteral("Cancelled");
        else if (m_generation->load() != m_madeIn)
            image = emptyImage(); // of a library no longer shown
        else if (m_libraryChanging->load() && !QFileInfo::exists(m_filePath))
            image = emptyImage(); // most likely asked for by a view of the library before
        else if (m_filePath.isEmpty())
            error = QStringLiteral("No library folder to resolve ") + m_photoPath;
        else if (m_preview)
            image = preview();
        else
            image = PhotoImageProvider::load(m_filePath, m_requestedSize, m_cache.get(), &error, &store);
        {
            // Posted into the response's thread; Qt drops the call if the response is deleted first.
            QMutexLocker lock(&m_job->mutex);
            if (m_job->response)
                QMetaObject::invokeMethod(m_job->response, "deliver", Qt::QueuedConnection, Q_ARG(QImage, image),
                                          Q_ARG(QString, error));
        }
        // A new thumbnail is written once the view has its image, and after the decodes already
        // asked for: a visible card waiting for its photo matters more than the cache.
        if (store)
            m_pool->start(std::move(store), kStorePriority);
    }

private:
    // The embedded preview, or an empty image (1 x 1, transparent) when there is none or none is
    // needed: a missing stand-in is no error for the view to report.
    QImage preview() const
    {
        QImage image;
        if (!m_cache || !m_cache->likelyCached(m_filePath, m_requestedSize))
            image = media::readEmbeddedPreview(m_filePath, m_requestedSize);
        return image.isNull() ? emptyImage() : image;
    }

    static QImage emptyImage()
    {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }

    QThreadPool *m_pool; // runs this job, so it outlives it
    std::shared_ptr<DecodeJob> m_job;
    QString m_filePath;
    QString m_photoPath;
    QSize m_requestedSize;
    std::shared_ptr<const ThumbnailCache> m_cache;
    bool m_preview;
    std::shared_ptr<const std::atomic_int> m_generation;
    int m_madeIn;
    std::shared_ptr<const std::atomic_bool> m_libraryChanging;
};

// Lives as a child of the engine; its destruction stops the decoding workers.
class WorkerStop : public QObject {
public:
    WorkerStop(std::shared_ptr<QThreadPool> pool, QObject *engine) : QObject(engine), m_pool(std::move(pool)) {}
    ~WorkerStop() override
    {
        m_pool->clear();
        m_pool->waitForDone();
    }

private:
    std::shared_ptr<QThreadPool> m_pool;
};

} // namespace

PhotoImageProvider::PhotoImageProvider(Resolver resolver, std::shared_ptr<const ThumbnailCache> cache)
    : m_resolver(std::move(resolver)), m_cache(std::move(cache))
{
    m_pool->setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 4));
}

PhotoImageProvider::~PhotoImageProvider()
{
    m_pool->clear();
    m_pool->waitForDone();
}

void PhotoImageProvider::setResolver(Resolver resolver)
{
    QMutexLocker lock(&m_mutex);
    m_resolver = std::move(resolver);
    ++*m_generation;
}

void PhotoImageProvider::setLibraryChanging(bool changing)
{
    m_libraryChanging->store(changing);
}

QString PhotoImageProvider::resolve(const QString &photoPath) const
{
    if (photoPath.isEmpty())
        return {};
    if (QDir::isAbsolutePath(photoPath))
        return photoPath;
    Resolver resolver;
    {
        QMutexLocker lock(&m_mutex);
        resolver = m_resolver;
    }
    return resolver ? resolver(photoPath) : QString();
}

QUrl PhotoImageProvider::urlFor(const QString &photoPath)
{
    // Every character but the unreserved ones is escaped, so '#', '?', '%' and spaces survive.
    return QUrl(QStringLiteral("image://photo/") + QString::fromLatin1(QUrl::toPercentEncoding(photoPath)));
}

QUrl PhotoImageProvider::previewUrlFor(const QString &photoPath)
{
    return QUrl(urlFor(photoPath).toString(QUrl::FullyEncoded) + QLatin1String(kPreviewSuffix));
}

QString PhotoImageProvider::pathFromId(const QString &id)
{
    return QUrl::fromPercentEncoding(id.toUtf8());
}

QImage PhotoImageProvider::decode(const QString &filePath, const QSize &requestedSize, QString *error)
{
    return media::readPhoto(filePath, requestedSize, error, media::Fit::Cover);
}

QImage PhotoImageProvider::load(const QString &filePath, const QSize &requestedSize, const ThumbnailCache *cache,
                                QString *error, ThumbnailCache::StoreLater *storeLater)
{
    if (!cache || (requestedSize.width() <= 0 && requestedSize.height() <= 0))
        return decode(filePath, requestedSize, error);
    return cache->imageFor(filePath, requestedSize, error, storeLater);
}

QQuickImageResponse *PhotoImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new PhotoImageResponse();
    const QLatin1String previewSuffix(kPreviewSuffix);
    const bool preview = id.endsWith(previewSuffix);
    const QString photoPath = pathFromId(preview ? id.chopped(previewSuffix.size()) : id);
    // Previews take a millisecond or two: they go ahead of the decodes they stand in for.
    m_pool->start(new DecodeRunnable(m_pool.get(), response->job(), resolve(photoPath), photoPath, requestedSize,
                                     m_cache, preview, m_generation, m_libraryChanging),
                  preview ? kPreviewPriority : kDecodePriority);
    return response;
}

PhotoImageProvider *PhotoImageProvider::install(QQmlEngine &engine, Resolver resolver)
{
    auto *provider = new PhotoImageProvider(std::move(resolver));
    engine.addImageProvider(QString::fromLatin1(kProviderId), provider);
    new WorkerStop(provider->m_pool, &engine);
    return provider;
}

#include "photo_image_provider.moc"
