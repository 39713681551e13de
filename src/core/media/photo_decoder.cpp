#include "media/photo_decoder.h"

#include "media/exiv2_setup.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

// Exiv2 0.27 still hands out std::auto_ptr; keep its deprecation noise out of our build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace media {
namespace {

void initialiseHeifOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); }); // reference counted; kept for the process
}

QString heifErrorText(const heif_error &error)
{
    return QString::fromUtf8(error.message ? error.message : "unknown error");
}

struct HeifContext {
    heif_context *context = heif_context_alloc();
    heif_image_handle *primary = nullptr;
    ~HeifContext()
    {
        if (primary)
            heif_image_handle_release(primary);
        heif_context_free(context);
    }
};

// Opens the file and its primary image; false with `error` set on failure.
bool openHeif(const QString &path, HeifContext &heif, QString *error)
{
    initialiseHeifOnce();
    const QByteArray encoded = QFile::encodeName(path);
    heif_error result = heif_context_read_from_file(heif.context, encoded.constData(), nullptr);
    if (result.code == heif_error_Ok)
        result = heif_context_get_primary_image_handle(heif.context, &heif.primary);
    if (result.code != heif_error_Ok) {
        if (error)
            *error = QStringLiteral("Cannot read HEIF photo ") + path + QStringLiteral(": ") + heifErrorText(result);
        return false;
    }
    return true;
}

// Decodes one image of the file into an RGB(A) QImage. libheif applies the file's rotation and
// mirroring by default, so the result is already oriented.
QImage decodeHeifHandle(heif_image_handle *handle, QString *error, const QString &path)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image *decoded = nullptr;
    const heif_error result = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                                nullptr);
    if (result.code != heif_error_Ok || !decoded) {
        if (error)
            *error = QStringLiteral("Cannot decode HEIF photo ") + path + QStringLiteral(": ") + heifErrorText(result);
        if (decoded)
            heif_image_release(decoded);
        return {};
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> owned(decoded, &heif_image_release);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!pixels || width <= 0 || height <= 0) {
        if (error)
            *error = QStringLiteral("Cannot decode HEIF photo ") + path + QStringLiteral(": no pixel data");
        return {};
    }
    const QImage view(pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Converting copies the pixels out of libheif's buffer into the formats the scene graph prefers.
    return view.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Previews are used only when they show the whole photo: a letterboxed or cropped one is not.
bool sameShape(QSize a, QSize b)
{
    return !a.isEmpty() && !b.isEmpty() &&
           std::abs(double(a.width()) / a.height() - double(b.width()) / b.height()) < 0.02;
}

QSize handleSize(heif_image_handle *handle)
{
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

QImage readHeif(const QString &path, QSize box, Fit fit, QString *error)
{
    HeifContext heif;
    if (!openHeif(path, heif, error))
        return {};
    const QSize shown = handleSize(heif.primary);
    const QSize target = scaledSize(shown, box, fit);

    // Phones store a small preview beside the photo; when it is large enough for the target (and
    // has the same shape), decoding it is far cheaper than decoding the full image.
    QImage image;
    const int thumbnails = heif_image_handle_get_number_of_thumbnails(heif.primary);
    if (target.isValid() && target != shown && thumbnails > 0) {
        std::vector<heif_item_id> ids(static_cast<size_t>(thumbnails));
        heif_image_handle_get_list_of_thumbnail_IDs(heif.primary, ids.data(), thumbnails);
        for (heif_item_id id : ids) {
            heif_image_handle *thumb = nullptr;
            if (heif_image_handle_get_thumbnail(heif.primary, id, &thumb).code != heif_error_Ok || !thumb)
                continue;
            const QSize size = handleSize(thumb);
            const bool bigEnough = size.width() >= target.width() && size.height() >= target.height();
            if (bigEnough && sameShape(size, shown))
                image = decodeHeifHandle(thumb, nullptr, path);
            heif_image_handle_release(thumb);
            if (!image.isNull())
                break;
        }
    }
    if (image.isNull())
        image = decodeHeifHandle(heif.primary, error, path);
    if (image.isNull())
        return {};
    const QSize wanted = scaledSize(image.size(), box, fit);
    if (wanted != image.size())
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Applies an EXIF orientation as Qt's readers do: mirror, flip, then turn a quarter clockwise.
QImage oriented(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    image = std::move(image).mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                      transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// Which embedded preview will do: only one covering the target, or else the largest there is.
enum class PreviewNeed { Covering, Largest };

// The smallest JPEG preview embedded in the photo's metadata that covers `storedTarget` (in the
// stored orientation, as previews are kept) and has the photo's shape, decoded at that target and
// oriented as the photo; null when there is none or it cannot be read. With PreviewNeed::Largest
// and no preview covering the target, the largest one of the photo's shape, at its own size.
QImage embeddedPreview(const QString &path, QSize stored, QSize storedTarget,
                       QImageIOHandler::Transformations transformation, PreviewNeed need = PreviewNeed::Covering)
{
    try {
        initialiseExiv2();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return {};
        image->readMetadata();
        Exiv2::PreviewManager previews(*image);
        const auto covers = [&](QSize size) {
            return size.width() >= storedTarget.width() && size.height() >= storedTarget.height();
        };
        // The ones covering the target first, smallest first (sizes not listed are checked when
        // read); with PreviewNeed::Largest, then the others, largest first.
        Exiv2::PreviewPropertiesList list = previews.getPreviewProperties(); // smallest first
        const auto shortOnes = std::stable_partition(list.begin(), list.end(), [&](const Exiv2::PreviewProperties &p) {
            return p.width_ == 0 || p.height_ == 0 || covers(QSize(int(p.width_), int(p.height_)));
        });
        if (need == PreviewNeed::Covering)
            list.erase(shortOnes, list.end());
        else
            std::reverse(shortOnes, list.end());
        for (const Exiv2::PreviewProperties &properties : list) {
            const QSize listed(int(properties.width_), int(properties.height_));
            if (properties.mimeType_ != "image/jpeg" || (!listed.isEmpty() && !sameShape(listed, stored)))
                continue;
            const Exiv2::PreviewImage preview = previews.getPreviewImage(properties);
            QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(preview.pData()),
                                                       qsizetype(preview.size()));
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer, "jpeg");
            reader.setAutoTransform(false); // the photo's orientation applies, not the preview's
            const QSize size = reader.size(); // what the data holds, whatever the metadata said
            if (!sameShape(size, stored) || (need == PreviewNeed::Covering && !covers(size)))
                continue;
            if (covers(size) && size != storedTarget)
                reader.setScaledSize(storedTarget);
            QImage decoded = reader.read();
            if (!decoded.isNull())
                return oriented(std::move(decoded), transformation);
        }
    } catch (const std::exception &) {
        // Unreadable metadata: the photo itself is decoded instead.
    }
    return {};
}

} // namespace

bool isHeifData(const QByteArray &head)
{
    if (head.size() < 12)
        return false;
    initialiseHeifOnce();
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(std::min<qsizetype>(head.size(), 64)));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

bool isHeifFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return isHeifData(file.read(64));
}

QByteArray heifExifBlock(const QByteArray &bytes)
{
    if (!isHeifData(bytes))
        return {};
    HeifContext heif;
    heif_error result = heif_context_read_from_memory_without_copy(heif.context, bytes.constData(),
                                                                   size_t(bytes.size()), nullptr);
    if (result.code == heif_error_Ok)
        result = heif_context_get_primary_image_handle(heif.context, &heif.primary);
    if (result.code != heif_error_Ok)
        return {};
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(heif.primary, "Exif", &id, 1) < 1)
        return {};
    const size_t size = heif_image_handle_get_metadata_size(heif.primary, id);
    if (size < 4)
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(heif.primary, id, block.data()).code != heif_error_Ok)
        return {};
    // The block starts with the big-endian offset from its fifth byte to the TIFF header
    // (6 when an "Exif\0\0" marker sits in between).
    const auto *p = reinterpret_cast<const uchar *>(block.constData());
    const quint32 offset = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    if (offset > quint32(block.size() - 4))
        return {};
    return block.mid(4 + qsizetype(offset));
}

QSize fittedSize(QSize shown, QSize box)
{
    if (shown.isEmpty())
        return shown;
    double scale = 1.0;
    if (box.width() > 0)
        scale = std::min(scale, double(box.width()) / shown.width());
    if (box.height() > 0)
        scale = std::min(scale, double(box.height()) / shown.height());
    if (scale >= 1.0)
        return shown;
    return {std::max(1, int(std::lround(shown.width() * scale))), std::max(1, int(std::lround(shown.height() * scale)))};
}

QSize coveringSize(QSize shown, QSize box)
{
    if (shown.isEmpty())
        return shown;
    double scale = 0.0;
    if (box.width() > 0)
        scale = std::max(scale, double(box.width()) / shown.width());
    if (box.height() > 0)
        scale = std::max(scale, double(box.height()) / shown.height());
    if (scale <= 0.0 || scale >= 1.0)
        return shown;
    // Rounded like fittedSize, but never short of the box on the sides it sets.
    return {std::max({1, int(std::lround(shown.width() * scale)), box.width()}),
            std::max({1, int(std::lround(shown.height() * scale)), box.height()})};
}

QSize scaledSize(QSize shown, QSize box, Fit fit)
{
    return fit == Fit::Cover ? coveringSize(shown, box) : fittedSize(shown, box);
}

QSize shownPhotoSize(const QString &path)
{
    if (isHeifFile(path)) {
        HeifContext heif;
        return openHeif(path, heif, nullptr) ? handleSize(heif.primary) : QSize();
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

QImage readPhoto(const QString &path, QSize box, QString *error, Fit fit)
{
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("Cannot read photo ") + path + QStringLiteral(": file not found");
        return {};
    }
    if (isHeifFile(path))
        return readHeif(path, box, fit, error);

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // Width and height as shown, after the EXIF orientation is applied; the reader scales the
        // stored image, so a turned photo gets the transposed target.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize shown = turned ? stored.transposed() : stored;
        const QSize target = scaledSize(shown, box, fit);
        const QSize storedTarget = turned ? target.transposed() : target;
        if (target.width() * 2 <= shown.width() && reader.format() == "jpeg") {
            QImage preview = embeddedPreview(path, stored, storedTarget, reader.transformation());
            if (!preview.isNull())
                return preview;
        }
        if (target != shown)
            reader.setScaledSize(storedTarget);
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = QStringLiteral("Cannot read photo ") + path + QStringLiteral(": ") + reader.errorString();
    return image;
}

QImage readEmbeddedPreview(const QString &path, QSize box, QString *error)
{
    QImageReader reader(path);
    const QSize stored = reader.size();
    QImage preview;
    if (stored.isValid() && reader.format() == "jpeg") {
        const QImageIOHandler::Transformations transformation = reader.transformation();
        const bool turned = transformation.testFlag(QImageIOHandler::TransformationRotate90);
        const QSize target = coveringSize(turned ? stored.transposed() : stored, box);
        preview = embeddedPreview(path, stored, turned ? target.transposed() : target, transformation,
                                  PreviewNeed::Largest);
    }
    if (preview.isNull() && error)
        *error = QStringLiteral("No embedded preview in ") + path;
    return preview;
}

} // namespace media

#pragma GCC diagnostic pop
