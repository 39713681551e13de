#pragma once
// lunkerlog-cli sun-moon LAT LNG YYYY-MM-DD [--tz ZONE]: the Sun and Moon values of one local day
// at one place, one "name: value" line each, times as HH:mm in the day's zone.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>
#include <QTextStream>

namespace cli {
QList<QCommandLineOption> sunMoonOptions();
QString sunMoonSynopsis();
// Throws std::runtime_error with a one-line message on a bad argument.
void printSunMoon(const QStringList &args, const QCommandLineParser &parser, QTextStream &out);
} // namespace cli
