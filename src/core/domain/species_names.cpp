/*
 * Groups species texts under a trimmed, case-folded key and counts the exact spellings met for
 * each, so that one can be chosen for display. All catches should be added before display is
 * asked, since later ones can change the choice.
 */
#include "domain/species_names.h"

QString speciesKey(const QString &species)
{
    return species.trimmed().toCaseFolded();
}

void SpeciesSpellings::add(const QString &species, const DateTime &date)
{
    const QString text = species.trimmed();
    QList<Spelling> &spellings = m_byKey[text.toCaseFolded()];
    for (Spelling &s : spellings) {
        // Compared with case intact: "Pike" and "PIKE" share a key but are counted apart.
        if (s.text != text)
            continue;
        ++s.count;
        // Catches may come in any order, so the date only moves forward.
        if (date.isAfter(s.latest))
            s.latest = date;
        return;
    }
    spellings.append({text, 1, date});
}

QString SpeciesSpellings::display(const QString &key) const
{
    const auto it = m_byKey.constFind(key);
    if (it == m_byKey.cend() || it->isEmpty())
        return {};
    const Spelling *best = &it->first();
    for (const Spelling &s : *it) {
        if (s.count > best->count || (s.count == best->count && s.latest.isAfter(best->latest)))
            best = &s;
    }
    return best->text;
}

QString SpeciesSpellings::displayOf(const QString &species) const
{
    const QString shown = display(speciesKey(species));
    return m_byKey.contains(speciesKey(species)) ? shown : species.trimmed();
}

SpeciesSpellings speciesSpellingsOf(const QList<Catch> &catches)
{
    SpeciesSpellings spellings;
    for (const Catch &c : catches) {
        if (c.species)
            spellings.add(*c.species, c.date);
    }
    return spellings;
}
