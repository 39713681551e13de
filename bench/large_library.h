// Generated libraries for the benchmarks that open the whole application: phone-sized JPEGs, a
// journal written straight into the library folder, and a venue catalogue.
#pragma once

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent/QtConcurrentMap>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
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

// The value after `name` in the program's arguments, or `fallback`.
inline QString optionValue(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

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

// ---- Camera photos with a position and a capture time ----------------------------------------

inline QString exifDms(double degrees)
{
    const double a = std::abs(degrees);
    const int d = int(a);
    const double minutes = (a - d) * 60.0;
    const int m = int(minutes);
    const long long s = std::llround((minutes - m) * 60.0 * 10000.0);
    return QStringLiteral("%1/1 %2/1 %3/10000").arg(d).arg(m).arg(s);
}

inline void addExifTag(Exiv2::ExifData &exif, const char *key, const char *type, const QString &text)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::TypeInfo::typeId(type));
    value->read(text.toStdString());
    exif.add(Exiv2::ExifKey(key), value.get());
#pragma GCC diagnostic pop
}

struct Shot {
    QString path;
    int seed = 0;
    QSize size{1600, 1200};
    bool positioned = true;
    double latitude = 0;
    double longitude = 0;
    DateTime taken;
};

// A camera JPEG of the shot's size: a gradient and a block pattern unique to the seed (no two
// photos share their bytes), with the capture time and, when positioned, the GPS position.
inline void writeShot(const Shot &shot)
{
    QImage image(shot.size, QImage::Format_RGB32);
    const int w = shot.size.width(), h = shot.size.height();
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor::fromHsv((shot.seed * 37) % 360, 140, 220));
    gradient.setColorAt(1, QColor::fromHsv((shot.seed * 91) % 360, 200, 90));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    const int block = w / 9;
    for (int bit = 0; bit < 16; ++bit) {
        if (shot.seed & (1 << bit))
            painter.fillRect(w / 16 + (bit % 8) * block, h / 3 + (bit / 8) * block, block * 3 / 4, block * 3 / 4, Qt::white);
    }
    painter.end();
    image.save(shot.path, "JPEG", 85);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(shot.path.toStdString());
#pragma GCC diagnostic pop
    file->readMetadata();
    Exiv2::ExifData &exif = file->exifData();
    addExifTag(exif, "Exif.Image.Make", "Ascii", QStringLiteral("Bench"));
    addExifTag(exif, "Exif.Photo.DateTimeOriginal", "Ascii",
               shot.taken.toQDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
    if (shot.positioned) {
        addExifTag(exif, "Exif.GPSInfo.GPSLatitudeRef", "Ascii", shot.latitude < 0 ? "S" : "N");
        addExifTag(exif, "Exif.GPSInfo.GPSLatitude", "Rational", exifDms(shot.latitude));
        addExifTag(exif, "Exif.GPSInfo.GPSLongitudeRef", "Ascii", shot.longitude < 0 ? "W" : "E");
        addExifTag(exif, "Exif.GPSInfo.GPSLongitude", "Rational", exifDms(shot.longitude));
    }
    file->writeMetadata();
}

// A phone's years of fishing: bursts of 1-4 photos a few hours apart, trips of a few days in
// Ireland, Finland, Florida, Norway and Spain from 2019 on, one photo in `withoutPositionEvery`
// without a position.
inline QList<Shot> planTravels(const QString &folder, int count, QSize size, int withoutPositionEvery = 20)
{
    struct Region {
        double lat, lng, spanLat, spanLng;
    };
    const Region regions[] = {{51.8, -10.0, 3.3, 4.0}, {60.5, 22.0, 4.0, 8.0}, {25.5, -82.0, 4.0, 2.5},
                              {59.0, 5.0, 6.0, 6.0},   {37.0, -6.0, 5.0, 8.0}};
    std::mt19937 random(20240518);
    std::uniform_real_distribution<double> uni(0, 1);
    QList<Shot> shots;
    DateTime t = DateTime::local(2019, 3, 1, 7);
    while (shots.size() < count) {
        const Region &r = regions[random() % 5];
        double lat = r.lat + r.spanLat * uni(random), lng = r.lng + r.spanLng * uni(random);
        const int days = 1 + int(random() % 4);
        for (int d = 0; d < days && shots.size() < count; ++d) {
            DateTime at = t.addDays(d).addSeconds(int(random() % 3) * 3600);
            const int bursts = 1 + int(random() % 5);
            for (int b = 0; b < bursts && shots.size() < count; ++b) {
                at = at.addSeconds((2 + int(random() % 4)) * 3600 / 3);
                lat += (uni(random) - 0.5) * 0.02;
                lng += (uni(random) - 0.5) * 0.03;
                const int burst = 1 + int(random() % 4);
                for (int k = 0; k < burst && shots.size() < count; ++k) {
                    Shot s;
                    s.seed = int(shots.size());
                    s.path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(s.seed, 5, 10, QLatin1Char('0'));
                    s.size = size;
                    s.positioned = withoutPositionEvery <= 0 || s.seed % withoutPositionEvery != 7;
                    s.latitude = lat;
                    s.longitude = lng;
                    s.taken = at.addSeconds(k * 15);
                    shots.append(s);
                }
            }
        }
        t = t.addDays(days + 3 + int(random() % 20));
    }
    return shots;
}

struct JournalShape {
    int days = 1400;
    int catches = 10000;
    int pending = 0;
    int photos = 30;             // distinct photos the catches share
    bool photoPerDay = false;    // a day's catches share its photo (else each catch takes the next)
    bool weather = false;        // trips with a weather summary
    bool measurements = false;   // some catches weighed and measured
    bool spread = false;         // catches spread over Ireland (else all at one spot)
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
        c.latitude = shape.spread ? 51.6 + 3.4 * (random() % 10000) / 10000.0 : 53;
        c.longitude = shape.spread ? -10.2 + 4.0 * (random() % 10000) / 10000.0 : -8;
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

// ---- The journal-at-scale libraries ---------------------------------------------------------

// The folder of `count` travel photos of `size` (planTravels), made once and kept in `folder`.
inline QList<Shot> ensureTravelPhotos(const QString &folder, int count, QSize size)
{
    QDir().mkpath(folder);
    const QList<Shot> shots = planTravels(folder, count, size);
    QList<Shot> missing;
    for (const Shot &s : shots)
        if (!QFileInfo::exists(s.path))
            missing.append(s);
    QtConcurrent::blockingMap(missing, writeShot);
    return shots;
}

// A library of 10,000 weighed and measured catches spread over Ireland on 1,400 days with weather
// (the photos they name are outside the library), and 5,000 venues; made once into `root`.
inline void ensureLargeLibrary(const QString &root)
{
    if (QFileInfo::exists(root + QStringLiteral("/Lunkerlog/venue.db")))
        return;
    QDir().mkpath(root);
    writeJournal(root, root + QStringLiteral("/elsewhere"),
                 {.days = 1400, .catches = 10000, .photos = 30, .weather = true, .measurements = true, .spread = true});
    writeVenues(root, 5000);
}

// A copy of the library folder `from` at `to` (removed first).
inline bool copyLibrary(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

} // namespace benchlib
