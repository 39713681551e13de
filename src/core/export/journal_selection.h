#pragma once
// What an export takes from the journal: the catches, each with the trip of its local day (for
// the day's weather and venue), narrowed by an optional range of local days, species and venue.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "models/catch.h"
#include "models/fishing_trip.h"

struct ExportSelection {
    std::optional<QDate> from; // first local day kept, inclusive
    std::optional<QDate> to;   // last local day kept, inclusive
    // Compared without regard to letter case or surrounding blanks; a catch without a species (or
    // whose trip names no venue) never matches a given name.
    std::optional<QString> species;
    std::optional<QString> venue;

    bool isEmpty() const { return !from && !to && !species && !venue; }
};

// One exported catch with the trip of its day, when there is one.
struct ExportRecord {
    Catch catchRecord;
    std::optional<FishingTrip> trip;

    // The venue of the catch: its trip's venue name, or nothing (no trip, or no venue picked).
    std::optional<QString> venue() const;
    // Whether both coordinates are finite numbers (a broken EXIF rational can give NaN).
    bool hasPosition() const;
};

// The catches the selection keeps, oldest first (equal times keep the journal's order), each with
// its trip. A catch's day is the local calendar day of its date; when several trips share a day
// (the journal expects one), the first in `trips` counts.
QList<ExportRecord> selectForExport(const QList<Catch> &catches, const QList<FishingTrip> &trips,
                                    const ExportSelection &selection);
