#pragma once
// Copies of photos without location, for sharing a catch without giving away the spot. The copy
// keeps every other metadata (camera, capture time, description) and drops:
//  - every EXIF GPS tag (Exif.GPSInfo.*, and the pointer to the GPS directory);
//  - the whole maker note (makers keep positions and other private data there) and every tag
//    Exiv2 decoded from it;
//  - XMP properties that carry a position or a place: exif:GPS*, and any property whose name
//    holds GPS, latitude, longitude, altitude, location, city, state, province or country
//    (photoshop:City, Iptc4xmpExt:LocationCreated, ...);
//  - IPTC place datasets (City, SubLocation, ProvinceState, CountryCode, CountryName, LocationCode,
//    LocationName).
// The source file is only read. Exiv2 0.27 does the metadata work, so only the image formats it
// can write are handled (JPEG, TIFF, PNG, WebP among them); others fail rather than give a copy
// that may still hold the position.

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>

#include "export/journal_selection.h"

class LocationStripError : public std::runtime_error {
public:
    explicit LocationStripError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Writes a copy of `source` into the folder `destinationDir` under `fileName`, or, when that name
// is taken, "name (2).ext", "name (3).ext", ... Never replaces an existing file. The location is
// removed in memory, before anything is written: the copy goes to the hidden ".<fileName>.part" and
// is renamed when complete, so no file in the folder ever holds the position. When one of those
// names already holds exactly the stripped copy (an earlier export of the same photo), nothing is
// written and that path is returned. Returns the path of the copy. The copy is a new file (the
// owner may read and write it), whatever the source's mode. Throws LocationStripError with the
// reason (nothing is left behind) when the file cannot be read, its format cannot be written, the
// copy would still show a location tag, or the copy cannot be written ("Not enough space on …").
QString writeCopyWithoutLocation(const QString &source, const QString &destinationDir, const QString &fileName);

// writeCopyWithoutLocation on a worker thread (for the gallery's button); resumes on the caller's
// thread with the path written or the error.
QCoro::Task<QString> writeCopyWithoutLocationInBackground(QString source, QString destinationDir, QString fileName);

// The metadata keys of the file at `path` that carry a position or a place by the rules above
// ("Exif.GPSInfo.GPSLatitude", "Xmp.exif.GPSLongitude", ...); empty when there are none or Exiv2
// cannot read the file.
QStringList locationTagsIn(const QString &path);

struct PhotoCopyReport {
    int written = 0;
    QStringList missing; // library-relative paths whose file is not in the library
    QStringList failed;  // "<relative path>: <reason>"
    bool cancelled = false;
};

// Removes the ".<photo name>.part" files an interrupted export left in `destinationDir`; gives how
// many. (Those of earlier versions, ".<photo name>.<uuid>.part", may still hold the location.)
int removeStalePartialCopies(const QString &destinationDir);

// Writes a copy without location of every photo of `records` (in order, each path once) into
// `destinationDir` (created when missing, its stale partial copies removed first), named as in the
// library. `libraryPath` is
// <root>/Lunkerlog. `progress` (may be empty) gets (photos handled, photos in all, relative path)
// after each photo; returning false stops.
PhotoCopyReport copyPhotosWithoutLocation(
    const QString &libraryPath, const QList<ExportRecord> &records, const QString &destinationDir,
    const std::function<bool(int done, int total, const QString &relativePath)> &progress = {});
