// An import costs what it imports, however large the journal: `lunkerlog-cli import` of 5,000
// generated 640 x 480 camera photos (bursts over seven years in five countries, one in twenty
// without a position) into an empty library, and into a library of 10,000 catches and 5,000
// venues, each a whole process against the local stand-in service (weather included); compared
// with `exiftool -fast` reading the same tags of the same folder in the same run.
//
//   bench_import_scale [--work DIR] [--photos N]
//
// `--work` keeps the photos and the large library between runs. Targets: large / empty <= 1.2
// per photo; each import <= 0.5 x exiftool.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "large_library.h"
#include "utils/dates.h"

namespace {

// Measures child processes by wall clock and prints how their times compare. The photo folder and
// the large library are prepared first, then the service is started and its address read, and
// after that exiftool and the two imports run one after another through the same timing helper. A
// result keeps ms at -1 unless the program ended normally with exit code 0, and later steps test
// that value to skip a comparison or to fail. The service has to outlive both imports, because
// both are given its address.
struct Timed {
    qint64 ms = -1;
    QString out;
};

Timed runTimed(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer wall;
    // The clock starts before the process does, so start-up cost is part of the result. The wait
    // has no time limit, and QProcess keeps collecting both channels meanwhile, so a talkative
    // child does not block on a full pipe.
    wall.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_import_scale: %s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return {};
    }
    return {wall.elapsed(), QString::fromUtf8(p.readAllStandardOutput())};
}

QString lastLine(const QString &text)
{
    // Without trimming, output that ends in a line break would give an empty last section.
    return text.trimmed().section(QLatin1Char('\n'), -1);
}

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) { return benchlib::optionValue(args, name, fallback); };
    QTemporaryDir temporary;
    const QDir work(option(QStringLiteral("--work"), temporary.path()));
    const int count = option(QStringLiteral("--photos"), QStringLiteral("5000")).toInt();
    const QString bin = QDir(app.applicationDirPath()).filePath(QStringLiteral(".."));
    const QString cli = QDir(bin).filePath(QStringLiteral("lunkerlog-cli"));
    const QString devservice = QDir(bin).filePath(QStringLiteral("lunkerlog-devservice"));

    QElapsedTimer making;
    making.start();
    // The count is part of the folder name, so runs with different --photos values in one --work
    // directory do not share photos.
    const QString folder = work.filePath(QStringLiteral("photos-%1").arg(count));
    benchlib::ensureTravelPhotos(folder, count, QSize(640, 480));
    const QString largeTemplate = work.filePath(QStringLiteral("large-template"));
    benchlib::ensureLargeLibrary(largeTemplate);
    std::printf("bench_import_scale: %d photos of 640 x 480, a library of 10,000 catches and 5,000 venues (made in "
                "%lld ms); %d cores, load %s\n",
                count, static_cast<long long>(making.elapsed()), QThread::idealThreadCount(),
                qPrintable(lastLine(runTimed(QStringLiteral("cat"), {QStringLiteral("/proc/loadavg")}).out)));
    std::fflush(stdout);

    // The stand-in service answers the weather of every new trip.
    QProcess service;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(devservice, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                               work.filePath(QStringLiteral("devservice"))});
    QString serviceUrl;
    for (int i = 0; i < 100 && serviceUrl.isEmpty(); ++i) {
        service.waitForReadyRead(100);
        const QString line = QString::fromUtf8(service.readAllStandardOutput());
        const qsizetype at = line.indexOf(QStringLiteral("http://"));
        if (at >= 0)
            serviceUrl = line.mid(at).section(QLatin1Char(' '), 0, 0).trimmed();
    }
    if (serviceUrl.isEmpty()) {
        std::fprintf(stderr, "bench_import_scale: the stand-in service did not start\n");
        return 1;
    }

    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    // Without exiftool the result keeps ms at -1, and the lines and ratios that need it are left
    // out.
    const Timed tool = exiftool.isEmpty() ? Timed{}
                                          : runTimed(exiftool, {"-fast", "-q", "-n", "-GPSLatitude", "-GPSLongitude",
                                                                "-DateTimeOriginal", "-csv", folder});
    if (tool.ms >= 0)
        std::printf("  exiftool -fast, the same tags: %lld ms (%.3f ms/photo)\n", static_cast<long long>(tool.ms),
                    double(tool.ms) / count);

    // Returns the elapsed milliseconds, or -1 on failure. The cast gives both return statements
    // the same type, which the lambda's deduced return type requires. For example, 2000 ms for
    // 5000 photos prints 0.400 ms/photo, and 0.25 x exiftool if that took 8000 ms.
    auto importInto = [&](const QString &label, const QString &root) {
        const Timed run = runTimed(cli, {QStringLiteral("import"), root, folder, QStringLiteral("--service"), serviceUrl});
        if (run.ms < 0)
            return qint64(-1);
        std::printf("  import into %s: %lld ms (%.3f ms/photo)%s; %s\n", qPrintable(label),
                    static_cast<long long>(run.ms), double(run.ms) / count,
                    tool.ms > 0 ? qPrintable(QStringLiteral(", %1 x exiftool").arg(double(run.ms) / tool.ms, 0, 'f', 2))
                                : "",
                    qPrintable(lastLine(run.out)));
        std::fflush(stdout);
        return run.ms;
    };
    const QString empty = work.filePath(QStringLiteral("empty"));
    // With --work, the library filled by an earlier run would still be here, and the import would
    // no longer start from nothing.
    QDir(empty).removeRecursively();
    QDir().mkpath(empty);
    const qint64 intoEmpty = importInto(QStringLiteral("an empty library"), empty);
    const QString large = work.filePath(QStringLiteral("large"));
    // The import writes into the library it is given, so it gets a copy and the template stays at
    // its original size for later runs.
    if (!benchlib::copyLibrary(largeTemplate, large))
        return 1;
    const qint64 intoLarge = importInto(QStringLiteral("10,000 catches and 5,000 venues"), large);
    service.terminate();
    service.waitForFinished(5000);
    // Checked only after the service has been stopped. Zero is refused along with -1 because
    // intoEmpty is the divisor below.
    if (intoEmpty <= 0 || intoLarge <= 0)
        return 1;
    // Both imports read the same folder, so the ratio of total times equals the ratio per photo.
    std::printf("ImportScale: large / empty = %.2f per photo (target <= 1.2)", double(intoLarge) / intoEmpty);
    if (tool.ms > 0)
        std::printf("; empty %.2f, large %.2f x exiftool -fast (target <= 0.5)", double(intoEmpty) / tool.ms,
                    double(intoLarge) / tool.ms);
    std::printf("\n");
    return 0;
}
