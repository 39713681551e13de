#pragma once
// The home dashboard's rules: the four summary counts, which personal bests it shows and in which
// order, the recent trips, the photos its cards show and the mini calendar's month steps.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "domain/personal_bests.h"
#include "domain/species_stats.h"
#include "providers/trip_with_catches.h"

struct HomeSummary {
    int catches = 0;  // catches in the journal
    int species = 0;  // entries of the personal-best map (distinct species among the catches)
    int sessions = 0; // trips of the journal's list of days
    int venues = 0;   // distinct venue names among those trips (trips without a venue skipped)

    bool operator==(const HomeSummary &) const = default;
};

HomeSummary homeSummary(qsizetype catchCount, const PersonalBestMap &pbBySpecies, const QList<TripWithCatches> &trips);

// The entries that have a heaviest or a longest catch, heaviest weight first (no heaviest counts
// as 0 g); equal weights keep the map's order.
QList<PersonalBestMap::Entry> homePersonalBests(const PersonalBestMap &pbBySpecies);

// The record catch a personal-best card stands for: the heaviest, else the longest.
const Catch *personalBestRecord(const PersonalBest &best);
// The photo of a personal-best card: the record catch's first photo, or "".
QString personalBestPhoto(const PersonalBest &best);

// What tapping the card of `species` shows in the gallery: the species' catches from `bySpecies`
// (newest first), or the record catch alone when the species has no entry there, starting at the
// record catch (position 0 when it is not in the list). None for an entry without any record.
std::optional<GalleryStart> personalBestGalleryStart(const QString &species, const PersonalBest &best,
                                                     const SpeciesCatchGroups &bySpecies);

// The first `limit` trips of the list (the list is newest first).
QList<TripWithCatches> recentTrips(const QList<TripWithCatches> &trips, int limit = 5);
// The thumbnail of a recent-trip card: the first photo of the trip's first catch, or "".
QString recentTripPhoto(const TripWithCatches &trip);

// The month `delta` months after year/month (negative: before), wrapping over year ends.
std::pair<int, int> stepMonth(int year, int month, int delta);
