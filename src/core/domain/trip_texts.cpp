/*
 * Turns a trip into the strings its cards and the calendar header show. makeTripCard calls the
 * smaller functions once each and stores their results, so a card has to be made again when the
 * trip or the unit system changes. The date functions share one fixed locale through format, and
 * absent and empty names are treated alike through present.
 */
#include "domain/trip_texts.h"

#include <QLocale>

#include "domain/species_names.h"

#include "utils/units.h"
#include "utils/weather_codes.h"

namespace {
const QLocale &usEnglish()
{
    // Built on first use and then shared. Being fixed, it keeps month and day names in English
    // whatever the system's language is.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString format(const DateTime &date, const QString &pattern)
{
    return usEnglish().toString(date.date(), pattern);
}

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
} // namespace

QString formatDateYMMMEd(const DateTime &date)
{
    return format(date, QStringLiteral("ddd, MMM d, yyyy"));
}

QString formatDateMMMEd(const DateTime &date)
{
    return format(date, QStringLiteral("ddd, MMM d"));
}

QString formatDateMMMd(const DateTime &date)
{
    return format(date, QStringLiteral("MMM d"));
}

QString formatDateYMMMd(const DateTime &date)
{
    return format(date, QStringLiteral("MMM d, yyyy"));
}

QString tripCardKey(const DateTime &date)
{
    const QDate d = date.date();
    // Each arg call fills the lowest-numbered marker left, so year, month and day must stay in
    // this order.
    return QStringLiteral("trip_card_%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

QString tripCardSubtitle(const TripWithCatches &trip)
{
    if (present(trip.trip.venueName))
        return *trip.trip.venueName;
    for (const Catch &c : trip.catches) {
        if (present(c.species))
            return *c.species;
    }
    return {};
}

QString tripWeatherLine(const FishingTrip &trip, UnitSystem units)
{
    QStringList parts;
    if (const std::optional<QString> icon = wmoCodeToIcon(trip.weatherCode))
        parts << *icon;
    if (present(trip.conditions))
        parts << *trip.conditions;
    // A range needs both ends; a trip with just one temperature shows none.
    if (trip.temperatureLowCelsius && trip.temperatureHighCelsius)
        parts << formatTemperatureRange(units, *trip.temperatureLowCelsius, *trip.temperatureHighCelsius);
    return parts.join(QLatin1Char(' '));
}

QString tripCardPhoto(const TripWithCatches &trip)
{
    for (const Catch &c : trip.catches) {
        if (!c.imagePaths.isEmpty())
            return c.imagePaths.first();
    }
    return {};
}

QStringList tripSpeciesTags(const TripWithCatches &trip, int limit)
{
    // A list rather than a set, because the tags follow the order of first catch. The linear
    // lookup is cheap for one day's few species.
    QStringList keys; // in order of first catch
    SpeciesSpellings spellings;
    for (const Catch &c : trip.catches) {
        if (!present(c.species))
            continue;
        spellings.add(*c.species, c.date);
        const QString key = speciesKey(*c.species);
        if (!keys.contains(key))
            keys << key;
    }
    QStringList tags;
    // The limit is applied after all catches are counted, so later ones still influence the
    // spelling shown. For catches of pike, perch, pike and zander with a limit of 2, the tags are
    // pike and perch. A limit of zero or less gives no tags.
    for (qsizetype i = 0; i < keys.size() && i < limit; ++i)
        tags << spellings.display(keys.at(i));
    return tags;
}

QString sessionsThisMonthText(int count)
{
    // Only a count of exactly 1 takes the singular; 0 reads "0 sessions this month".
    return QString::number(count) + (count == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"))
           + QStringLiteral(" this month");
}

QString tripsWithoutVenueText(int count)
{
    return QString::number(count) + QStringLiteral(" trips without venue");
}

QString noSearchResultsText(const QString &query)
{
    // The query is put in by a single arg call, so a "%1" typed by the user stays as typed.
    return QStringLiteral("No results for \"%1\"").arg(query);
}

TripCard makeTripCard(const TripWithCatches &entry, UnitSystem units)
{
    TripCard card;
    card.entry = entry;
    card.key = tripCardKey(entry.trip.date);
    card.dateText = formatDateMMMd(entry.trip.date);
    card.dayText = formatDateMMMEd(entry.trip.date);
    card.subtitle = tripCardSubtitle(entry);
    card.weatherLine = tripWeatherLine(entry.trip, units);
    card.photoPath = tripCardPhoto(entry);
    // An absent name becomes "", so the card no longer tells absent from empty; the entry still
    // does.
    card.venueName = entry.trip.venueName.value_or(QString());
    card.catchCountText = catchCountLabel(entry.catches.size());
    card.speciesTags = tripSpeciesTags(entry);
    return card;
}
