// Card-sized photos (a 260-point card on a 2x screen: 520 pixels wide) from N generated
// 12-megapixel JPEGs (4000x3000, EXIF orientation on every third): decoded straight from the photo
// at read-time scale, through an empty thumbnail cache (which makes and stores the thumbnails), and
// through the warm cache. Per photo, single thread. `bench_thumbnails [N]`, N = 24 by default.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentMap>

#include "media/photo_decoder.h"
#include "media/thumbnail_cache.h"
#include "utils/dates.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Both the width asked for and the limit in measure(), where a wider image counts as a failure.
constexpr int kCardPixels = 520;

// Colours, patches and orientation all follow from the seed, so the same N gives the same pictures
// on each run.
void writePhoto(const QString &path, int seed)
{
    // A new QImage has undefined pixels; the gradient fill below covers the whole area before
    // anything else is drawn.
    QImage image(4000, 3000, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 140, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 91) % 360, 200, 90));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    // Some detail, so the JPEG is not unrealistically small.
    for (int i = 0; i < 400; ++i) {
        const int x = (i * 7919 + seed * 104729) % 3900;
        const int y = (i * 6271 + seed * 15485863) % 2900;
        painter.fillRect(x, y, 60 + i % 90, 40 + i % 70, QColor::fromHsv((i * 13 + seed) % 360, 180, 160));
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    image.save(path, "JPEG", 90);
    // Seeds 0, 3, 6 and so on get orientation 6, which asks for a quarter turn: stored as
    // 4000x3000, shown as 3000x4000. The metadata is read first so that writing it back keeps what
    // the file already holds.
    if (seed % 3 == 0) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
        file->readMetadata();
        file->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        file->writeMetadata();
#pragma GCC diagnostic pop
    }
}

struct Pass {
    qint64 totalUs = 0;
    qint64 worstUs = 0;
    int failures = 0;
};

// Only the load is timed; the check of its result comes after the clock is read. A failed load
// still adds its time to the total.
template <typename Load>
Pass measure(const QStringList &photos, Load load)
{
    Pass pass;
    for (const QString &photo : photos) {
        QElapsedTimer t;
        t.start();
        const QImage image = load(photo);
        const qint64 us = t.nsecsElapsed() / 1000;
        pass.totalUs += us;
        pass.worstUs = std::max(pass.worstUs, us);
        // Only the width is checked, because a turned photo 520 wide is about 693 high.
        if (image.isNull() || image.width() > kCardPixels)
            ++pass.failures;
    }
    return pass;
}

// Pass does not hold the number of photos, so `n` must be the count that was measured, as with the
// shorter first pass below.
void print(QTextStream &out, const char *label, const Pass &pass, int n)
{
    out << label << ": " << QString::number(pass.totalUs / 1000.0 / n, 'f', 1) << " ms/photo (worst "
        << QString::number(pass.worstUs / 1000.0, 'f', 1) << " ms)"
        << (pass.failures ? QStringLiteral(", %1 failed").arg(pass.failures) : QString()) << "\n"
        << Qt::flush;
}

} // namespace

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    QGuiApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, as are negative values. The
    // averages below can therefore divide by `n`.
    const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 24;
    QTextStream out(stdout);
    QTemporaryDir dir;
    QStringList photos;
    for (int i = 0; i < n; ++i)
        photos << dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));

    QElapsedTimer timer;
    timer.start();
    QList<int> seeds;
    for (int i = 0; i < n; ++i)
        seeds << i;
    QtConcurrent::blockingMap(seeds, [&photos](int i) { writePhoto(photos[i], i); });
    qint64 bytes = 0;
    for (const QString &p : photos)
        bytes += QFileInfo(p).size();
    out << "generated " << n << " photos of 4000x3000 (" << bytes / n / 1024 << " KiB each) in " << timer.elapsed()
        << " ms\n";

    // The directory is new, so the cache starts empty. The passes share this one cache, and their
    // order decides what each measures.
    const ThumbnailCache cache(dir.filePath(QStringLiteral("cache/thumbnails")));
    // An empty QSize sets no target size, so the scaling to card width happens after decoding and
    // is part of the time.
    const Pass full = measure(photos.mid(0, std::min(n, 4)), [](const QString &p) {
        return media::readPhoto(p, QSize()).scaledToWidth(kCardPixels, Qt::SmoothTransformation);
    });
    print(out, "full decode, then scaled to 520 px (first 4)", full, std::min(n, 4));
    print(out, "decode scaled at read time to 520 px, no cache",
          measure(photos, [](const QString &p) { return media::readPhoto(p, QSize(kCardPixels, 0)); }), n);
    print(out, "cold thumbnail cache (decode + write x-large PNG)",
          measure(photos, [&cache](const QString &p) { return cache.imageFor(p, {kCardPixels, 0}); }), n);
    // The same call as in the cold pass; it differs only in finding what that pass stored, so it
    // must come after it.
    print(out, "warm thumbnail cache",
          measure(photos, [&cache](const QString &p) { return cache.imageFor(p, {kCardPixels, 0}); }), n);
    print(out, "256 px tile, first view (makes the large size)",
          measure(photos, [&cache](const QString &p) { return cache.imageFor(p, {256, 0}); }), n);
    return 0;
}
