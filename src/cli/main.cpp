// lunkerlog-cli: headless companion for scripts and for checking a library from outside. It builds
// the same object graph as the application (AppServices) with in-memory preferences and no
// platform choosers, and prints what the graph's operations report.
//
//   lunkerlog-cli init ROOT   open the library at ROOT as the application does (ROOT/Lunkerlog, its
//                             journal and venue databases, both legacy imports; ROOT is created when
//                             missing) and print the journal import's summary
//   lunkerlog-cli dump ROOT   print every journal record of ROOT/Lunkerlog/journal.db, one JSON
//                             object per line: {"kind":"catch"|"trip"|"poi"|"pendingPhoto","record":{...}}
//   lunkerlog-cli import ROOT FOLDER [--recursive] [--service URL]
//                             sync the photos of FOLDER into the library at ROOT as the application's
//                             folder import does (catches, pending photos, trips and their weather);
//                             with --recursive, of FOLDER's sub-folders too (never hidden folders,
//                             links to folders or a library's Lunkerlog folder);
//                             a progress bar on a terminal, then a summary line
//   lunkerlog-cli venues ROOT  list the library's venues: id, name, type, country, catches matched
//   lunkerlog-cli venues-sync ROOT COUNTRY [--service URL]
//                             download the popular venues of COUNTRY into the library's venue store
//   lunkerlog-cli match-venues ROOT [--dry-run]
//                             give every trip without venue the venue its catches point at without
//                             doubt (as the app does after an import or a venue download); prints
//                             each change and a summary; --dry-run changes nothing
//   lunkerlog-cli export ROOT --format csv|gpx|kml|geojson [--out FILE] [SELECTION]
//                             write the journal's catches (with their trip's venue and weather) as
//                             CSV, GPX, KML or GeoJSON, to FILE or standard output
//   lunkerlog-cli export ROOT --photos DIR --strip-location [SELECTION]
//                             write copies of the selected catches' photos without any location tag
//                             SELECTION: [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--species NAME] [--venue NAME]
//   lunkerlog-cli backup ROOT DEST
//                             copy the library at ROOT into DEST (databases through SQLite's online
//                             backup, safe while the app runs; photos incrementally)
//   lunkerlog-cli sun-moon LAT LNG YYYY-MM-DD [--tz ZONE]
//                             print the Sun and Moon values and solunar periods of that local day
//                             at that place (no library), in ZONE or local time
//
// --service replaces the service base URL (https, or http on a loopback host only).
// Exit status: 0 on success, 1 when the command failed (one line on stderr), 2 on a usage error.
// To add a command, add an entry to commands(); a command's own options are listed in its entry.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <QNetworkAccessManager>

#include <functional>

#include <unistd.h>

#include "app/app_services.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "lunkerlog/build_settings.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "utils/terminal_text.h"
#include "backup_commands.h"
#include "export_commands.h"
#include "import_abort_point.h"
#include "sun_moon_command.h"
#include "venue_commands.h"
#include "utils/dates.h"

namespace {

struct CommandFailure {
    QString message;
};

struct Invocation {
    QStringList args;   // the command's positional arguments
    QString serviceUrl; // --service, or the build's service base URL
    const QCommandLineParser *parser = nullptr; // for the command's own options
    bool recursive = false; // --recursive (import only)
};

struct Command {
    QString name;
    QStringList arguments; // positional, in order
    bool takesService = false;
    QString help;
    std::function<void(const Invocation &call, QTextStream &out)> run;
    QList<QCommandLineOption> options = {};  // the command's own options
    QString synopsis = {};                   // replaces the generated synopsis when not empty
    // A usage problem of the options given (exit status 2), or empty.
    std::function<QString(const QCommandLineParser &)> checkOptions = {};
};

// The platform of a command line: no choosers, no browser, no documents folder.
class HeadlessPlatform : public PlatformServices {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return std::nullopt; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList) override { co_return QStringList(); }
    bool openUrl(const QUrl &) override { return false; }
    QCoro::Task<std::optional<QString>> documentsFolder() override { co_return std::nullopt; }
    QString appVersion() const override { return QCoreApplication::applicationVersion(); }
};

// The application's object graph for one command, with the library at `root` open as the
// application opens it (journal, photo library, venue store, in that order).
class Graph {
public:
    explicit Graph(const QString &serviceUrl)
    {
        AppServicesOptions options;
        options.serviceBaseUrl = serviceUrl;
        options.preferences = &m_preferences;
        options.secureStore = &m_secure;
        options.platform = &m_platform;
        try {
            m_services = std::make_unique<AppServices>(options);
        } catch (const InsecureServiceUrl &e) {
            throw CommandFailure{QString::fromUtf8(e.what())};
        }
        blockingWait(m_services->settings().loaded());
    }
    AppServices &services() { return *m_services; }
    void openLibrary(const QString &root)
    {
        blockingWait(m_services->settings().setLibraryRootPath(root));
        if (m_services->settings().state().libraryRootPath != root)
            throw CommandFailure{QStringLiteral("could not open the library at ") + root};
    }
    // The journal's holders with the library's records.
    void loadJournal()
    {
        blockingWait(m_services->trips().loadTrips());
        blockingWait(m_services->catches().loadCatches());
        blockingWait(m_services->pendingPhotos().loadPendingPhotos());
    }

private:
    InMemoryPreferenceStore m_preferences;
    InMemorySecureStore m_secure;
    HeadlessPlatform m_platform;
    std::unique_ptr<AppServices> m_services;
};

// The warnings of the services (a photo skipped, a day without trip) are kept while a command runs
// and go to stderr when it succeeds. A failed command prints only its reason, one line; errors of
// the services are that reason, told by the failure itself.
class StderrLogSink : public LogSink {
public:
    void write(const LogRecord &record) override
    {
        if (record.level != LogLevel::Warning)
            return;
        QString line = logLevelName(record.level) + QLatin1Char(' ') + record.tag + QStringLiteral(": ") + record.message;
        if (record.error)
            line += QStringLiteral(" (") + *record.error + QLatin1Char(')');
        m_lines.append(terminalText(line));
    }
    void printWarnings()
    {
        QTextStream err(stderr);
        for (const QString &line : std::as_const(m_lines))
            err << line << '\n';
        m_lines.clear();
    }

private:
    QStringList m_lines;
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

void runInit(const Invocation &call, QTextStream &out)
{
    const QString root = checkedRoot(call.args.at(0), true);
    Graph graph(call.serviceUrl);
    graph.openLibrary(root);
    DatabaseService &service = graph.services().database();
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

struct ExistingJournal {
    QString root;
    QString path;
};

// The library ROOT given as the command's first argument and its journal file; fails when the
// library has none (these commands read a journal, they never create one).
ExistingJournal existingJournal(const Invocation &call)
{
    const QString root = checkedRoot(call.args.at(0), false);
    const QString path = DatabaseService::libraryPathFor(root) + QStringLiteral("/journal.db");
    if (!QFileInfo(path).isFile())
        throw CommandFailure{QStringLiteral("no journal database at ") + path};
    return {root, path};
}

void runDump(const Invocation &call, QTextStream &out)
{
    const QString path = existingJournal(call).path;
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

// Lets the trip venue filler finish what the command's writes gave it to do.
void waitForTripVenues(AppServices &services)
{
    TripVenueFiller &filler = services.tripVenues();
    QEventLoop loop;
    QObject::connect(&filler, &TripVenueFiller::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, [&] {
        if (!filler.isBusy())
            loop.quit();
    });
    loop.exec();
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
    QString name = terminalText(state.currentFile);
    if (name.size() > 30)
        name = name.left(27) + QStringLiteral("...");
    err << "\r[" << bar << "] " << QStringLiteral("%1/%2 ").arg(state.processed, 5).arg(state.total) << name.leftJustified(30)
        << Qt::flush;
}

void runImport(const Invocation &call, QTextStream &out)
{
    const QString root = checkedRoot(call.args.at(0), true);
    const QString folder = absoluteRoot(call.args.at(1));
    if (!QFileInfo(folder).isDir())
        throw CommandFailure{QStringLiteral("folder does not exist: ") + folder};
    Graph graph(call.serviceUrl);
    graph.openLibrary(root);
    graph.loadJournal();
    AppServices &services = graph.services();
    SyncNotifier &notifier = services.sync();
    const cli::ImportAbortPoint abortPoint; // interrupted-import tests only

    QTextStream err(stderr);
    const bool tty = isatty(fileno(stderr));
    if (tty) {
        QObject::connect(&notifier, &SyncNotifier::stateChanged, &notifier,
                         [&] { if (notifier.state().total > 0) drawProgress(err, notifier.state()); });
    }
    blockingWait(
        notifier.startSync(&services.catches(), folder, &services.pendingPhotos(), &services.trips(), call.recursive));
    // The run's trips get their venue on the event loop's turns after the run stored them.
    waitForTripVenues(services);
    if (tty && notifier.state().total > 0)
        err << '\n' << Qt::flush;
    // After an error too: what the run stored before it stays stored and is told (a run refused
    // before it listed the folder has nothing to tell).
    if (!notifier.state().error || notifier.lastReport().found > 0)
        out << syncReportSummary(notifier.lastReport()) << '\n';
    if (notifier.state().error) {
        out.flush();
        throw CommandFailure{notifier.stoppedMessage()};
    }
}

void runVenues(const Invocation &call, QTextStream &out)
{
    const QString root = checkedRoot(call.args.at(0), false);
    Graph graph(call.serviceUrl);
    graph.openLibrary(root);
    graph.loadJournal();
    blockingWait(graph.services().venueList().loadVenues());
    cli::listVenues(graph.services(), out);
}

void runVenuesSync(const Invocation &call, QTextStream &out)
{
    const QString root = checkedRoot(call.args.at(0), false);
    const QString country = call.args.at(1);
    if (country.size() != 2)
        throw CommandFailure{QStringLiteral("COUNTRY must be a two-letter country code: ") + country};
    Graph graph(call.serviceUrl);
    graph.openLibrary(root);
    cli::syncPopularVenues(graph.services(), country, out);
}

void runMatchVenues(const Invocation &call, QTextStream &out)
{
    const QString root = existingJournal(call).root;
    Graph graph(call.serviceUrl);
    graph.openLibrary(root);
    graph.loadJournal();
    blockingWait(graph.services().venueList().loadVenues());
    cli::matchVenues(graph.services(), call.parser->isSet(QStringLiteral("dry-run")), out);
}

void runExport(const Invocation &call, QTextStream &out)
{
    const QString root = existingJournal(call).root;
    Graph graph(call.serviceUrl);
    graph.openLibrary(root);
    graph.loadJournal();
    cli::exportJournal(graph.services(), *call.parser, out);
}

void runSunMoon(const Invocation &call, QTextStream &out) { cli::printSunMoon(call.args, *call.parser, out); }

void runBackup(const Invocation &call, QTextStream &out)
{
    const QString root = checkedRoot(call.args.at(0), false);
    cli::backupLibrary(root, absoluteRoot(call.args.at(1)), out);
}

const QList<Command> &commands()
{
    static const QList<Command> list{
        {"init", {"ROOT"}, false, "open the library at ROOT (creating it) and run the legacy imports", runInit},
        {"dump", {"ROOT"}, false, "print every journal record as one JSON line", runDump},
        {"import", {"ROOT", "FOLDER"}, true, "sync the photos of FOLDER into the library at ROOT", runImport},
        {"venues", {"ROOT"}, false, "list the library's venues: id, name, type, country, catches matched", runVenues},
        {"venues-sync", {"ROOT", "COUNTRY"}, true, "download the popular venues of COUNTRY", runVenuesSync},
        {"match-venues", {"ROOT"}, false, "give trips without venue the venue their catches point at", runMatchVenues,
         {QCommandLineOption(QStringLiteral("dry-run"), QStringLiteral("match-venues: print the changes, make none."))},
         QStringLiteral("match-venues ROOT [--dry-run]")},
        {"export", {"ROOT"}, false, "export the catches as CSV, GPX, KML or GeoJSON, or their photos without location",
         runExport, cli::exportOptions(), cli::exportSynopsis(), cli::exportUsageProblem},
        {"backup", {"ROOT", "DEST"}, false, "copy the library at ROOT into DEST (safe while the app runs)", runBackup},
        {"sun-moon", {"LAT", "LNG", "DATE"}, false, "print the day's sun and moon times and solunar periods", runSunMoon,
         cli::sunMoonOptions(), cli::sunMoonSynopsis()},
    };
    return list;
}

QString commandSynopsis(const Command &c)
{
    if (!c.synopsis.isEmpty())
        return c.synopsis;
    QString text = c.name + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '));
    if (c.name == QLatin1String("import"))
        text += QStringLiteral(" [--recursive]");
    if (c.takesService)
        text += QStringLiteral(" [--service URL]");
    return text;
}

QString description()
{
    QString text = QStringLiteral("Headless companion of Lunkerlog.\n\nCommands:\n");
    for (const Command &c : commands()) {
        const QString synopsis = commandSynopsis(c);
        if (synopsis.size() > 42 || synopsis.contains(QLatin1Char('\n')))
            text += QStringLiteral("  ") + synopsis + QStringLiteral("\n  ") + QString(43, QLatin1Char(' ')) + c.help + QLatin1Char('\n');
        else
            text += QStringLiteral("  ") + synopsis.leftJustified(42) + QLatin1Char(' ') + c.help + QLatin1Char('\n');
    }
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lunkerlog-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption serviceOption(QStringLiteral("service"),
                                           QStringLiteral("The service base URL (https, or http on a loopback host)."),
                                           QStringLiteral("URL"));
    parser.addOption(serviceOption);
    const QCommandLineOption recursiveOption(QStringLiteral("recursive"),
                                             QStringLiteral("import: read the folder's sub-folders too."));
    parser.addOption(recursiveOption);
    for (const Command &c : commands()) {
        for (const QCommandLineOption &option : c.options)
            parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init, dump, import, venues, venues-sync, match-venues, export, backup or sun-moon"),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));

    auto usageError = [&](const QString &why) {
        if (!why.isEmpty())
            err << "lunkerlog-cli: " << why << '\n';
        err << parser.helpText();
        return 2;
    };
    // A negative number ("-9.05", a longitude) is an argument, not an option: it is hidden from
    // the parser behind a marker and given back among the positional arguments.
    static const QRegularExpression negativeNumber(QStringLiteral("^-[0-9]+(\\.[0-9]*)?$"));
    static const QString marker = QStringLiteral("\x01");
    QStringList arguments = app.arguments();
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        if (negativeNumber.match(arguments.at(i)).hasMatch())
            arguments[i] = marker + arguments.at(i);
    }
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return 0;
    }
    QStringList positional = parser.positionalArguments();
    for (QString &argument : positional) {
        if (argument.startsWith(marker))
            argument.remove(0, marker.size());
    }
    const Command *command = nullptr;
    for (const Command &c : commands()) {
        if (!positional.isEmpty() && c.name == positional.first())
            command = &c;
    }
    if (!command)
        return usageError(positional.isEmpty() ? QString() : QStringLiteral("unknown command: ") + positional.first());
    const QStringList args = positional.mid(1);
    if (args.size() != command->arguments.size())
        return usageError(QStringLiteral("usage: lunkerlog-cli ") + commandSynopsis(*command));
    if (parser.isSet(serviceOption) && !command->takesService)
        return usageError(command->name + QStringLiteral(" takes no --service"));
    for (const Command &c : commands()) {
        for (const QCommandLineOption &option : c.options) {
            const QString name = option.names().first();
            bool own = false;
            for (const QCommandLineOption &mine : command->options)
                own = own || mine.names().first() == name;
            if (parser.isSet(name) && !own)
                return usageError(command->name + QStringLiteral(" takes no --") + name);
        }
    }
    if (command->checkOptions) {
        const QString problem = command->checkOptions(parser);
        if (!problem.isEmpty())
            return usageError(command->name + QStringLiteral(": ") + problem);
    }
    if (parser.isSet(recursiveOption) && command->name != QLatin1String("import"))
        return usageError(command->name + QStringLiteral(" takes no --recursive"));

    StderrLogSink sink;
    Log::addSink(&sink);
    int status = 0;
    try {
        const Invocation call{args, parser.isSet(serviceOption) ? parser.value(serviceOption) : defaultServiceBaseUrl(),
                              &parser, parser.isSet(recursiveOption)};
        command->run(call, out);
        out.flush();
        sink.printWarnings();
    } catch (const CommandFailure &f) {
        out.flush();
        err << "lunkerlog-cli " << command->name << ": " << terminalText(f.message.simplified()) << '\n';
        status = 1;
    } catch (const std::exception &e) {
        out.flush();
        err << "lunkerlog-cli " << command->name << ": " << terminalText(QString::fromUtf8(e.what()).simplified())
            << '\n';
        status = 1;
    }
    Log::removeSink(&sink);
    return status;
}
