#pragma once
// lunkerlog-cli export: the journal (or copies of its photos without location) of a library, on the
// application's object graph with the library open and the journal loaded.
//
//   export ROOT --format csv|gpx|kml|geojson [--out FILE] [selection]
//   export ROOT --photos DIR --strip-location [selection]
//   selection: [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--species NAME] [--venue NAME]

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QTextStream>

class AppServices;

namespace cli {

// The options of the export command, for the command line's parser.
QList<QCommandLineOption> exportOptions();
QString exportSynopsis();

// What is wrong with the export options given (a usage error), or empty when they are usable.
QString exportUsageProblem(const QCommandLineParser &parser);

// Runs the export that `parser` asks for over the loaded journal of `services` (library open).
// Throws std::runtime_error with a one-line message when the export failed.
void exportJournal(AppServices &services, const QCommandLineParser &parser, QTextStream &out);

} // namespace cli
