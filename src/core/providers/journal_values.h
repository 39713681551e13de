#pragma once
// The derived values of the journal that are kept per key (a month, a venue) or watched by
// several screens, made on first use and kept for the life of this object.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

#include "models/catch.h"
#include "models/poi.h"
#include "providers/derived_value.h"
#include "providers/trip_with_catches.h"
#include "utils/dates.h"

class CatchNotifier;
class PendingPhotoNotifier;
class PoiRegistry;
class TripList;

class JournalValues : public QObject {
    Q_OBJECT
public:
    using CalendarMonth = std::map<DateTime, TripWithCatches>;
    using SpeciesGroups = QList<QPair<QString, QList<Catch>>>;

    JournalValues(TripList &tripList, CatchNotifier &catches, PendingPhotoNotifier &pending, PoiRegistry &pois,
                  QObject *parent = nullptr);

    DerivedValue<CalendarMonth> *calendarTrips(int year, int month);
    DerivedValue<SpeciesGroups> *catchesBySpecies() { return &m_bySpecies; }
    DerivedValue<int> *pendingPhotoCount() { return &m_pendingCount; }
    DerivedValue<QStringList> *venuePoiTags(const QString &venueName);
    DerivedValue<QList<Poi>> *filteredVenuePois(const QString &venueName);

private:
    TripList &m_tripList;
    PoiRegistry &m_pois;
    DerivedValue<SpeciesGroups> m_bySpecies;
    DerivedValue<int> m_pendingCount;
    std::map<std::pair<int, int>, std::unique_ptr<DerivedValue<CalendarMonth>>> m_months;
    std::map<QString, std::unique_ptr<DerivedValue<QStringList>>> m_tags;
    std::map<QString, std::unique_ptr<DerivedValue<QList<Poi>>>> m_filtered;
};
