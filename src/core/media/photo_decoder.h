#pragma once
// Reading photo pixels for display: JPEG, PNG and the other formats Qt reads, and HEIC/HEIF through
// libheif. Every image comes out the way it is meant to be seen (EXIF orientation for JPEG; the
// irot/imir transformations of a HEIF file, which libheif applies itself), scaled at read time where
// the format allows it (JPEG decodes at 1/2, 1/4 or 1/8 directly). Safe to call on any thread.

#include <QImage>
#include <QSize>
#include <QString>

namespace media {

// True when the file's first bytes are those of an ISO-BMFF image libheif recognises (HEIC, HEIF,
// AVIF), whatever its name says.
bool isHeifFile(const QString &path);

// True when `head` (at least the first 12 bytes of a file) is that of such a file.
bool isHeifData(const QByteArray &head);

// The Exif block of the primary image of the HEIF file in `bytes`, from its TIFF header on (what an
// Exif reader takes); empty when the file has none or libheif cannot parse the file's boxes. The
// image data need not be decodable.
QByteArray heifExifBlock(const QByteArray &bytes);

// The size the photo is shown at (after its orientation), read from its header only; invalid when
// the file cannot be read.
QSize shownPhotoSize(const QString &path);

// How a photo is scaled to a box: to fit inside it, or to cover it (for views that crop).
enum class Fit { Inside, Cover };

// The size `shown` gets when it is fitted into `box` keeping its aspect ratio and never enlarged.
// A box width or height of 0 or less leaves that side free; an empty box gives `shown` itself.
QSize fittedSize(QSize shown, QSize box);
// The size `shown` gets when it is scaled to cover `box` (both sides at least the box's) keeping
// its aspect ratio and never enlarged. Sides of 0 or less are free, as for fittedSize.
QSize coveringSize(QSize shown, QSize box);
QSize scaledSize(QSize shown, QSize box, Fit fit);

// Reads the photo at `path`, oriented, scaled to `box` (see fittedSize and coveringSize). A null
// image, and `error` set when given, when the file is missing, unreadable or cannot be decoded.
//
// A JPEG reduced to half its size or less comes from the preview the camera embedded in its Exif
// data when one covers the target and has the photo's shape (phones store 512-pixel previews):
// decoding a 12-megapixel JPEG costs ~40 ms however small the target, its preview about 1 ms.
QImage readPhoto(const QString &path, QSize box, QString *error = nullptr, Fit fit = Fit::Inside);

// A quick stand-in while the photo itself is decoded: the JPEG preview embedded in the photo (of
// its shape), oriented, scaled down to cover `box` when larger, else as large as it is (the view
// enlarges it). Null, with `error` set, when the photo has none.
QImage readEmbeddedPreview(const QString &path, QSize box, QString *error = nullptr);

} // namespace media
