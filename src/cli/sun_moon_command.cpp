/*
 * Turns a latitude, a longitude, a date and an optional time zone from the command line into a
 * printed list of Sun and Moon values for one day. All arguments are checked before anything is
 * written, so a bad one throws and leaves no partial output. The day is computed once, and the
 * solunar periods and rating are derived from that result. The same optional zone goes into the
 * calculation and into each formatted time, which keeps the two consistent.
 */
#include "sun_moon_command.h"

#include "astro/astro_texts.h"
#include "astro/solunar.h"
#include "astro/sun_moon.h"

#include <QDate>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

namespace cli {

namespace {

const QString kZoneOption = QStringLiteral("tz");

// Accepts a number from -limit to limit, both ends included: with limit 90, "90" passes and "90.5"
// throws. The message quotes the text as it was typed.
double coordinate(const QString &text, double limit, const char *name)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < -limit || value > limit)
        throw std::runtime_error(QStringLiteral("%1 must be a number from %2 to %3: %4")
                                     .arg(QString::fromLatin1(name))
                                     .arg(-limit)
                                     .arg(limit)
                                     .arg(text)
                                     .toStdString());
    return value;
}

} // namespace

QList<QCommandLineOption> sunMoonOptions()
{
    return {QCommandLineOption(kZoneOption, QStringLiteral("sun-moon: the day's time zone (IANA name); local time without."),
                               QStringLiteral("ZONE"))};
}

QString sunMoonSynopsis() { return QStringLiteral("sun-moon LAT LNG YYYY-MM-DD [--tz ZONE]"); }

void printSunMoon(const QStringList &args, const QCommandLineParser &parser, QTextStream &out)
{
    // The caller must pass at least three arguments, as at() checks its index only in builds with
    // assertions.
    const double latitude = coordinate(args.at(0), 90.0, "LAT");
    const double longitude = coordinate(args.at(1), 180.0, "LNG");
    const QDate date = QDate::fromString(args.at(2), Qt::ISODate);
    // The parser can take a date with a time after it, so the length is checked too:
    // 2024-05-18T06:00 has 16 characters and is refused.
    if (!date.isValid() || args.at(2).size() != 10)
        throw std::runtime_error(("date must be YYYY-MM-DD: " + args.at(2)).toStdString());
    // Stays empty without the option, and empty means local time in the calls below.
    std::optional<QTimeZone> zone;
    if (parser.isSet(kZoneOption)) {
        zone = QTimeZone(parser.value(kZoneOption).toUtf8());
        if (!zone->isValid())
            throw std::runtime_error(("unknown time zone: " + parser.value(kZoneOption)).toStdString());
    }

    const GeoPosition at{latitude, longitude};
    const astro::SunMoonDay day = zone ? astro::sunMoonDay(date, at, *zone) : astro::sunMoonDay(date, at);
    const astro::SolunarDay solunar = astro::solunarDay(day);
    const auto style = astro::ClockStyle::twentyFourHour;
    auto line = [&out](const char *name, const QString &value) { out << name << ": " << value << '\n'; };

    line("date", date.toString(Qt::ISODate));
    // Four decimals are for display only, so 53.5 prints as 53.5000; the calculation used the
    // unrounded values.
    line("position", QString::number(latitude, 'f', 4) + QStringLiteral(", ") + QString::number(longitude, 'f', 4));
    line("zone", zone ? QString::fromUtf8(zone->id()) : QStringLiteral("local"));
    line("sunrise", astro::eventText(day.sunrise, style, zone));
    line("sunset", astro::eventText(day.sunset, style, zone));
    line("moonrise", astro::eventText(day.moonrise, style, zone));
    line("moonset", astro::eventText(day.moonset, style, zone));
    line("moon overhead", astro::eventText(day.moonOverhead, style, zone));
    line("moon underfoot", astro::eventText(day.moonUnderfoot, style, zone));
    line("phase", astro::moonPhaseName(day.phase));
    // The phase time line is left out on a day without such an instant, so the number of lines
    // varies.
    if (day.phaseInstant)
        line("phase time", astro::clockText(*day.phaseInstant, style, zone));
    line("illumination", astro::illuminationText(day.illumination));
    // One line per period, so the names "major" and "minor" can repeat in the output.
    for (const astro::SolunarPeriod &p : solunar.periods) {
        line(p.kind == astro::SolunarKind::major ? "major" : "minor",
             astro::periodRangeText(p, style, zone) + QStringLiteral(" (") + astro::solunarEventName(p.event) + ')');
    }
    line("rating", QString::number(solunar.rating) + QStringLiteral(" (") + astro::dayRatingName(solunar.rating) + ')');
}

} // namespace cli
