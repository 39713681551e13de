// lunkerlog-cli: headless companion for scripts and for checking a library from outside.
//
//   lunkerlog-cli init ROOT   lay out ROOT/Lunkerlog (creating ROOT when missing), run the one-time
//                             legacy journal import and print its summary
//   lunkerlog-cli dump ROOT   print every journal record of ROOT/Lunkerlog/journal.db, one JSON
//                             object per line: {"kind":"catch"|"trip"|"poi"|"pendingPhoto","record":{...}}
//   lunkerlog-cli import ROOT FOLDER [--service URL]
//                             sync the photos of FOLDER into the library at ROOT as the application's
//                             folder import does (catches, pending photos, trips and their weather);
//                             a progress bar on a terminal, then a summary line. --service replaces
//                             the service base URL (https, or http on a loopback host only)
//   lunkerlog-cli venues ROOT  list the library's venues: id, name, type, country, catches matched
//   lunkerlog-cli venues-sync ROOT COUNTRY [--service URL]
//                             download the popular venues of COUNTRY into the library's venue store
//
// Exit status: 0 on success, 1 when the command failed (one line on stderr), 2 on a usage error.
// To add a command, add an entry to commands().
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <QNetworkAccessManager>

#include <functional>

#include <unistd.h>

#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "lunkerlog/build_settings.h"
#include "providers/journal_state.h"
#include "providers/sync_notifier.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "services/raw_sync_service.h"
#include "services/service_client.h"
#include "services/weather_service.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "import_abort_point.h"
#include "venue_commands.h"

namespace {

struct CommandFailure {
    QString message;
};

struct Command {
    QString name;
    QString arguments;
    QString help;
    std::function<void(const QStringList &args, QTextStream &out)> run;
};

// Warnings and errors of the services go to stderr while a command runs.
class StderrLogSink : public LogSink {
public:
    void write(const LogRecord &record) override
    {
        if (record.level == LogLevel::Info)
            return;
        QTextStream err(stderr);
        err << logLevelName(record.level) << ' ' << record.tag << ": " << record.message;
        if (record.error)
            err << " (" << *record.error << ')';
        err << '\n';
    }
};

QString absoluteRoot(const QString &root)
{
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

// An existing folder; `mayBeMissing` lets a command create it.
QString checkedRoot(const QString &given, bool mayBeMissing)
{
    const QString root = absoluteRoot(given);
    const QFileInfo info(root);
    if (!info.exists()) {
        if (mayBeMissing)
            return root;
        throw CommandFailure{QStringLiteral("root folder does not exist: ") + root};
    }
    if (!info.isDir())
        throw CommandFailure{QStringLiteral("root is not a folder: ") + root};
    return root;
}

void runInit(const QStringList &args, QTextStream &out)
{
    const QString root = checkedRoot(args.at(0), true);
    DatabaseService service;
    blockingWait(service.configure(root));
    out << "Library: " << service.libraryPath() << '\n';
    const LegacyImportReport &r = service.lastImport();
    switch (r.outcome) {
    case LegacyImportReport::Outcome::Imported:
        out << "Imported legacy journal in " << r.elapsedMs << "ms: " << r.catches << " catches, " << r.trips
            << " trips, " << r.pois << " pois, " << r.pending << " pending, " << r.quarantined << " quarantined\n";
        break;
    case LegacyImportReport::Outcome::AlreadyDone:
        out << "Legacy journal import: already done\n";
        break;
    case LegacyImportReport::Outcome::NothingToImport:
        out << "Legacy journal import: nothing to import\n";
        break;
    case LegacyImportReport::Outcome::Failed:
        out.flush();
        throw CommandFailure{QStringLiteral("legacy journal import failed, will retry: ") + r.error};
    case LegacyImportReport::Outcome::NotRun:
        break;
    }
}

void printRecord(QTextStream &out, const char *kind, const nlohmann::ordered_json &record)
{
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["kind"] = kind;
    line["record"] = record;
    out << QString::fromStdString(line.dump()) << '\n';
}

void runDump(const QStringList &args, QTextStream &out)
{
    const QString root = checkedRoot(args.at(0), false);
    const QString path = DatabaseService::libraryPathFor(root) + QStringLiteral("/journal.db");
    if (!QFileInfo(path).isFile())
        throw CommandFailure{QStringLiteral("no journal database at ") + path};
    // Read through the table accessors: dumping never runs the legacy import.
    auto db = JournalDatabase::forPath(path);
    for (const Catch &c : db->catchesDao().getAll())
        printRecord(out, "catch", c.toJson());
    for (const FishingTrip &t : db->tripsDao().getAll())
        printRecord(out, "trip", t.toJson());
    for (const Poi &p : db->poisDao().getAll())
        printRecord(out, "poi", p.toJson());
    for (const PendingPhoto &p : db->pendingPhotosDao().getAll())
        printRecord(out, "pendingPhoto", p.toJson());
}

// "[=====>    ]  120/2000 IMG_0001.jpg", redrawn in place.
void drawProgress(QTextStream &err, const SyncState &state)
{
    constexpr int kWidth = 30;
    const int filled = state.total > 0 ? int(qint64(state.processed) * kWidth / state.total) : 0;
    QString bar(kWidth, QLatin1Char(' '));
    for (int i = 0; i < filled; ++i)
        bar[i] = QLatin1Char('=');
    if (filled < kWidth)
        bar[filled] = QLatin1Char('>');
    QString name = state.currentFile;
    if (name.size() > 30)
        name = name.left(27) + QStringLiteral("...");
    err << "\r[" << bar << "] " << QStringLiteral("%1/%2 ").arg(state.processed, 5).arg(state.total) << name.leftJustified(30)
        << Qt::flush;
}

// "--service URL" after the positional arguments, or the built-in service.
QString serviceOption(const QStringList &args, int positional)
{
    QString serviceUrl = defaultServiceBaseUrl();
    if (args.size() > positional) {
        if (args.size() != positional + 2 || args.at(positional) != QLatin1String("--service"))
            throw CommandFailure{QStringLiteral("unexpected arguments: ") + args.mid(positional).join(QLatin1Char(' '))};
        serviceUrl = args.at(positional + 1);
    }
    QNetworkAccessManager network;
    try {
        const ServiceClient check(&network, serviceUrl);
    } catch (const InsecureServiceUrl &e) {
        throw CommandFailure{QString::fromUtf8(e.what())};
    }
    return serviceUrl;
}

void runImport(const QStringList &args, QTextStream &out)
{
    const QString root = checkedRoot(args.at(0), true);
    const QString folder = absoluteRoot(args.at(1));
    if (!QFileInfo(folder).isDir())
        throw CommandFailure{QStringLiteral("folder does not exist: ") + folder};
    const QString serviceUrl = serviceOption(args, 2);
    QNetworkAccessManager network;

    DatabaseService db;
    blockingWait(db.configure(root));
    PhotoLibraryService library;
    library.configure(root);
    const WeatherService weather(&network, serviceUrl);
    FishingTripNotifier trips(db, weatherSourceFor(&weather));
    CatchNotifier catches(db);
    PendingPhotoNotifier pending(db);
    blockingWait(trips.loadTrips());
    blockingWait(catches.loadCatches());
    blockingWait(pending.loadPendingPhotos());
    RawSyncService sync(db, library);
    SyncNotifier notifier(sync);
    const cli::ImportAbortPoint abortPoint; // interrupted-import tests only

    QTextStream err(stderr);
    const bool tty = isatty(fileno(stderr));
    if (tty) {
        QObject::connect(&notifier, &SyncNotifier::stateChanged, &notifier,
                         [&] { if (notifier.state().total > 0) drawProgress(err, notifier.state()); });
    }
    blockingWait(notifier.startSync(&catches, folder, &pending, &trips));
    if (tty && notifier.state().total > 0)
        err << '\n' << Qt::flush;
    // After an error too: what the run stored before it stays stored and is told.
    out << syncReportSummary(notifier.lastReport()) << '\n';
    if (notifier.state().error) {
        out.flush();
        throw CommandFailure{notifier.stoppedMessage()};
    }
}

void runVenues(const QStringList &args, QTextStream &out)
{
    cli::listVenues(checkedRoot(args.at(0), false), out);
}

void runVenuesSync(const QStringList &args, QTextStream &out)
{
    const QString root = checkedRoot(args.at(0), false);
    const QString country = args.at(1);
    if (country.size() != 2)
        throw CommandFailure{QStringLiteral("COUNTRY must be a two-letter country code: ") + country};
    cli::syncPopularVenues(root, country, serviceOption(args, 2), out);
}

const QList<Command> &commands()
{
    static const QList<Command> list{
        {"init", "ROOT", "lay out ROOT/Lunkerlog and run the legacy journal import", runInit},
        {"dump", "ROOT", "print every journal record as one JSON line", runDump},
        {"import", "ROOT FOLDER [--service URL]", "sync the photos of FOLDER into the library at ROOT", runImport},
        {"venues", "ROOT", "list the library's venues: id, name, type, country, catches matched", runVenues},
        {"venues-sync", "ROOT COUNTRY [--service URL]", "download the popular venues of COUNTRY", runVenuesSync},
    };
    return list;
}

void printUsage(QTextStream &err)
{
    err << "usage:\n";
    for (const Command &c : commands())
        err << "  lunkerlog-cli " << c.name << ' ' << c.arguments << "  " << c.help << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lunkerlog-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    const Command *command = nullptr;
    if (!args.isEmpty()) {
        for (const Command &c : commands()) {
            if (c.name == args.first())
                command = &c;
        }
    }
    // Words in brackets are optional arguments.
    int required = -1;
    int optional = 0;
    if (command) {
        required = 0;
        for (const QString &word : command->arguments.split(' ', Qt::SkipEmptyParts)) {
            if (word.contains('[') || word.contains(']'))
                ++optional;
            else
                ++required;
        }
    }
    const int given = int(args.size()) - 1;
    if (!command || given < required || given > required + optional) {
        printUsage(err);
        return 2;
    }

    StderrLogSink sink;
    Log::addSink(&sink);
    int status = 0;
    try {
        command->run(args.mid(1), out);
    } catch (const CommandFailure &f) {
        out.flush();
        err << "lunkerlog-cli " << command->name << ": " << f.message << '\n';
        status = 1;
    } catch (const std::exception &e) {
        out.flush();
        err << "lunkerlog-cli " << command->name << ": " << QString::fromUtf8(e.what()).simplified() << '\n';
        status = 1;
    }
    Log::removeSink(&sink);
    return status;
}
