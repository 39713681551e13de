#include "domain/photo_grouping.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

double roundedDistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    if (lat1 == lat2 && lon1 == lon2)
        return 0.0;
    double metres = 0.0;
    // The geodesic solution converges for every pair of points, antipodal ones included.
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, metres);
    const double km = std::round(metres / 1000.0);
    return std::isfinite(km) ? km : 0.0;
}

QList<PhotoGroup> groupPhotosByProximity(const QList<PhotoImportEntry> &entries)
{
    QList<PhotoGroup> groups;
    if (entries.isEmpty())
        return groups;

    std::vector<const PhotoImportEntry *> timed;
    std::vector<const PhotoImportEntry *> untimed;
    timed.reserve(std::size_t(entries.size()));
    for (const PhotoImportEntry &entry : entries) {
        if (entry.exif && entry.exif->dateTime)
            timed.push_back(&entry);
        else
            untimed.push_back(&entry);
    }

    std::stable_sort(timed.begin(), timed.end(), [](const PhotoImportEntry *a, const PhotoImportEntry *b) {
        return a->exif->dateTime->microsecondsSinceEpoch() < b->exif->dateTime->microsecondsSinceEpoch();
    });

    if (!timed.empty()) {
        PhotoGroup current{*timed.front()};
        const PhotoImportEntry *anchor = timed.front();
        for (std::size_t i = 1; i < timed.size(); ++i) {
            const PhotoImportEntry *entry = timed[i];
            const qint64 difference = std::abs(entry->exif->dateTime->microsecondsSinceEpoch() -
                                               anchor->exif->dateTime->microsecondsSinceEpoch());
            const GeoPosition &a = anchor->exif->location;
            const GeoPosition &b = entry->exif->location;
            const double distance = roundedDistanceKm(a.latitude, a.longitude, b.latitude, b.longitude);
            if (difference > kGroupTimeWindowMicroseconds || distance > kGroupDistanceLimitKm) {
                groups.append(std::move(current));
                current = PhotoGroup{*entry};
                anchor = entry;
            } else {
                current.append(*entry);
            }
        }
        groups.append(std::move(current));
    }

    for (const PhotoImportEntry *entry : untimed)
        groups.append(PhotoGroup{*entry});
    return groups;
}
