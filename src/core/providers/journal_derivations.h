#pragma once
// Values derived from the journal holders' lists, as pure functions.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"
#include "providers/trip_with_catches.h"
#include "utils/dates.h"

QList<TripWithCatches> tripListProvider(const QList<FishingTrip> &trips, const QList<Catch> &catches);
// Keyed by local midnight of each trip day in that month.
std::map<DateTime, TripWithCatches> calendarTripsProvider(const QList<TripWithCatches> &tripList, int year,
                                                          int month);
// Species in the order first met, each group newest first.
QList<QPair<QString, QList<Catch>>> catchesBySpeciesProvider(const QList<Catch> &catches);
inline int pendingPhotoCountProvider(const QList<PendingPhoto> &photos) { return int(photos.size()); }
QStringList venuePoiTagsProvider(const QList<Poi> &pois);
QList<Poi> filteredVenuePoiProvider(const QList<Poi> &pois, const QSet<QString> &tagFilter);
