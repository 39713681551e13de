/*
 * Runs three venue commands on the application's own services: listing venues with their catch
 * counts, syncing the popular venues of a country, and giving a venue to trips that have none.
 * Work that is a coroutine is waited for, so each command returns only when it has finished. The
 * listing and the matching read the holders as they stand, so journal and venue list must be
 * loaded first. Results go to the given stream, and a sync that does not complete ends in an
 * exception.
 */
#include "venue_commands.h"

#include <QMap>

#include <algorithm>
#include <stdexcept>

#include "app/app_services.h"
#include "venues/providers/trip_venue_filler.h"
#include "utils/coro.h"
#include "utils/terminal_text.h"

namespace cli {
namespace {
// A column of the tab-separated listing: no tab or line end of its own, no control character.
QString clean(const QString &text)
{
    return terminalText(text);
}
} // namespace

void listVenues(AppServices &services, QTextStream &out)
{
    const QList<Venue> &venues = services.venueList().venues();
    // The derived venue values follow the catch holder: the matches are the application's own.
    const VenueDerivedState &derived = services.venueDerived();
    out << "id\tname\ttype\tcountry\tcatches\n";
    // The index also looks up the catches, so the loop must walk the venue list in its own order,
    // without sorting or filtering.
    for (int i = 0; i < venues.size(); ++i) {
        const Venue &v = venues.at(i);
        out << clean(v.id) << '\t' << clean(v.name) << '\t' << venueTypeName(v.type) << '\t' << clean(v.country)
            << '\t' << derived.venueCatchesAt(i).size() << '\n';
    }
}

void syncPopularVenues(AppServices &services, const QString &countryCode, QTextStream &out)
{
    const PopularSyncReport report = blockingWait(services.venueStore().syncPopularVenues(countryCode));
    using Outcome = PopularSyncReport::Outcome;
    // Each outcome listed returns or throws. With no default label, a compiler that warns about
    // unhandled enum values can point out a new one.
    switch (report.outcome) {
    case Outcome::completed:
        out << "Popular sync (" << countryCode << ") completed in " << report.elapsedMs << "ms: " << report.added
            << " new, " << report.updated << " updated, " << report.unchanged << " unchanged\n";
        return;
    case Outcome::notConfigured:
        throw std::runtime_error("the venue store is not configured");
    case Outcome::lockBusy:
        throw std::runtime_error("Could not acquire sync lock, skipping sync");
    case Outcome::dropped:
        throw std::runtime_error("the library changed while the sync ran");
    case Outcome::refused:
        throw std::runtime_error(("Popular venue sync got HTTP " + QString::number(report.status)).toStdString());
    case Outcome::failed:
        throw std::runtime_error(("Popular venue sync failed — offline?: " + report.error).toStdString());
    }
}

void matchVenues(AppServices &services, bool dryRun, QTextStream &out)
{
    // Catch positions grouped by day. Trips and catches are joined by day alone, so two trips on
    // the same day are matched from the same positions.
    DayPositions days;
    for (const Catch &c : services.catches().catches())
        days[dayKey(c.date)].append({c.latitude, c.longitude});
    // A copy taken before anything is written: the loops below go on seeing each trip as it was
    // before the fills.
    const QList<FishingTrip> trips = services.trips().trips();
    int withoutVenue = 0;
    for (const FishingTrip &t : trips)
        if ((!t.venueName || t.venueName->isEmpty()) && days.contains(dayKey(t.date)))
            ++withoutVenue;
    const QList<TripVenueFill> fills = tripVenueFills(trips, days, services.venueList().venues());
    for (const TripVenueFill &fill : fills)
        out << fill.day.toQDateTime().toString(QStringLiteral("yyyy-MM-dd")) << '\t' << clean(fill.venueName) << '\t'
            << fill.catchCount << (fill.catchCount == 1 ? " catch\n" : " catches\n");
    int written = 0;
    // The summary of a real run uses the count that comes back from here, not the number of lines
    // printed above.
    if (!dryRun)
        written = blockingWait(TripVenueFiller::applyFills(services.database(), services.trips(), fills));
    out << withoutVenue << " trips without venue: " << (dryRun ? fills.size() : written)
        << (dryRun ? " would get a venue (dry run, nothing changed)\n" : " got a venue\n");
    // Why the others keep none, most common reason first.
    const QList<Venue> &venues = services.venueList().venues();
    // Built once and handed to each match in the loop, rather than once per trip.
    const VenueSpatialIndex index(venues, kNearbyVenueKm);
    QMap<QString, int> reasons;
    for (const FishingTrip &t : trips) {
        if ((t.venueName && !t.venueName->isEmpty()) || t.venueSetByHand || !days.contains(dayKey(t.date)))
            continue;
        // The trips are the copy from before the fills, so one that was just given a venue is
        // matched again here; a successful match adds no reason.
        const TripVenueMatch match = matchTripVenue(venues, days.value(dayKey(t.date)), &index);
        if (match.outcome == TripVenueMatch::Outcome::SeveralVenues)
            ++reasons[QStringLiteral("2 or more venues nearby")]; // one line, whatever the number
        else if (!match.matched())
            ++reasons[tripVenueReason(match)];
    }
    QList<QPair<int, QString>> counted;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        counted.append({it.value(), it.key()});
    // The map yields reasons in alphabetical order and the stable sort keeps that order among
    // equal counts: A 2, B 5, C 2 prints as B, A, C.
    std::stable_sort(counted.begin(), counted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[count, reason] : counted)
        out << "  " << count << (count == 1 ? " trip: " : " trips: ") << reason << '\n';
}
} // namespace cli
