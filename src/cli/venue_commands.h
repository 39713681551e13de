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
} // namespace cli
