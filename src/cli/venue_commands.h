#pragma once
// The venue commands of lunkerlog-cli, on the application's object graph with the library open.
// Each throws std::runtime_error with a one-line message when the command fails.

#include <QString>
#include <QTextStream>

class AppServices;

namespace cli {
// Lists the library's venues (the venue list holder, loaded), one per line: id, name, type,
// country and the number of journal catches matched to the venue, separated by tabs, after a
// header line.
void listVenues(AppServices &services, QTextStream &out);

// Runs the popular venue sync of `countryCode` and prints its summary line. Fails when the sync
// could not run (lock held, service unreachable, bad answer).
void syncPopularVenues(AppServices &services, const QString &countryCode, QTextStream &out);

// Gives every trip without venue (and none chosen by hand) the venue its catches point at without
// doubt, as the application does after an import or a venue download, on the loaded journal and
// venue list. Prints one line per trip it sets ("2024-05-18<TAB>Lough Ree<TAB>3 catches"), then a
// summary and, for the trips left without, how many keep none for each reason ("2 venues
// nearby"); with `dryRun` it only prints what it would set.
void matchVenues(AppServices &services, bool dryRun, QTextStream &out);
} // namespace cli
