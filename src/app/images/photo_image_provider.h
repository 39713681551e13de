#pragma once
// The "photo" image provider behind `PlatformImage`: image://photo/<percent-encoded path>.
// A path that is not absolute is a library-relative photo path and goes through the resolver
// (the photo library's resolvePhoto); an absolute path is read as it is. Files are decoded on a
// worker pool, never on the UI thread. The size an item asks for is in device pixels (Qt Quick
// multiplies its sourceSize by the screen's pixel ratio); the photo is decoded just large enough to
// cover it (the views crop or fit it), never above its own size, so a thumbnail never costs a
// 24-megapixel decode; sizes the desktop's thumbnail cache serves (up to about 1,100 pixels wide)
// come from that cache, made once per photo version and shared with file managers, and a new
// thumbnail is written after its image is delivered. HEIC/HEIF photos are decoded through libheif.
//
// image://photo/<percent-encoded path>?preview asks for the preview a camera embedded in a JPEG,
// shown while the photo itself is decoded (ahead of the decodes in the queue); when there is none,
// or the thumbnail cache will serve the photo anyway, it is at once an empty image of 1 x 1
// transparent pixel (not an error, which views would log).

#include <QImage>
#include <QMutex>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

#include "media/thumbnail_cache.h"

class QQmlEngine;

class PhotoImageProvider : public QQuickAsyncImageProvider {
public:
    // Turns a library-relative photo path into a file path. It is called on the image loading
    // threads, so it must not touch objects of the UI thread: capture the library root by value.
    using Resolver = std::function<QString(const QString &relativePath)>;

    static constexpr const char *kProviderId = "photo";
    static constexpr const char *kPreviewSuffix = "?preview";

    // Without a cache, widths are decoded from the photo every time.
    explicit PhotoImageProvider(Resolver resolver = {},
                                std::shared_ptr<const ThumbnailCache> cache = std::make_shared<ThumbnailCache>());
    ~PhotoImageProvider() override;

    // Replaces the resolver, for example when the library root changes. Requests made before are
    // cancelled: they are of the library that was shown, whose views are going away, so each
    // gets an empty image (1 x 1, transparent) at once instead of its photo or an error.
    void setResolver(Resolver resolver);
    // While another library is being opened (from its photo library's set-up until its journal is
    // read), views of the library before still show its catches and may ask for their photos,
    // which the new resolver does not find: a photo whose file is missing then gets the empty
    // image too, not an error. Outside a change a missing file is an error as always.
    void setLibraryChanging(bool changing);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The file a photo path stands for: absolute paths unchanged, others through the resolver;
    // empty when there is no resolver for a relative path.
    QString resolve(const QString &photoPath) const;

    // The URL that shows `photoPath` through this provider, or its embedded preview.
    static QUrl urlFor(const QString &photoPath);
    static QUrl previewUrlFor(const QString &photoPath);
    // The photo path an image id (the URL's path) stands for.
    static QString pathFromId(const QString &id);

    // Reads `filePath` scaled to cover the requested size (sides of 0 are free; never enlarged),
    // EXIF orientation applied. A null image and `error` set on failure.
    static QImage decode(const QString &filePath, const QSize &requestedSize, QString *error = nullptr);
    // As decode, through `cache` when one is given and it serves the size; a thumbnail made now is
    // stored by `storeLater` when given (see ThumbnailCache::imageFor).
    static QImage load(const QString &filePath, const QSize &requestedSize, const ThumbnailCache *cache,
                       QString *error = nullptr, ThumbnailCache::StoreLater *storeLater = nullptr);

    // Registers a provider under "photo" on `engine` (which takes ownership) and returns it. The
    // engine's destruction cancels queued decodes and waits for running ones: Qt Quick may keep
    // the provider itself alive past the engine, and decodes must not outlive the application.
    static PhotoImageProvider *install(QQmlEngine &engine, Resolver resolver = {});

    // The decoding workers (for tests that check nothing runs after the engine has gone).
    std::weak_ptr<QThreadPool> workers() const { return m_pool; }

private:
    mutable QMutex m_mutex;
    Resolver m_resolver;
    std::shared_ptr<const ThumbnailCache> m_cache;
    std::shared_ptr<QThreadPool> m_pool = std::make_shared<QThreadPool>();
    // Counts the resolvers set; a request remembers the count it was made under.
    std::shared_ptr<std::atomic_int> m_generation = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<std::atomic_bool> m_libraryChanging = std::make_shared<std::atomic_bool>(false);
};
