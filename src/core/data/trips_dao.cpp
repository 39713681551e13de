/*
 * Stores fishing trips as rows of 18 values, rebuilds them, and finds the trip of a given day.
 * tripToCompanion and tripFromRow must keep the same positions, 0 to 17. The day key at position 2
 * is derived from the date on each write, and getByDate derives its search key the same way, so a
 * change to normalizeDate would leave stored rows unmatched until they are written again.
 */
#include "data/trips_dao.h"

using namespace journalrow;

JournalRow tripToCompanion(const FishingTrip &t)
{
    // The code is widened to qint64 because SqlValue has no plain int alternative; no code becomes
    // NULL.
    const SqlValue weatherCode = t.weatherCode ? SqlValue(qint64(*t.weatherCode)) : SqlValue(std::monostate{});
    return {{t.id, t.date.toEpochSeconds(), normalizeDate(t.date).toEpochSeconds(), t.latitude, t.longitude,
             value(t.temperatureHighCelsius), value(t.temperatureLowCelsius), weatherCode, value(t.conditions),
             value(t.windSpeedKmh), value(t.windDirectionDegrees), value(t.pressureHpa), value(t.humidityPercent),
             value(t.precipitationMm), value(t.venueName), qint64(t.venueSetByHand ? 1 : 0),
             t.venueMatchedFrom ? SqlValue(qint64(*t.venueMatchedFrom)) : SqlValue(std::monostate{}),
             qint64(t.weatherRetryDue ? 1 : 0)}};
}

FishingTrip tripFromRow(const JournalRow &row)
{
    FishingTrip t;
    t.id = text(row, 0, "trips.id");
    t.date = DateTime::fromEpochSeconds(integer(row, 1, "trips.date"));
    // Position 2 is skipped: it holds the derived day key, which the date at position 1 already
    // determines.
    t.latitude = real(row, 3, "trips.latitude");
    t.longitude = real(row, 4, "trips.longitude");
    t.temperatureHighCelsius = optionalReal(row, 5);
    t.temperatureLowCelsius = optionalReal(row, 6);
    if (const auto code = optionalInteger(row, 7))
        t.weatherCode = int(*code);
    t.conditions = optionalText(row, 8);
    t.windSpeedKmh = optionalReal(row, 9);
    t.windDirectionDegrees = optionalReal(row, 10);
    t.pressureHpa = optionalReal(row, 11);
    t.humidityPercent = optionalReal(row, 12);
    t.precipitationMm = optionalReal(row, 13);
    t.venueName = optionalText(row, 14);
    // A NULL flag reads as false, and a number other than 0 reads as true.
    t.venueSetByHand = optionalInteger(row, 15).value_or(0) != 0;
    if (const auto matched = optionalInteger(row, 16))
        t.venueMatchedFrom = int(*matched);
    t.weatherRetryDue = optionalInteger(row, 17).value_or(0) != 0;
    return t;
}

QList<FishingTrip> TripsDao::getAll()
{
    const QList<JournalRow> rows = m_db.selectRows(JournalDatabase::trips());
    QList<FishingTrip> out;
    out.reserve(rows.size());
    for (const JournalRow &row : rows)
        out.append(tripFromRow(row));
    return out;
}

std::optional<FishingTrip> TripsDao::getByDate(const DateTime &date)
{
    // Both sides are reduced to the start of the day, so a search for 21:40 finds a trip stored
    // with 09:15 of that day.
    const QList<JournalRow> rows = m_db.selectRows(JournalDatabase::trips(), QStringLiteral("normalized_date = ?"),
                                                   {normalizeDate(date).toEpochSeconds()});
    if (rows.isEmpty())
        return std::nullopt;
    // Returning the first of several rows would hide the conflict and make the result depend on
    // row order.
    if (rows.size() > 1)
        throw JournalDataError(QStringLiteral("%1 trips share the day %2").arg(rows.size()).arg(normalizeDate(date).toIso8601()));
    return tripFromRow(rows.first());
}

void TripsDao::upsert(const FishingTrip &t)
{
    m_db.upsertRows(JournalDatabase::trips(), {tripToCompanion(t)});
}

void TripsDao::upsertMany(const QList<FishingTrip> &list)
{
    if (list.isEmpty())
        return;
    QList<JournalRow> rows;
    rows.reserve(list.size());
    for (const FishingTrip &t : list)
        rows.append(tripToCompanion(t));
    m_db.transaction([&] { m_db.upsertRows(JournalDatabase::trips(), rows); });
}

void TripsDao::deleteById(const QString &id)
{
    m_db.deleteWhere(JournalDatabase::trips(), QStringLiteral("id = ?"), {id});
}

void TripsDao::clearAll()
{
    m_db.deleteWhere(JournalDatabase::trips());
}
