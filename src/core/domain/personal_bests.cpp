/*
 * Computes record catches per species and stores them in a map that keeps insertion order. The map
 * pairs a list of entries with a hash from species key to list position, and lookups and inserts
 * go through speciesKey so that spellings of one species meet. computePersonalBests first walks
 * the catches noting indexes only, then sorts the species and copies the winning catches into the
 * map.
 */
#include "domain/personal_bests.h"

#include <algorithm>
#include <limits>

#include "domain/species_names.h"

const PersonalBest *PersonalBestMap::find(const QString &species) const
{
    // The returned pointer leads into m_entries, so a later insert can invalidate it.
    const auto it = m_index.constFind(speciesKey(species));
    return it == m_index.cend() ? nullptr : &m_entries.at(*it).second;
}

QStringList PersonalBestMap::species() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        names.append(entry.first);
    return names;
}

void PersonalBestMap::insert(const QString &species, PersonalBest best)
{
    const QString key = speciesKey(species);
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        m_entries[*it].second = std::move(best);
        return;
    }
    // The size before the append is the new entry's position, so this must come first. Entries are
    // never removed or reordered, which keeps stored positions valid.
    m_index.insert(key, m_entries.size());
    m_entries.append({species, std::move(best)});
}

namespace {

constexpr qsizetype kNever = std::numeric_limits<qsizetype>::max();

struct SpeciesWalk {
    QString species; // its key
    qsizetype firstCatch = kNever;
    // Kept apart from `heaviest` because a later record must not move the species. With perch 500
    // g, pike 3000 g, perch 800 g, perch ends with heaviest 2 but firstHeaviest 0 and stays ahead
    // of pike.
    qsizetype firstHeaviest = kNever; // catch index at which the species first got a heaviest
    qsizetype firstLongest = kNever;
    qsizetype heaviest = -1; // catch indexes of the current records
    qsizetype longest = -1;
};

} // namespace

PersonalBestMap computePersonalBests(const QList<Catch> &catches)
{
    QList<SpeciesWalk> walks;
    QHash<QString, qsizetype> index; // species key → walk
    SpeciesSpellings spellings;
    for (qsizetype i = 0; i < catches.size(); ++i) {
        const Catch &c = catches.at(i);
        if (!c.species)
            continue;
        spellings.add(*c.species, c.date);
        const QString key = speciesKey(*c.species);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, walks.size());
            walks.append({key, i});
        }
        // Taken only after the possible append above, which may reallocate `walks` and would leave
        // an earlier reference dangling.
        SpeciesWalk &walk = walks[*it];
        // The index test comes first, since -1 must not reach at(). A stored index always belongs
        // to a catch with a weight, so its dereference is valid.
        if (c.weightGrams && (walk.heaviest < 0 || *c.weightGrams > *catches.at(walk.heaviest).weightGrams)) {
            if (walk.heaviest < 0)
                walk.firstHeaviest = i;
            walk.heaviest = i;
        }
        if (c.lengthMm && (walk.longest < 0 || *c.lengthMm > *catches.at(walk.longest).lengthMm)) {
            if (walk.longest < 0)
                walk.firstLongest = i;
            walk.longest = i;
        }
    }

    // Three groups (with a heaviest; with a longest only; neither), each ordered by the index at
    // which its members entered the group. The indexes are distinct within a group.
    const auto rank = [](const SpeciesWalk &w) {
        if (w.heaviest >= 0)
            return std::pair<int, qsizetype>(0, w.firstHeaviest);
        if (w.longest >= 0)
            return std::pair<int, qsizetype>(1, w.firstLongest);
        return std::pair<int, qsizetype>(2, w.firstCatch);
    };
    std::sort(walks.begin(), walks.end(),
              [&rank](const SpeciesWalk &a, const SpeciesWalk &b) { return rank(a) < rank(b); });

    PersonalBestMap result;
    for (const SpeciesWalk &walk : walks) {
        PersonalBest best;
        if (walk.heaviest >= 0)
            best.heaviest = catches.at(walk.heaviest);
        if (walk.longest >= 0)
            best.longest = catches.at(walk.longest);
        // The display name can be asked for only now, when every spelling has been counted.
        result.insert(spellings.display(walk.species), std::move(best));
    }
    return result;
}

bool isCatchPb(const QString &id, const PersonalBestMap &pbBySpecies)
{
    // Scans the entries one by one, as the map is indexed by species and not by catch id.
    for (const auto &[species, best] : pbBySpecies.entries()) {
        if ((best.heaviest && best.heaviest->id == id) || (best.longest && best.longest->id == id))
            return true;
    }
    return false;
}
