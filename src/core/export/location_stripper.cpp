#include "export/location_stripper.h"

#include "media/exiv2_setup.h"
#include "media/photo_files.h"
#include "media/source_file.h"
#include "services/photo_library_service.h"
#include "utils/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

// Exiv2 0.27 still hands out std::auto_ptr; keep its deprecation noise out of our build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <exception>

namespace {

bool isLocationExif(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    if (group == "GPSInfo" || group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group))
        return true;
    const std::string key = datum.key();
    return key == "Exif.Image.GPSTag" || key == "Exif.Photo.MakerNote" || key == "Exif.Image.MakerNote";
}

bool isLocationXmp(const Exiv2::Xmpdatum &datum)
{
    static const QRegularExpression place(
        QStringLiteral("gps|latitude|longitude|altitude|location|city|state|province|country"),
        QRegularExpression::CaseInsensitiveOption);
    return place.match(QString::fromStdString(datum.tagName())).hasMatch();
}

bool isLocationIptc(const Exiv2::Iptcdatum &datum)
{
    static const QSet<QString> place{QStringLiteral("City"),         QStringLiteral("SubLocation"),
                                     QStringLiteral("ProvinceState"), QStringLiteral("CountryCode"),
                                     QStringLiteral("CountryName"),   QStringLiteral("LocationCode"),
                                     QStringLiteral("LocationName")};
    return place.contains(QString::fromStdString(datum.tagName()));
}

QStringList locationKeys(Exiv2::Image &image)
{
    QStringList keys;
    for (const Exiv2::Exifdatum &d : image.exifData()) {
        if (isLocationExif(d))
            keys << QString::fromStdString(d.key());
    }
    for (const Exiv2::Xmpdatum &d : image.xmpData()) {
        if (isLocationXmp(d))
            keys << QString::fromStdString(d.key());
    }
    for (const Exiv2::Iptcdatum &d : image.iptcData()) {
        if (isLocationIptc(d))
            keys << QString::fromStdString(d.key());
    }
    return keys;
}

template <typename Data, typename Predicate>
void eraseIf(Data &data, Predicate isLocation)
{
    for (auto it = data.begin(); it != data.end();) {
        if (isLocation(*it))
            it = data.erase(it);
        else
            ++it;
    }
}

// The file's bytes with every location tag removed. The source is mapped, never written; Exiv2
// builds the new file in memory.
QByteArray strippedBytes(const QString &source)
{
    media::SourceFile file(source);
    const uchar *data = file.map();
    if (!data)
        throw LocationStripError(QStringLiteral("cannot remove the location from ") + source + QStringLiteral(": empty file"));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(data), long(file.size()));
    image->readMetadata();
    eraseIf(image->exifData(), isLocationExif);
    eraseIf(image->xmpData(), isLocationXmp);
    eraseIf(image->iptcData(), isLocationIptc);
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    const long size = io.size();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    io.seek(0, Exiv2::BasicIo::beg);
    if (io.read(reinterpret_cast<Exiv2::byte *>(bytes.data()), size) != size)
        throw LocationStripError(QStringLiteral("cannot remove the location from ") + source);

    // The copy is checked before it is written anywhere.
    Exiv2::Image::AutoPtr check =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
    check->readMetadata();
    const QStringList left = locationKeys(*check);
    if (!left.isEmpty())
        throw LocationStripError(QStringLiteral("location tags remain: ") + left.join(QStringLiteral(", ")));
    return bytes;
}

bool fileHolds(const QString &path, const QByteArray &bytes)
{
    if (media::regularFileSize(path) != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// The temporary name of a copy being written: hidden, beside its final name.
QString temporaryName(const QString &fileName)
{
    return QStringLiteral(".") + fileName + QStringLiteral(".part");
}

// "name (2).jpg" for the second candidate, keeping a compound suffix such as ".tar.gz" intact only
// for its last part.
QString candidateName(const QString &fileName, int n)
{
    if (n == 1)
        return fileName;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString suffix = dot > 0 ? fileName.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
}

} // namespace

QStringList locationTagsIn(const QString &path)
{
    media::initialiseExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        return locationKeys(*image);
    } catch (const Exiv2::AnyError &) {
        return {};
    }
}

QString writeCopyWithoutLocation(const QString &source, const QString &destinationDir, const QString &fileName)
{
    media::initialiseExiv2();
    QByteArray bytes;
    try {
        bytes = strippedBytes(source);
    } catch (const Exiv2::AnyError &e) {
        throw LocationStripError(QStringLiteral("cannot remove the location from ") + source + QStringLiteral(": ") +
                                 QString::fromStdString(e.what()).trimmed());
    } catch (const FileSystemError &e) {
        throw LocationStripError(QString::fromUtf8(e.what()));
    }
    // A copy already written by an earlier export of this photo (the same bytes once stripped) is
    // the copy: a second export into the folder does not write it again under another name.
    QString freeName;
    for (int n = 1; n < 10000 && freeName.isEmpty(); ++n) {
        const QString target = destinationDir + QLatin1Char('/') + candidateName(fileName, n);
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
            freeName = target;
        else if (fileHolds(target, bytes))
            return target;
    }
    if (freeName.isEmpty())
        throw LocationStripError(QStringLiteral("no free file name for ") + fileName + QStringLiteral(" in ") + destinationDir);

    const QString temporary = destinationDir + QLatin1Char('/') + temporaryName(fileName);
    try {
        media::writeNewFile(bytes, temporary);
    } catch (const FileSystemError &e) {
        throw LocationStripError(QString::fromUtf8(e.what()));
    }
    // QFile::rename never replaces an existing file (it fails instead), so a name taken between the
    // check and the rename only moves us on to the next candidate.
    for (int n = 1; n < 10000; ++n) {
        const QString target = destinationDir + QLatin1Char('/') + candidateName(fileName, n);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(temporary, target))
            return target;
    }
    QFile::remove(temporary);
    throw LocationStripError(QStringLiteral("no free file name for ") + fileName + QStringLiteral(" in ") + destinationDir);
}

int removeStalePartialCopies(const QString &destinationDir)
{
    // ".<photo name>.part", and ".<photo name>.<uuid>.part" of earlier versions, which wrote the
    // located copy first and stripped it afterwards.
    static const QRegularExpression partial(QStringLiteral(
        "^\\.(.+?)(\\.[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})?\\.part$"));
    int removed = 0;
    const QFileInfoList entries = QDir(destinationDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch m = partial.match(entry.fileName());
        if (m.hasMatch() && media::isPhotoFileName(m.captured(1)) && QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

QCoro::Task<QString> writeCopyWithoutLocationInBackground(QString source, QString destinationDir, QString fileName)
{
    QCoro::Task<QString> copying =
        runOnWorker([source, destinationDir, fileName] { return writeCopyWithoutLocation(source, destinationDir, fileName); });
    co_return co_await copying;
}

PhotoCopyReport copyPhotosWithoutLocation(const QString &libraryPath, const QList<ExportRecord> &records,
                                          const QString &destinationDir,
                                          const std::function<bool(int, int, const QString &)> &progress)
{
    QStringList paths;
    QSet<QString> seen;
    for (const ExportRecord &r : records) {
        for (const QString &p : r.catchRecord.imagePaths) {
            if (!seen.contains(p)) {
                seen.insert(p);
                paths << p;
            }
        }
    }
    PhotoCopyReport report;
    if (!QDir().mkpath(destinationDir)) {
        report.failed << destinationDir + QStringLiteral(": could not create the folder");
        return report;
    }
    // Copies cut short by an earlier run that was stopped.
    removeStalePartialCopies(destinationDir);
    for (int i = 0; i < paths.size(); ++i) {
        const QString &relative = paths.at(i);
        // Stored paths come from the journal file, which may have been sent by someone else: only a
        // path that stays inside the library folder is read.
        const QString source = libraryPath + QLatin1Char('/') + relative;
        if (!PhotoLibraryService::isSafeRelativePath(relative)) {
            report.failed << relative + QStringLiteral(": not a photo of the library");
        } else if (!QFileInfo::exists(source)) {
            report.missing << relative;
        } else {
            try {
                writeCopyWithoutLocation(source, destinationDir, QFileInfo(relative).fileName());
                ++report.written;
            } catch (const LocationStripError &e) {
                report.failed << relative + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        if (progress && !progress(i + 1, int(paths.size()), relative)) {
            report.cancelled = true;
            break;
        }
    }
    return report;
}

#pragma GCC diagnostic pop
