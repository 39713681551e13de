#include "media/thumbnail_cache.h"

#include "media/photo_decoder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");
const QString kSizeKey = QStringLiteral("Thumb::Size");
constexpr auto kFailureFolder = "fail/lunkerlog";

// What identifies one version of a photo.
struct PhotoStamp {
    QString uri;
    QString mtime;
    QString size;
};

std::optional<PhotoStamp> stampOf(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.isFile())
        return std::nullopt;
    return PhotoStamp{ThumbnailCache::uriFor(filePath),
                      QString::number(info.lastModified().toSecsSinceEpoch()), QString::number(info.size())};
}

// The stored image when `path` is a thumbnail of exactly this version of the photo. The chunks
// are read from the decoded image: QImageReader::text() cannot look up keys holding "::".
std::optional<QImage> readMatching(const QString &path, const PhotoStamp &stamp)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QImageReader reader(path, "png");
    QImage image = reader.read();
    if (image.isNull() || image.text(kUriKey) != stamp.uri || image.text(kMTimeKey) != stamp.mtime)
        return std::nullopt;
    const QString size = image.text(kSizeKey); // optional in the layout; checked when present
    if (!size.isEmpty() && size != stamp.size)
        return std::nullopt;
    return image;
}

// Creates the missing folders of `dir`, the new ones private to the user.
bool makePrivateDir(const QString &dir)
{
    QStringList missing;
    QString current = QDir::cleanPath(dir);
    while (!current.isEmpty() && !QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : missing) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QFileInfo(dir).isDir();
}

// Writes `image` with the photo's stamp to `path` through a temporary file in the same folder and
// a rename, so readers never see half a PNG and concurrent writers do not mix their bytes.
bool writeAtomically(QImage image, const QString &path, const PhotoStamp &stamp)
{
    if (!makePrivateDir(QFileInfo(path).path()))
        return false;
    image.setText(kUriKey, stamp.uri);
    image.setText(kMTimeKey, stamp.mtime);
    image.setText(kSizeKey, stamp.size);
    image.setText(QStringLiteral("Software"), QStringLiteral("Lunkerlog"));
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open()) // 0600 from the start
        return false;
    QImageWriter writer(&temp, "png");
    writer.setQuality(80); // zlib level 1: a fraction of the default's time, a slightly larger file
    if (!writer.write(image) || !temp.flush())
        return false;
    temp.close();
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (std::rename(from.constData(), to.constData()) != 0) {
        // Platforms whose rename does not replace: drop the old one and try once more.
        QFile::remove(path);
        if (std::rename(from.constData(), to.constData()) != 0)
            return false;
    }
    temp.setAutoRemove(false); // renamed away
    return true;
}

} // namespace

ThumbnailCache::ThumbnailCache(QString root) : m_root(QDir::cleanPath(root)) {}

QString ThumbnailCache::defaultRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QString ThumbnailCache::uriFor(const QString &filePath)
{
    const QString absolute = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    return QString::fromLatin1(QUrl::fromLocalFile(absolute).toEncoded());
}

namespace {
// Most photos' shape: the first size tried for a view assumes it.
constexpr QSize kUsualShape(4, 3);

// The width that covers `pixels` for a photo of the shape `shape`.
int coveringWidth(QSize pixels, QSize shape)
{
    int width = std::max(0, pixels.width());
    if (pixels.height() > 0 && !shape.isEmpty())
        width = std::max(width, int(std::ceil(double(pixels.height()) * shape.width() / shape.height() - 1e-9)));
    return width;
}

QString hashedName(const QString &filePath)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(ThumbnailCache::uriFor(filePath).toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}
} // namespace

QString ThumbnailCache::thumbnailPath(const QString &filePath, int flavour) const
{
    return m_root + QLatin1Char('/') + QLatin1String(kFlavours[flavour].folder) + QLatin1Char('/') + hashedName(filePath);
}

QString ThumbnailCache::failurePath(const QString &filePath) const
{
    return m_root + QLatin1Char('/') + QLatin1String(kFailureFolder) + QLatin1Char('/') + hashedName(filePath);
}

std::optional<int> ThumbnailCache::flavourForWidth(int pixelWidth)
{
    for (int i = 0; i < int(std::size(kFlavours)); ++i) {
        if (kFlavours[i].size * kTolerance >= pixelWidth)
            return i;
    }
    return std::nullopt;
}

QImage ThumbnailCache::thumbnail(const QString &filePath, int flavour, QString *error, StoreLater *storeLater) const
{
    const std::optional<PhotoStamp> stamp = stampOf(filePath);
    if (!stamp) {
        if (error)
            *error = QStringLiteral("Cannot read photo ") + filePath + QStringLiteral(": file not found");
        return {};
    }
    const QString path = thumbnailPath(filePath, flavour);
    if (std::optional<QImage> cached = readMatching(path, *stamp))
        return *cached;
    const QString failure = failurePath(filePath);
    if (readMatching(failure, *stamp)) {
        if (error)
            *error = QStringLiteral("Cannot decode photo ") + filePath + QStringLiteral(" (it failed before)");
        return {};
    }
    const int side = kFlavours[flavour].size;
    QString decodeError;
    QImage image = media::readPhoto(filePath, QSize(side, side), &decodeError);
    if (image.isNull()) {
        // Remembered so that every view of the photo does not decode it again.
        QImage marker(1, 1, QImage::Format_ARGB32);
        marker.fill(Qt::transparent);
        writeAtomically(marker, failure, *stamp);
        if (error)
            *error = decodeError;
        return {};
    }
    // A cache that cannot be written (read-only home, full disk) still gives the image.
    if (storeLater)
        *storeLater = [image, path, stamp = *stamp] { writeAtomically(image, path, stamp); };
    else
        writeAtomically(image, path, *stamp);
    return image;
}

bool ThumbnailCache::prepare(const QString &filePath, const QList<int> &flavours) const
{
    const std::optional<PhotoStamp> stamp = stampOf(filePath);
    if (!stamp)
        return false;
    QList<int> missing;
    for (int flavour : flavours)
        if (!readMatching(thumbnailPath(filePath, flavour), *stamp))
            missing.append(flavour);
    if (missing.isEmpty())
        return true;
    std::sort(missing.begin(), missing.end(), std::greater<int>());
    const int largest = kFlavours[missing.first()].size;
    const QImage image = media::readPhoto(filePath, QSize(largest, largest), nullptr);
    if (image.isNull())
        return false;
    bool stored = true;
    for (int flavour : std::as_const(missing)) {
        const int side = kFlavours[flavour].size;
        const QImage scaled = std::max(image.width(), image.height()) > side
                                  ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  : image;
        stored = writeAtomically(scaled, thumbnailPath(filePath, flavour), *stamp) && stored;
    }
    return stored;
}

bool ThumbnailCache::likelyCached(const QString &filePath, QSize pixels) const
{
    const std::optional<int> flavour = flavourForWidth(coveringWidth(pixels, kUsualShape));
    return flavour && QFileInfo::exists(thumbnailPath(filePath, *flavour));
}

QImage ThumbnailCache::imageFor(const QString &filePath, QSize pixels, QString *error, StoreLater *storeLater) const
{
    auto widthFor = [pixels](QSize shape) { return coveringWidth(pixels, shape); };
    auto decodeDirectly = [&] { return media::readPhoto(filePath, pixels, error, media::Fit::Cover); };

    const std::optional<int> first = flavourForWidth(widthFor(kUsualShape));
    if (!first)
        return decodeDirectly();

    auto narrowed = [&widthFor](QImage image) {
        const int width = widthFor(image.size());
        if (width > 0 && image.width() > width) {
            const int height = std::max(1, int(std::lround(double(image.height()) * width / image.width())));
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return image;
    };

    // The usual case costs a stat and one small PNG: the first size that could do is cached and
    // large enough (or the whole photo, when the photo is smaller than that size).
    QSize shown;
    if (const std::optional<PhotoStamp> stamp = stampOf(filePath)) {
        if (std::optional<QImage> cached = readMatching(thumbnailPath(filePath, *first), *stamp)) {
            const bool largeEnough = cached->width() * kTolerance >= widthFor(cached->size());
            const bool wholePhoto = std::max(cached->width(), cached->height()) < kFlavours[*first].size;
            if (largeEnough || wholePhoto)
                return narrowed(*cached);
            // Not the whole photo, so the photo is larger: its shape is all the choice below needs.
            shown = cached->size().scaled(QSize(1 << 16, 1 << 16), Qt::KeepAspectRatio);
        }
    }

    // Otherwise the photo's shape decides: a portrait photo needs a larger size for the same width.
    if (!shown.isValid())
        shown = media::shownPhotoSize(filePath);
    int chosen = *first;
    if (shown.isValid()) {
        const int needed = widthFor(shown);
        std::optional<int> fitting;
        for (int i = *first; i < int(std::size(kFlavours)); ++i) {
            const int side = kFlavours[i].size;
            const QSize thumbSize = media::fittedSize(shown, QSize(side, side));
            // A thumbnail smaller than its size is the whole photo: no larger one can be wider.
            const bool whole = std::max(thumbSize.width(), thumbSize.height()) < side && shown.width() <= side &&
                               shown.height() <= side;
            if (thumbSize.width() * kTolerance >= needed || whole) {
                fitting = i;
                break;
            }
        }
        if (!fitting)
            return decodeDirectly();
        chosen = *fitting;
    }
    QImage image = thumbnail(filePath, chosen, error, storeLater);
    return image.isNull() ? image : narrowed(image);
}
