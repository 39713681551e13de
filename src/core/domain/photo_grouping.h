#pragma once
// Grouping of imported photos into catches: photos taken within two minutes of a group's first
// photo and less than half a kilometre (rounded to whole kilometres) from it form one group.

#include "services/exif_service.h"
#include "utils/dates.h"

#include <QList>
#include <QString>

#include <optional>

// One photo offered for import.
struct PhotoImportEntry {
    QString path;                      // source file, outside the library
    std::optional<ExifData> exif;      // absent when the photo has no GPS position
    std::optional<DateTime> dateTime;  // capture time of a photo without a position

    bool operator==(const PhotoImportEntry &) const = default;
};

using PhotoGroup = QList<PhotoImportEntry>;

inline constexpr qint64 kGroupTimeWindowMicroseconds = 120'000'000;
inline constexpr double kGroupDistanceLimitKm = 0.1;

// Geodesic distance on the WGS-84 ellipsoid in kilometres, rounded to the nearest whole kilometre
// (halves away from zero). Coinciding positions, and any result that is not finite, give 0.
double photoDistanceKm(double lat1, double lon1, double lat2, double lon2);

// Timed photos (position and capture time) grouped against each group's earliest photo, in time
// order; then every other photo as a group of its own, in input order.
QList<PhotoGroup> groupPhotosByProximity(const QList<PhotoImportEntry> &entries);
