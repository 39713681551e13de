// Times the first configuration of a library that holds a legacy journal of 10,000 JSON files
// (catches, trips, points of interest and pending photos, a few of them corrupt): the import reads
// every file, stores the records in one transaction and moves the folder to its backup name.
// Target: under 3 s.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/dates.h"

namespace {
// Builds a synthetic legacy journal in a temporary directory, then times one call that configures
// the database service on it. Each record's kind and values follow from its index alone, so runs
// with the same total produce the same files. Generation has its own timer and is finished before
// the measured one starts. The service's import report then decides whether the time is printed at
// all and supplies the counts beside it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write counts as a failure too, and qFatal ends the program, so a partly generated
    // journal is not measured.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString two(int v)
{
    // Pads to two digits, so 7 becomes "07", as the ISO dates below need.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    QTemporaryDir dir;
    // The journal sits below the directory later passed to configure. The folders are made up
    // front because QFile does not create missing parents.
    const QString data = dir.path() + "/Lunkerlog/data";
    for (const char *sub : {"catches", "trips", "pois", "pending"})
        QDir().mkpath(data + "/" + sub);

    QElapsedTimer generate;
    generate.start();
    int corrupt = 0;
    for (int i = 0; i < total; ++i) {
        // Index 15 gives 2011-04-16T15:15:10.250. Days stop at 28, so the date is valid in every
        // month, and years run from 2010 to 2023.
        const QString date = QStringLiteral("20%1-%2-%3T%4:%5:10.250").arg(two(10 + i % 14), two(1 + i % 12), two(1 + i % 28),
                                                                          two(i % 24), two(i % 60));
        const QString id = QStringLiteral("rec-%1").arg(i);
        QString sub;
        QString json;
        // Hits indexes 499, 999 and so on, 20 of the default 10,000. They all end in 9, so they
        // take the place of pending photos: 980 of those remain beside 5,000 catches, 2,000 trips
        // and 2,000 points of interest. The JSON is cut off inside an object, so it cannot parse.
        if (i % 500 == 499) {
            sub = "catches";
            json = "{\"title\": truncated";
            ++corrupt;
        } else {
            switch (i % 10) {
            case 0: case 1: case 2: case 3: case 4:
                sub = "catches";
                // Chained arg calls fill the lowest remaining placeholder each time, so their
                // order matters, and one call fills every %5. Index 1234 gives weight 2234, length
                // 634 and latitude 53.1234.
                json = QStringLiteral(R"({"id":"%1","title":"Pike %2","species":"Pike","description":"Caught at dawn near the reeds",)"
                                      R"("weightGrams":%3,"lengthMm":%4,"method":"Spinning","bait":"Spoon","rig":null,)"
                                      R"("latitude":53.%5,"longitude":-7.%5,"imagePaths":["photos/2024/05/IMG_%5.jpg","photos/2024/05/IMG_%5b.jpg"],)"
                                      R"("imagePath":"photos/2024/05/IMG_%5.jpg","date":"%6"})")
                           .arg(id).arg(i).arg(1000 + i % 9000).arg(300 + i % 900).arg(i).arg(date);
                break;
            case 5: case 6:
                sub = "trips";
                json = QStringLiteral(R"({"id":"%1","date":"%2","latitude":53.1,"longitude":-7.2,"temperatureHighCelsius":18.5,)"
                                      R"("temperatureLowCelsius":9,"weatherCode":%3,"conditions":"Partly cloudy","windSpeedKmh":12.5,)"
                                      R"("windDirectionDegrees":220,"pressureHpa":1013.2,"humidityPercent":81,"precipitationMm":0.4,"venueName":"Lough Ree"})")
                           .arg(id, date).arg(i % 4);
                break;
            case 7: case 8:
                sub = "pois";
                // Only indexes ending in 7 or 8 get here, so i % 50 yields ten venue names, each
                // shared by 200 points in the default run.
                json = QStringLiteral(R"({"id":"%1","venueName":"Venue %2","type":"parking","label":"Car park","tags":["parking","Jetty"],)"
                                      R"("latitude":53.2,"longitude":-7.3,"createdAt":"%3"})")
                           .arg(id).arg(i % 50).arg(date);
                break;
            default:
                sub = "pending";
                json = QStringLiteral(R"({"id":"%1","imagePath":"photos/pending/IMG_%2.jpg","date":"%3"})").arg(id).arg(i).arg(date);
            }
        }
        // The index is the file name, so no record overwrites another.
        writeFile(QStringLiteral("%1/%2/%3.json").arg(data, sub).arg(i), json.toUtf8());
    }
    out << "generated " << total << " legacy files (" << corrupt << " corrupt) in " << generate.elapsed() << " ms\n";

    DatabaseService service;
    QElapsedTimer timer;
    timer.start();
    // configure is asynchronous; blocking until it completes makes the timer cover all of it.
    blockingWait(service.configure(dir.path()));
    const qint64 ms = timer.elapsed();
    const LegacyImportReport &r = service.lastImport();
    // Any other outcome exits with 1 before a time is printed, while a missed target is only
    // reported and still exits with 0.
    if (r.outcome != LegacyImportReport::Outcome::Imported) {
        out << "import did not complete: " << r.error << "\n";
        return 1;
    }
    out << "configure + legacy import of " << total << " files: " << ms << " ms (target < 3000 ms; "
        << (ms < 3000 ? "met" : "MISSED") << ")\n";
    // The quarantined count can be compared with the corrupt count printed after generation, and
    // the import step's own time with the whole configure time above.
    out << "  " << r.catches << " catches, " << r.trips << " trips, " << r.pois << " pois, " << r.pending << " pending, "
        << r.quarantined << " quarantined; import step " << r.elapsedMs << " ms\n";
    return 0;
}
