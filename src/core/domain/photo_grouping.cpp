/*
 * Splits imported photos into groups by comparing each with the first photo of the current group.
 * Photos with both position and capture time are sorted by time and walked once; the rest bypass
 * the comparison and are added singly at the end. Distances come from photoDistanceKm, whose
 * rounding decides where the distance limit really falls.
 */
#include "domain/photo_grouping.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

double photoDistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    if (lat1 == lat2 && lon1 == lon2)
        return 0.0;
    double metres = 0.0;
    // The geodesic solution converges for every pair of points, antipodal ones included.
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, metres);
    // With whole kilometres, 499 m becomes 0 and passes the 0.1 limit while 500 m becomes 1 and
    // exceeds it.
    const double km = std::round(metres / 1000.0);
    return std::isfinite(km) ? km : 0.0;
}

QList<PhotoGroup> groupPhotosByProximity(const QList<PhotoImportEntry> &entries)
{
    QList<PhotoGroup> groups;
    if (entries.isEmpty())
        return groups;

    // Sort compact (capture time, input index) keys rather than the entries themselves.
    struct Timed {
        qint64 time;
        qsizetype index;
    };
    std::vector<Timed> timed;
    std::vector<const PhotoImportEntry *> untimed;
    timed.reserve(std::size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const PhotoImportEntry &entry = entries[i];
        // Only the time inside `exif` counts; an entry with just its own dateTime goes to
        // `untimed`.
        if (entry.exif && entry.exif->dateTime)
            timed.push_back({entry.exif->dateTime->microsecondsSinceEpoch(), i});
        else
            untimed.push_back(&entry);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed &a, const Timed &b) { return a.time < b.time; });

    if (!timed.empty()) {
        const PhotoImportEntry *anchor = &entries[timed.front().index];
        qint64 anchorTime = timed.front().time;
        PhotoGroup current{*anchor};
        for (std::size_t i = 1; i < timed.size(); ++i) {
            const PhotoImportEntry &entry = entries[timed[i].index];
            const qint64 difference = std::abs(timed[i].time - anchorTime);
            const GeoPosition &a = anchor->exif->location;
            const GeoPosition &b = entry.exif->location;
            // Measured from the anchor, not the previous photo: at 0, 90 and 150 s the third
            // starts a new group, though only 60 s after the second. Exactly 120 s still belongs.
            if (difference > kGroupTimeWindowMicroseconds ||
                photoDistanceKm(a.latitude, a.longitude, b.latitude, b.longitude) > kGroupDistanceLimitKm) {
                groups.append(std::move(current));
                current = PhotoGroup{entry};
                anchor = &entry;
                anchorTime = timed[i].time;
            } else {
                current.append(entry);
            }
        }
        // The loop stores a group only when the next one begins, so the last is still pending
        // here.
        groups.append(std::move(current));
    }

    for (const PhotoImportEntry *entry : untimed)
        groups.append(PhotoGroup{*entry});
    return groups;
}
