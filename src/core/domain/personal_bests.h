#pragma once
// Personal bests: the heaviest and the longest catch of every species of the journal.
//
// Catches are grouped by species as species_names.h says (trimmed, letter case aside; an empty
// text is a species too), each species named in the spelling used most. Catches without species
// take part in none of these values.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/catch.h"

struct PersonalBest {
    std::optional<Catch> heaviest; // greatest weightGrams; none when no catch of the species has a weight
    std::optional<Catch> longest;  // greatest lengthMm; none when no catch of the species has a length

    bool operator==(const PersonalBest &) const = default;
};

// species → PersonalBest, in a fixed order (see computePersonalBests), with lookup by species.
class PersonalBestMap {
public:
    using Entry = QPair<QString, PersonalBest>;

    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The entry of `species` (any spelling of it), or null.
    const PersonalBest *find(const QString &species) const;
    QStringList species() const;

    // Appends an entry; a species given twice (in any spelling) keeps its first place and name and
    // takes the new value.
    void insert(const QString &species, PersonalBest best);

    bool operator==(const PersonalBestMap &o) const { return m_entries == o.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

// Walks `catches` once (in the holder's order). A catch with a weight becomes its species'
// heaviest when the species has none yet or its weight is strictly greater (equal weights: the
// earlier catch stays); the same with lengths for the longest.
// Order of the result: the species that have a heaviest, in the order each got its first
// heaviest; then those with a longest but no heaviest, in the order each got its first longest;
// then every other species, in the order of their first catch. Every species has an entry.
PersonalBestMap computePersonalBests(const QList<Catch> &catches);

// Whether the catch `id` is the heaviest or the longest of any species of `pbBySpecies`.
bool isCatchPb(const QString &id, const PersonalBestMap &pbBySpecies);
