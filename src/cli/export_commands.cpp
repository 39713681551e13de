/*
 * Defines the export command's options, checks them and runs the export over a journal that is
 * already loaded. exportUsageProblem() has to accept the parser before exportJournal() sees it,
 * because exportJournal() uses the format and the dates without checking them again. Both read the
 * filters through selection(), so the values checked are the values used. The selected records
 * then go one of three ways: photo copies in a folder, a journal file, or standard output.
 */
#include "export_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "app/app_services.h"
#include "export/journal_export.h"
#include "export/location_stripper.h"
#include "utils/terminal_text.h"
#include "utils/units.h"

namespace cli {
namespace {

const QString kFormat = QStringLiteral("format");
const QString kOut = QStringLiteral("out");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kSpecies = QStringLiteral("species");
const QString kVenue = QStringLiteral("venue");
const QString kPhotos = QStringLiteral("photos");
const QString kStripLocation = QStringLiteral("strip-location");

// Tells three cases apart: nullopt when the option is absent, an invalid QDate when its text is no
// date (2024-02-30, for example), and the date otherwise. Returning nullopt for bad text would
// silently drop the filter.
std::optional<QDate> day(const QCommandLineParser &parser, const QString &name)
{
    if (!parser.isSet(name))
        return std::nullopt;
    const QDate date = QDate::fromString(parser.value(name), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QDate(); // invalid: the usage check tells
    return date;
}

// Filters that were not given keep their defaults. An option given with an empty value still
// counts as set.
ExportSelection selection(const QCommandLineParser &parser)
{
    ExportSelection s;
    s.from = day(parser, kFrom);
    s.to = day(parser, kTo);
    if (parser.isSet(kSpecies))
        s.species = parser.value(kSpecies);
    if (parser.isSet(kVenue))
        s.venue = parser.value(kVenue);
    return s;
}

// Works on the text of the path, so the file or folder need not exist yet. Folding "." and ".."
// matters to the prefix comparison in exportPhotos().
QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void exportPhotos(const QString &libraryPath, const QList<ExportRecord> &records, const QString &folder,
                  QTextStream &out)
{
    const QString destination = absolute(folder);
    const QString library = absolute(libraryPath);
    // The added slash limits the match to whole folder names: with the library at /a/Lunkerlog,
    // /a/Lunkerlog/x is refused and /a/Lunkerlog-photos is accepted. The test comes before the
    // first copy is written.
    if (destination == library || destination.startsWith(library + QLatin1Char('/')))
        throw std::runtime_error(("the photo folder is inside the library: " + destination).toStdString());
    const PhotoCopyReport report = copyPhotosWithoutLocation(libraryPath, records, destination);
    // What happened to each photo is part of the report; standard error gets one line when some
    // could not be copied.
    for (const QString &missing : report.missing)
        out << "missing photo: " << terminalText(missing) << '\n';
    for (const QString &failed : report.failed)
        out << "not copied: " << terminalText(failed) << '\n';
    out << "Wrote " << report.written << (report.written == 1 ? " photo" : " photos") << " without location to "
        << destination << " (" << report.missing.size() << " missing, " << report.failed.size() << " failed)\n";
    // Missing photos are only reported; failed copies make the command fail, after the others were
    // written and listed.
    if (!report.failed.isEmpty()) {
        out.flush();
        throw std::runtime_error(QStringLiteral("%1 photo(s) could not be copied without location")
                                     .arg(report.failed.size())
                                     .toStdString());
    }
}

} // namespace

QList<QCommandLineOption> exportOptions()
{
    // Options with a value name take a value; strip-location has none and is a plain flag.
    return {
        {kFormat, QStringLiteral("export: csv, gpx, kml or geojson."), QStringLiteral("FORMAT")},
        {kOut, QStringLiteral("export: the file to write (standard output without it)."), QStringLiteral("FILE")},
        {kFrom, QStringLiteral("export: first day (local) of the catches exported."), QStringLiteral("YYYY-MM-DD")},
        {kTo, QStringLiteral("export: last day (local) of the catches exported."), QStringLiteral("YYYY-MM-DD")},
        {kSpecies, QStringLiteral("export: only catches of this species (any letter case)."), QStringLiteral("NAME")},
        {kVenue, QStringLiteral("export: only catches whose trip is at this venue (any letter case)."),
         QStringLiteral("NAME")},
        {kPhotos, QStringLiteral("export: write copies of the selected catches' photos into DIR."), QStringLiteral("DIR")},
        {kStripLocation, QStringLiteral("export: with --photos, remove every location tag from the copies.")},
    };
}

QString exportSynopsis()
{
    return QStringLiteral("export ROOT --format csv|gpx|kml|geojson [--out FILE] [SELECTION]\n"
                          "  export ROOT --photos DIR --strip-location [SELECTION]\n"
                          "    SELECTION: [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--species NAME] [--venue NAME]");
}

// Returns the first problem found. Later checks rely on the earlier ones, so their order matters.
QString exportUsageProblem(const QCommandLineParser &parser)
{
    const bool photos = parser.isSet(kPhotos);
    // Equal means both or neither were given. Past this point exactly one is set, so `!photos`
    // implies that --format is present.
    if (photos == parser.isSet(kFormat))
        return QStringLiteral("export needs either --format or --photos");
    if (photos && !parser.isSet(kStripLocation))
        return QStringLiteral("--photos writes copies without location only: add --strip-location");
    if (!photos && parser.isSet(kStripLocation))
        return QStringLiteral("--strip-location goes with --photos");
    if (photos && parser.isSet(kOut))
        return QStringLiteral("--out goes with --format");
    // This check is what lets exportJournal() dereference the parsed format.
    if (!photos && !exportFormatFromName(parser.value(kFormat)))
        return QStringLiteral("unknown format: ") + parser.value(kFormat) + QStringLiteral(" (csv, gpx, kml or geojson)");
    // Runs before the range check, which therefore compares valid dates only.
    for (const QString &name : {kFrom, kTo}) {
        const std::optional<QDate> d = day(parser, name);
        if (d && !d->isValid())
            return QStringLiteral("--") + name + QStringLiteral(" takes a date as YYYY-MM-DD: ") + parser.value(name);
    }
    const ExportSelection s = selection(parser);
    // The same day on both sides is accepted, and a range open at one end is not compared.
    if (s.from && s.to && *s.from > *s.to)
        return QStringLiteral("--from is after --to");
    return {};
}

void exportJournal(AppServices &services, const QCommandLineParser &parser, QTextStream &out)
{
    const QList<ExportRecord> records =
        selectForExport(services.catches().catches(), services.trips().trips(), selection(parser));
    if (parser.isSet(kPhotos)) {
        exportPhotos(services.database().libraryPath(), records, parser.value(kPhotos), out);
        return;
    }
    // Never empty here once exportUsageProblem() has accepted the options.
    const ExportFormat format = *exportFormatFromName(parser.value(kFormat));
    ExportOptions options;
    options.unitSystem = services.settings().state().unitSystem;
    ExportResult result;
    QTextStream err(stderr);
    if (parser.isSet(kOut)) {
        const QString path = absolute(parser.value(kOut));
        // Callers are promised std::runtime_error, so the exporter's own error type is converted
        // here.
        try {
            result = exportJournalToFile(path, format, records, options);
        } catch (const ExportError &e) {
            throw std::runtime_error(e.what());
        }
        out << exportedMessage(result.exported) << " to " << path << '\n';
    } else {
        // `out` and stdoutFile buffer separately. Text still held by `out` would otherwise come
        // after the exported data.
        out.flush();
        QFile stdoutFile;
        // A QFile opened on an existing FILE handle does not close it, so stdout stays usable
        // after stdoutFile is destroyed.
        if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
            throw std::runtime_error("could not write to standard output");
        result = writeJournalExport(stdoutFile, format, records, options);
        // Buffered data can fail as late as this flush, for instance on a full disk; checking it
        // keeps a cut-off export from ending as a success.
        if (!stdoutFile.flush())
            throw std::runtime_error("could not write to standard output");
        // The data went to standard output: the summary goes to standard error.
        err << exportedMessage(result.exported) << '\n';
    }
    // Goes to standard error for both targets, so it cannot mix with exported data.
    if (result.withoutPosition > 0)
        err << "left out " << catchCountLabel(result.withoutPosition) << " without a position\n";
}

} // namespace cli
