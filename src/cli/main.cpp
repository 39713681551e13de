// lunkerlog-cli: headless companion for scripts and for checking a library from outside.
//
//   lunkerlog-cli init ROOT   lay out ROOT/Lunkerlog (creating ROOT when missing), run the one-time
//                             legacy journal import and print its summary
//   lunkerlog-cli dump ROOT   print every journal record of ROOT/Lunkerlog/journal.db, one JSON
//                             object per line: {"kind":"catch"|"trip"|"poi"|"pendingPhoto","record":{...}}
//
// Exit status: 0 on success, 1 when the command failed (one line on stderr), 2 on a usage error.
// To add a command, add an entry to commands().
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <functional>

#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/log.h"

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

const QList<Command> &commands()
{
    static const QList<Command> list{
        {"init", "ROOT", "lay out ROOT/Lunkerlog and run the legacy journal import", runInit},
        {"dump", "ROOT", "print every journal record as one JSON line", runDump},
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
    const int expectedArguments = command ? int(command->arguments.split(' ', Qt::SkipEmptyParts).size()) : -1;
    if (!command || args.size() - 1 != expectedArguments) {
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
