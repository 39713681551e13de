// Generated libraries for the benchmarks that open the whole application: phone-sized JPEGs, a
// journal written straight into the library folder, and a venue catalogue.
#pragma once

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

#include "services/database_service.h"
#include "services/service_client.h"
#include "utils/coro.h"
#include "utils/dates.h"
#include "venues/services/venue_storage_service.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace benchlib {

inline QString photoPath(const QString &folder, int n)
{
    return QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(n, 4, 10, QLatin1Char('0'));
}

// A 4032 x 3024 photo-like JPEG: gradients and noise, so it neither compresses to nothing nor
// decodes faster than a real photo.
inline bool writePhoto(const QString &path, int seed)
{
    QImage image(4032, 3024, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = noise(random);
            line[x] = qRgb(std::clamp((x * 255 / image.width() + seed * 37) % 256 + n, 0, 255),
                           std::clamp(y * 255 / image.height() + n, 0, 255), std::clamp(150 + seed * 3 % 100 + n, 0, 255));
        }
    }
    return image.save(path, "JPG", 90);
}

// Embeds a JPEG preview of `size` (the photo scaled to it) in the photo's Exif data, as cameras
// do: 160 x 120 is the classic Exif thumbnail, phones store up to 512 x 384.
inline bool embedPreview(const QString &path, QSize size)
{
    QImageReader reader(path);
    reader.setScaledSize(size);
    const QImage preview = reader.read();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (preview.isNull() || !buffer.open(QIODevice::WriteOnly) || !preview.save(&buffer, "JPEG", 85))
        return false;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifThumb(image->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()), {72, 1},
                              {72, 1}, 2);
        image->writeMetadata();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

struct JournalShape {
    int days = 1400;
    int catches = 10000;
    int pending = 0;
    int photos = 30;             // distinct photos the catches share
    bool photoPerDay = false;    // a day's catches share its photo (else each catch takes the next)
    bool weather = false;        // trips with a weather summary
    bool measurements = false;   // some catches weighed and measured
};

// Trips from 1 January 2021, one a day, and the catches spread over them.
inline void writeJournal(const QString &root, const QString &photos, const JournalShape &shape)
{
    DatabaseService db;
    blockingWait(db.configure(root));
    const QStringList venues{"Lough Ree", "Lough Derg", "River Shannon", "Lough Corrib", "Lough Mask"};
    const QStringList species{"Pike", "Perch", "Bream", "Roach", "Tench", "Trout"};
    std::mt19937 random(7);
    const DateTime start = DateTime::local(2021, 1, 1);
    DatabaseService::WriteBatch batch(db);
    for (int d = 0; d < shape.days; ++d) {
        FishingTrip t;
        t.date = start.addDays(d);
        t.latitude = 53;
        t.longitude = -8;
        t.venueName = venues[d % venues.size()];
        if (shape.weather) {
            t.weatherCode = 2;
            t.temperatureLowCelsius = 8;
            t.temperatureHighCelsius = 17;
        }
        blockingWait(db.saveTrip(t));
    }
    for (int i = 0; i < shape.catches; ++i) {
        const int day = i % shape.days;
        Catch c;
        c.title = QStringLiteral("Catch");
        c.date = start.addDays(day).addSeconds(6 * 3600 + i);
        c.latitude = 53;
        c.longitude = -8;
        c.species = species[random() % species.size()];
        if (shape.measurements && i % 3 == 0)
            c.weightGrams = 200 + random() % 9000;
        if (shape.measurements && i % 4 == 0)
            c.lengthMm = 150 + random() % 900;
        c.imagePaths = {photoPath(photos, (shape.photoPerDay ? day : i) % shape.photos)};
        blockingWait(db.saveCatch(c));
    }
    for (int i = 0; i < shape.pending; ++i) {
        PendingPhoto p;
        p.imagePath = photoPath(photos, i % shape.photos);
        p.date = start.addDays(i);
        blockingWait(db.savePendingPhoto(p));
    }
    batch.commit();
}

// Irish lakes and rivers with made-up names, a quarter with outlines.
inline QList<Venue> makeVenues(int count)
{
    const QStringList words = {"Lough", "River", "Derg", "Ree", "Mask", "Corrib", "Owel", "Ennell", "Suck", "Boyne"};
    const QStringList regions = {"Clare", "Galway", "Mayo", "Cork", "Kerry", "Meath", "Sligo"};
    QList<Venue> venues;
    for (int i = 0; i < count; ++i) {
        Venue v;
        v.id = QStringLiteral("bench-%1").arg(i);
        v.name = words[i % words.size()] + QLatin1Char(' ') + words[(i / 10) % words.size()] + QStringLiteral(" %1").arg(i);
        v.type = VenueType(i % 5);
        v.region = regions[i % regions.size()];
        v.country = QStringLiteral("IE");
        v.latitude = 51.6 + (i % 97) * 0.035;
        v.longitude = -10.2 + (i % 89) * 0.045;
        v.fishSpecies = {QStringLiteral("Pike"), QStringLiteral("Perch")};
        v.ranking = i % 13;
        if (i % 4 == 0) {
            BoundaryPoints outline;
            for (int k = 0; k < 12; ++k)
                outline.append({v.latitude + 0.01 * std::sin(k * 0.52), v.longitude + 0.015 * std::cos(k * 0.52)});
            v.boundaryPoints = outline;
        }
        venues.append(v);
    }
    return venues;
}

// Saves `count` venues into the library's venue storage (no request reaches the service).
inline void writeVenues(const QString &root, int count)
{
    QNetworkAccessManager network;
    ServiceClient client(&network, QStringLiteral("http://127.0.0.1:9"));
    VenueStorageService store(client);
    blockingWait(store.configure(root));
    for (const Venue &v : makeVenues(count))
        blockingWait(store.save(v));
}

} // namespace benchlib
