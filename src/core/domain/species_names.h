#pragma once
// How catches are grouped by species: by the species text trimmed, without regard to letter case
// ("pike", " Pike" and "PIKE" are one species). A group is shown in the spelling its catches use
// most, the latest catch's spelling on a tie. Stored texts are never changed.

#include <QHash>
#include <QList>
#include <QString>

#include "models/catch.h"
#include "utils/dates.h"

// The key catches of one species share: the trimmed text, case-folded.
QString speciesKey(const QString &species);

// The spellings met for each species key, and the one to show.
class SpeciesSpellings {
public:
    // One catch spelling its species `species` (any text; trimmed here), made at `date`.
    void add(const QString &species, const DateTime &date);
    // The spelling used most for `key` (a speciesKey); of equally used ones, the one of the
    // latest catch (the one met first when their latest catches share a time). "" when unknown.
    QString display(const QString &key) const;
    // display() of the key of `species`, or `species` trimmed when it was never added.
    QString displayOf(const QString &species) const;

private:
    struct Spelling {
        QString text;
        int count = 0;
        DateTime latest;
    };
    QHash<QString, QList<Spelling>> m_byKey;
};

// The spellings of the species of `catches` (catches without species skipped).
SpeciesSpellings speciesSpellingsOf(const QList<Catch> &catches);
