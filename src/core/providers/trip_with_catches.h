#pragma once
// A day of the journal as the screens show it: the day's trip and its catches (never empty).

#include <QList>

#include "models/catch.h"
#include "models/fishing_trip.h"

struct TripWithCatches {
    FishingTrip trip;
    QList<Catch> catches;
    bool operator==(const TripWithCatches &) const = default;
};
