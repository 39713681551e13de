#pragma once
// File side of the legacy journal import: reading the old "data" folder, one JSON record per
// ".json" file. Runs on a worker thread: it touches neither the database nor Log; failures come
// back as a list for the journal service to log and quarantine on the UI thread.

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"

struct LegacyFileFailure {
    QString path;
    QString error;
};

struct LegacyJournalFiles {
    QList<Catch> catches;
    QList<FishingTrip> trips;
    QList<Poi> pois;
    QList<PendingPhoto> pending;
    QList<LegacyFileFailure> failures; // in reading order
};

// Reads <legacyDir>/catches, trips, pois and pending in that order. Each folder's direct entries
// are taken in the order the file system lists them; only files whose name ends in ".json"
// (case-sensitive) are read.
LegacyJournalFiles loadLegacyJournal(const QString &legacyDir);

// Decodes one legacy file's bytes: JSON, which must be an object, read by the record reader.
// Throws on any failure.
template <typename Record>
Record decodeLegacyRecord(const QByteArray &bytes)
{
    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    return Record::fromJson(json);
}

// Moves a file that failed to import into `quarantineDir`: rename, else copy and delete. It keeps
// its own name when that is free, else gets the first free "<stem> (2).json", "<stem> (3).json", ...
// (a file already in quarantine is never overwritten). Gives the path of the quarantined file, or
// nothing when the file could not be put there (it is then still where it was).
std::optional<QString> quarantineLegacyFile(const QString &path, const QString &quarantineDir);
