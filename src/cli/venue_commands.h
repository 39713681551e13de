#pragma once
// The venue commands of lunkerlog-cli. Each throws std::runtime_error with a one-line message when
// the command fails.

#include <QString>
#include <QTextStream>

namespace cli {
// Lists the library's venues, one per line: id, name, type, country and the number of journal
// catches matched to the venue, separated by tabs, after a header line.
void listVenues(const QString &root, QTextStream &out);

// Runs the popular venue sync of `countryCode` against the service at `serviceUrl` and prints its
// summary line. Fails when the sync could not run (lock held, service unreachable, bad answer).
void syncPopularVenues(const QString &root, const QString &countryCode, const QString &serviceUrl,
                       QTextStream &out);
} // namespace cli
