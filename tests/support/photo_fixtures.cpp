/*
 * Writes small real JPEG and HEIC photos whose pixels follow from the seed and size. writeJpeg
 * paints and saves the image with Qt, then reopens the finished file with Exiv2 to add tags, so
 * tagging is a second pass. writeHeic builds on it: a temporary JPEG beside the target goes
 * through an external encoder and is then deleted.
 */
#include "photo_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cmath>

namespace testsupport {
namespace {

// Gives the three fractions an Exif angle is made of. The sign is dropped, as the separate Ref tag
// carries it. 53.2707 gives 53 degrees, 16.242 minutes and 14.52 seconds, so "53/1 16/1
// 145200/10000".
QString dms(double degrees)
{
    const double a = std::abs(degrees);
    const int d = int(a);
    const double minutes = (a - d) * 60.0;
    const int m = int(minutes);
    const long long s = std::llround((minutes - m) * 60.0 * 10000.0);
    return QStringLiteral("%1/1 %2/1 %3/10000").arg(d).arg(m).arg(s);
}

void addTag(Exiv2::ExifData &exif, const char *key, const char *type, const QString &text)
{
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::TypeInfo::typeId(type));
    value->read(text.toStdString());
    // add clones the value, so the one made here is freed when the function ends.
    exif.add(Exiv2::ExifKey(key), value.get());
}

} // namespace

QColor photoColour(int seed)
{
    // 37 shares no factor with 360, so seeds 0 to 359 give 360 different hues; seed 10 gives 370 %
    // 360 = 10. The seed must not be negative, since % would keep the sign and give an invalid
    // hue.
    return QColor::fromHsv((seed * 37) % 360, 160, 200);
}

QColor previewColour(int seed)
{
    return QColor::fromHsv((seed * 37 + 180) % 360, 160, 200);
}

bool writeJpeg(const QString &path, const PhotoFixture &photo)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(photo.size, QImage::Format_RGB32);
    image.fill(photoColour(photo.seed));
    {
        // The painter lives in its own block so that it has finished with the image before save
        // reads it.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // A pattern unique to the seed, so two seeds never give the same bytes.
        for (int bit = 0; bit < 16; ++bit) {
            // Bit n blackens one cell of an 8 by 2 grid. Seed 5 has bits 0 and 2, so a 32x24 photo
            // gets 4x12 blocks at x = 0 and x = 8 in the upper row.
            if (photo.seed & (1 << bit))
                painter.fillRect((bit % 8) * photo.size.width() / 8, (bit / 8) * photo.size.height() / 2,
                                 std::max(1, photo.size.width() / 8), std::max(1, photo.size.height() / 2), Qt::black);
        }
    }
    if (!image.save(path, "JPEG", 85))
        return false;
    if (!photo.latitude && !photo.taken && !photo.orientation && !photo.preview)
        return true;
    try {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
        file->readMetadata();
        // A reference into `file`: tags added to it reach the disk only through writeMetadata
        // below.
        Exiv2::ExifData &exif = file->exifData();
        if (photo.latitude && photo.longitude) {
            // Zero counts as north or east. A longitude of -9.0568 becomes "W" with "9/1 3/1
            // 244800/10000".
            addTag(exif, "Exif.GPSInfo.GPSLatitudeRef", "Ascii", *photo.latitude < 0 ? "S" : "N");
            addTag(exif, "Exif.GPSInfo.GPSLatitude", "Rational", dms(*photo.latitude));
            addTag(exif, "Exif.GPSInfo.GPSLongitudeRef", "Ascii", *photo.longitude < 0 ? "W" : "E");
            addTag(exif, "Exif.GPSInfo.GPSLongitude", "Rational", dms(*photo.longitude));
        }
        if (photo.taken) {
            addTag(exif, "Exif.Photo.DateTimeOriginal", "Ascii",
                   photo.taken->toQDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        }
        if (photo.orientation)
            addTag(exif, "Exif.Image.Orientation", "Short", QString::number(*photo.orientation));
        if (photo.preview) {
            QImage preview(*photo.preview, QImage::Format_RGB32);
            preview.fill(previewColour(photo.seed));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            // Leaving here skips writeMetadata, so the JPEG stays on disk without its tags.
            if (!buffer.open(QIODevice::WriteOnly) || !preview.save(&buffer, "JPEG", 85))
                return false;
            Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                                                     long(bytes.size()), {72, 1}, {72, 1}, 2);
        }
        file->writeMetadata();
    } catch (const Exiv2::AnyError &) {
        return false;
    }
    return true;
}

QString heifEncoder()
{
    return QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
}

bool writeHeic(const QString &path, const PhotoFixture &photo)
{
    const QString encoder = heifEncoder();
    if (encoder.isEmpty())
        return false;
    const QString source = path + QStringLiteral(".source.jpg");
    if (!writeJpeg(source, photo))
        return false;
    QProcess process;
    process.start(encoder, {QStringLiteral("-q"), QStringLiteral("60"), source, QStringLiteral("-o"), path});
    // The exit status means something only once the process has ended, so the wait comes first; it
    // also fails when the encoder cannot start. The size check catches a run that reports success
    // but leaves no output.
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0 && QFileInfo(path).size() > 0;
    QFile::remove(source);
    return ok;
}

} // namespace testsupport

#pragma GCC diagnostic pop
