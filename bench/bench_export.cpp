// Journal export of 10,000 generated catches in each format (target: well under 1 s each), and the
// backup of a generated library: 10,000 catches, 2,000 venues and 1,000 photos, first in full, then
// again with nothing changed, then with 20 photos changed.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include "backup/library_backup.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/trips_dao.h"
#include "export/journal_export.h"
#include "venues/data/venue_database.h"
#include "venues/data/venues_dao.h"
#include "utils/dates.h"

namespace {

// Builds an artificial journal in memory, times its selection and its export in each format, then
// writes the same journal to disk as a library with venues and photos and times three backups of
// it. The selected records are shared by all exports, so their times don't include the selection.
// The three backups go to one destination and build on each other: the second and third measure
// what they claim only because the one before has filled that folder. Everything is written below
// one temporary folder.
QString ms(qint64 ns)
{
    return QString::number(ns / 1e6, 'f', 1) + QStringLiteral(" ms");
}

void generateJournal(QList<Catch> &catches, QList<FishingTrip> &trips)
{
    // The fixed seed gives the same journal on every run, which keeps timings comparable. All
    // random fields draw from this one sequence, so adding or moving a draw changes every value
    // after it.
    QRandomGenerator random(11);
    const DateTime start = DateTime::local(2020, 1, 1, 6);
    const QStringList species{"Pike", "Perch", "Brown Trout", "Bream", "Roach", "Tench", "Carp"};
    for (int d = 0; d < 1500; ++d) {
        FishingTrip t;
        t.id = QStringLiteral("trip-%1").arg(d);
        t.date = normalizeDate(start.addDays(d));
        t.latitude = 53;
        t.longitude = -8;
        t.temperatureHighCelsius = 14.5;
        t.temperatureLowCelsius = 6;
        t.weatherCode = 3;
        t.conditions = QStringLiteral("Overcast");
        t.windSpeedKmh = 20;
        t.windDirectionDegrees = 225;
        t.pressureHpa = 1013;
        t.humidityPercent = 80;
        t.precipitationMm = 1.2;
        t.venueName = QStringLiteral("Lough %1").arg(d % 40);
        trips << t;
    }
    for (int i = 0; i < 10000; ++i) {
        Catch c;
        c.id = QStringLiteral("catch-%1").arg(i);
        // The comma and quotes here and the line break in the description need quoting in CSV, and
        // the & and < need escaping in the XML formats, so the exports are timed with their
        // escaping at work.
        c.title = QStringLiteral("Catch %1, \"the big one\"").arg(i);
        c.species = species.at(random.bounded(int(species.size())));
        c.description = QStringLiteral("Caught at dawn on a spinner,\nclose to the reeds & the old <jetty>.");
        c.weightGrams = 200 + random.bounded(8000);
        c.lengthMm = 150 + random.bounded(900);
        c.method = QStringLiteral("Lure");
        c.bait = QStringLiteral("Spinner");
        c.latitude = 51.5 + random.bounded(1.0) * 3;
        c.longitude = -10 + random.bounded(1.0) * 4;
        c.imagePaths = {QStringLiteral("photos/2021/05/%1.jpg").arg(i)};
        // Picks one of the 1,500 days that have a trip, then a time from 06:00:00 to 19:59:59.
        // Since 14 hours after six is still the same day, a catch never slips past the last trip
        // day.
        c.date = start.addDays(random.bounded(1500)).addSeconds(random.bounded(14 * 3600));
        catches << c;
    }
}

void writePhoto(const QString &path, int seed, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator random(seed);
    // Random bytes rather than a real picture: enough for copying files, not for decoding them.
    // The same seed gives the same content. The fill works in whole 32-bit words, hence bytes / 4.
    random.fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the first date is made, because generateJournal() builds its dates in local
    // time.
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QList<Catch> catches;
    QList<FishingTrip> trips;
    generateJournal(catches, trips);

    QElapsedTimer timer;
    timer.start();
    const QList<ExportRecord> records = selectForExport(catches, trips, {});
    out << "selection of " << records.size() << " catches with their trips: " << ms(timer.nsecsElapsed()) << '\n';

    QTemporaryDir dir;
    for (ExportFormat format : {ExportFormat::csv, ExportFormat::gpx, ExportFormat::kml, ExportFormat::geojson}) {
        QList<qint64> runs;
        qint64 size = 0;
        for (int run = 0; run < 5; ++run) {
            // The five runs of a format write to the same path, so the later ones replace an
            // existing file. The size reported is that of the last run.
            const QString path = dir.filePath(QStringLiteral("journal") + exportFileSuffix(format));
            QElapsedTimer t;
            t.start();
            exportJournalToFile(path, format, records);
            runs << t.nsecsElapsed();
            size = QFileInfo(path).size();
        }
        std::sort(runs.begin(), runs.end());
        out << "export " << exportFormatName(format).leftJustified(7) << ' ' << records.size() << " catches to a file: median "
            << ms(runs.at(runs.size() / 2)) << ", best " << ms(runs.first()) << " (" << size / 1024 << " KiB)\n";
    }
    out.flush();

    // A generated library.
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString library = root + QStringLiteral("/Lunkerlog");
    QDir().mkpath(library);
    {
        // The block lets go of both database handles before the file sizes are read and the
        // backups start.
        auto journal = JournalDatabase::forPath(library + QStringLiteral("/journal.db"));
        journal->catchesDao().upsertMany(catches);
        journal->tripsDao().upsertMany(trips);
        auto venues = VenueDatabase::forPath(library + QStringLiteral("/venue.db"));
        QList<Venue> list;
        for (int i = 0; i < 2000; ++i) {
            // Spreads the venues over a grid of 100 latitudes and 20 longitudes, so no two share a
            // position: venue 1999 lies at 52 + 99 * 0.02 = 53.98 and -9 + 19 * 0.05 = -8.05. The
            // boundary below is a small triangle around that point.
            Venue v = Venue::create(QStringLiteral("Venue %1").arg(i), VenueType::lake, QStringLiteral("Galway"),
                                    QStringLiteral("IE"), 52 + (i % 100) * 0.02, -9 + (i / 100) * 0.05,
                                    QStringLiteral("A lake of the west."), {QStringLiteral("Pike")},
                                    VenueVisibility::personal, false, {});
            v.boundaryPoints = BoundaryPoints{{v.latitude - 0.01, v.longitude - 0.01},
                                              {v.latitude + 0.01, v.longitude},
                                              {v.latitude, v.longitude + 0.01}};
            list << v;
        }
        VenuesDao(*venues).upsertMany(list);
    }
    constexpr int kPhotos = 1000;
    constexpr qint64 kPhotoBytes = 96 * 1024;
    // Photo 13 becomes photos/2021/02/13.jpg: year 2020 + 13 % 4, month 1 + 13 % 12 padded to two
    // digits. As 4 divides 12, the files fall into 12 folders.
    for (int i = 0; i < kPhotos; ++i)
        writePhoto(library + QStringLiteral("/photos/%1/%2/%3.jpg").arg(2020 + i % 4).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(i),
                   i, kPhotoBytes);
    const qint64 journalBytes = QFileInfo(library + QStringLiteral("/journal.db")).size();
    const qint64 venueBytes = QFileInfo(library + QStringLiteral("/venue.db")).size();
    out << "library: journal.db " << journalBytes / 1024 << " KiB, venue.db " << venueBytes / 1024 << " KiB, " << kPhotos
        << " photos of " << kPhotoBytes / 1024 << " KiB\n";

    // Lies beside the library root, not inside it, so a backup never finds its own output among
    // the files to copy.
    const QString dest = dir.filePath(QStringLiteral("backup"));
    auto backup = [&](const char *label) {
        QElapsedTimer t;
        t.start();
        const LibraryBackupReport r = backupLibrary(root, dest);
        // The venue part of the report is optional; without it the line shows 0 pages.
        out << "backup, " << label << ": " << ms(t.nsecsElapsed()) << " (journal " << r.journal.pages << " pages in "
            << r.journal.steps << " steps, venues " << (r.venues ? r.venues->pages : 0) << " pages, photos "
            << r.photosCopied << " copied, " << r.photosUnchanged << " unchanged)\n";
        out.flush();
    };
    backup("first, into an empty folder");
    backup("again, nothing changed");
    // Overwrites the first 20 photos under the same names, so the path expression has to match the
    // one above. The other seed changes the content and the extra byte changes the size, so the
    // difference shows in the length as well as in the data.
    for (int i = 0; i < 20; ++i)
        writePhoto(library + QStringLiteral("/photos/%1/%2/%3.jpg").arg(2020 + i % 4).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(i),
                   i + 100000, kPhotoBytes + 1);
    backup("again, 20 photos changed");
    return 0;
}
