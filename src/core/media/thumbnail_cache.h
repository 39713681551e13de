#pragma once
// The shared thumbnail cache of the desktop (the freedesktop.org thumbnail layout), so file
// managers and Lunkerlog make and reuse the same thumbnails:
//
//   $XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large}/<md5 of the file URI>.png
//
// with the sizes 128, 256, 512 and 1024 (longest side). Each PNG carries the text chunks
// Thumb::URI, Thumb::MTime (whole seconds) and Thumb::Size; a thumbnail counts only while the URI,
// the photo's modification time and size still match, so a changed photo gets a fresh one.
// Thumbnails are written to a temporary file and renamed into place (files 0600, new folders
// 0700). A photo that could not be decoded is remembered under fail/lunkerlog/ with the same
// chunks and not tried again until it changes. Safe to use from several threads at once.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class ThumbnailCache {
public:
    struct Flavour {
        const char *folder;
        int size;
    };
    static constexpr Flavour kFlavours[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
    // A thumbnail up to this much narrower than wanted is still used (a 260-point card at 2x, 520
    // pixels, uses the 512 thumbnails); wider ones are scaled down.
    static constexpr double kTolerance = 1.1;

    // `root` is the "thumbnails" folder itself.
    explicit ThumbnailCache(QString root = defaultRoot());

    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when that is unset or not absolute.
    static QString defaultRoot();
    const QString &root() const { return m_root; }

    // file:///… of the photo's absolute path, percent-encoded; the key of its thumbnails.
    static QString uriFor(const QString &filePath);
    // Where the thumbnail of `filePath` at `flavour` (an index into kFlavours) lives.
    QString thumbnailPath(const QString &filePath, int flavour) const;
    QString failurePath(const QString &filePath) const;

    // The first flavour that serves an image `pixelWidth` wide, assuming a landscape photo; none
    // when even the largest is too small (decode the photo itself then).
    static std::optional<int> flavourForWidth(int pixelWidth);

    // Storing a made thumbnail, handed to the caller to run once the image is on its way (see
    // imageFor).
    using StoreLater = std::function<void()>;

    // The thumbnail of `filePath` at `flavour`: the cached one when still valid, else made from the
    // photo and stored (or, with `storeLater`, the storing handed back). A null image and `error`
    // when the photo is missing or cannot be decoded (also when it failed before and has not
    // changed since).
    QImage thumbnail(const QString &filePath, int flavour, QString *error = nullptr,
                     StoreLater *storeLater = nullptr) const;

    // The photo for a view of `pixels` (device pixels; a side of 0 is free) through the cache,
    // large enough to cover it: the smallest thumbnail that does (within kTolerance), scaled down
    // to cover it exactly when larger. When no cached size is large enough, the photo is decoded at
    // that size directly without caching. With `storeLater`, a thumbnail made now is not written
    // before returning: the caller runs the handed-back function after showing the image.
    QImage imageFor(const QString &filePath, QSize pixels, QString *error = nullptr,
                    StoreLater *storeLater = nullptr) const;
    // Whether imageFor will likely be served from the cache (a file check only, no read).
    bool likelyCached(const QString &filePath, QSize pixels) const;

    // Makes sure the thumbnails of `filePath` at `flavours` (indices into kFlavours) are cached:
    // the photo is decoded once, at the largest missing size, and the smaller ones are scaled from
    // that. False when the photo cannot be read or decoded, or a thumbnail cannot be written.
    bool prepare(const QString &filePath, const QList<int> &flavours) const;

private:
    QString m_root;
};
