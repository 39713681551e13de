/*
 * Pairs each catch with the trip of its local calendar day, drops those the selection rules out
 * and sorts the rest by time. A hash from Julian day to trip index is built first, so a catch
 * needs one lookup instead of a scan of the trips. Dates and species are checked before the trip
 * is attached; the venue check has to come after, because the venue is read from that trip.
 */
#include "export/journal_selection.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {
bool sameName(const std::optional<QString> &value, const QString &wanted)
{
    // A missing value gives false, even when the wanted name is blank.
    return value && value->trimmed().compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}
} // namespace

std::optional<QString> ExportRecord::venue() const
{
    // A blank venue name counts as none; any other is returned as stored, untrimmed.
    if (!trip || !trip->venueName || trip->venueName->trimmed().isEmpty())
        return std::nullopt;
    return trip->venueName;
}

bool ExportRecord::hasPosition() const
{
    return std::isfinite(catchRecord.latitude) && std::isfinite(catchRecord.longitude);
}

QList<ExportRecord> selectForExport(const QList<Catch> &catches, const QList<FishingTrip> &trips,
                                    const ExportSelection &selection)
{
    // Days by their calendar date (the trip's day read in its own zone, as normalizeDate does; the
    // catch's local day). Comparing dates spares a local-to-UTC conversion per record.
    QHash<qint64, qsizetype> tripOfDay; // Julian day -> index in `trips`
    tripOfDay.reserve(trips.size());
    for (qsizetype i = 0; i < trips.size(); ++i) {
        const qint64 key = trips.at(i).date.date().toJulianDay();
        // QHash::insert would replace the stored index, so this check is what lets the first trip
        // of a day win.
        if (!tripOfDay.contains(key))
            tripOfDay.insert(key, i);
    }

    QList<ExportRecord> records;
    records.reserve(catches.size());
    for (const Catch &c : catches) {
        const QDate localDay = c.date.toLocal().date();
        if (selection.from && localDay < *selection.from)
            continue;
        if (selection.to && localDay > *selection.to)
            continue;
        if (selection.species && !sameName(c.species, *selection.species))
            continue;
        ExportRecord record{c, std::nullopt};
        const auto trip = tripOfDay.constFind(localDay.toJulianDay());
        if (trip != tripOfDay.cend())
            record.trip = trips.at(*trip);
        if (selection.venue && !sameName(record.venue(), *selection.venue))
            continue;
        records.append(std::move(record));
    }
    std::stable_sort(records.begin(), records.end(), [](const ExportRecord &a, const ExportRecord &b) {
        return a.catchRecord.date.microsecondsSinceEpoch() < b.catchRecord.date.microsecondsSinceEpoch();
    });
    return records;
}
