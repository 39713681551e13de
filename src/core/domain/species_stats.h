#pragma once
// Statistics per species (count, records, most used method and bait), the texts of a species
// card, and where the gallery starts when a card is opened.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/personal_bests.h"
#include "models/catch.h"
#include "models/unit_system.h"

struct SpeciesStats {
    QString species; // the species' spelling used most in the catches (species_names.h)
    int count = 0;
    std::optional<Catch> heaviest;
    std::optional<Catch> longest;
    std::optional<QString> topMethod;
    std::optional<QString> topBait;

    bool operator==(const SpeciesStats &) const = default;
};

namespace species_stats {
// The most frequent text of `values` (absent values not counted, an empty text counted like any
// other); ties go to the value that occurs first. None when nothing was counted.
std::optional<QString> _mostFrequent(const QList<std::optional<QString>> &values);
} // namespace species_stats

// One entry per species (grouped letter case aside; catches without species skipped), sorted by
// count, descending; equal
// counts keep the order of the species' first catch. Records come from `pbBySpecies` (none when
// it has no entry for the species).
QList<SpeciesStats> computeSpeciesStats(const QList<Catch> &catches, const PersonalBestMap &pbBySpecies);

// One item of a species card: a Material icon name, a bold value and a small label.
struct SpeciesStatItem {
    QString icon;
    QString value;
    QString label;

    bool operator==(const SpeciesStatItem &) const = default;
};

// The items present for `stats`, in card order: "PB weight", "PB length", "Top method", "Top bait".
QList<SpeciesStatItem> speciesStatItems(const SpeciesStats &stats, UnitSystem unitSystem);

// The fill of a species card's bar: count / topCount, 0 when topCount is below 1.
double speciesBarFraction(int count, int topCount);

// Species → its catches, newest first (catchesBySpeciesProvider).
using SpeciesCatchGroups = QList<QPair<QString, QList<Catch>>>;

struct GalleryStart {
    QStringList catchIds;
    int initialIndex = 0;

    bool operator==(const GalleryStart &) const = default;
};

// What opening the card of `stats` shows: nothing when the species has neither a heaviest nor a
// longest (the card does not react). Otherwise the species' catches from `bySpecies` (or the
// record catch alone when it has no entry), starting at the heaviest (the longest when there is no
// heaviest), found by id; position 0 when it is not in the list.
std::optional<GalleryStart> galleryStartForSpecies(const SpeciesStats &stats, const SpeciesCatchGroups &bySpecies);
