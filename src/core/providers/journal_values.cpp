/*
 * Wires each derived value to the signals that make it stale. The two library-wide values are
 * members set up in the constructor, while those kept per month or per venue are built on first
 * request and cached in maps, so asking again gives the same pointer. A value is computed on read
 * from the lists its sources hold at that moment.
 */
#include "providers/journal_values.h"

#include "providers/catch_notifier.h"
#include "providers/journal_derivations.h"
#include "providers/pending_photo_notifier.h"
#include "providers/poi_registry.h"
#include "providers/trip_list.h"

#include <QPointer>

// The lambdas hold references, so `catches` and `pending` must outlive every read of these two
// values.
JournalValues::JournalValues(TripList &tripList, CatchNotifier &catches, PendingPhotoNotifier &pending,
                             PoiRegistry &pois, QObject *parent)
    : QObject(parent), m_tripList(tripList), m_pois(pois),
      m_bySpecies([&catches] { return catchesBySpeciesProvider(catches.catches()); }),
      m_pendingCount([&pending] { return pendingPhotoCountProvider(pending.photos()); })
{
    m_bySpecies.watch(&catches, &CatchNotifier::changed);
    m_pendingCount.watch(&pending, &PendingPhotoNotifier::changed);
}

DerivedValue<JournalValues::CalendarMonth> *JournalValues::calendarTrips(int year, int month)
{
    // operator[] adds a null entry for a new key, so a null slot means first use; `slot` refers
    // into the map, which keeps ownership of what is returned.
    auto &slot = m_months[{year, month}];
    if (!slot) {
        TripList *list = &m_tripList;
        slot = std::make_unique<DerivedValue<CalendarMonth>>(
            [list, year, month] { return calendarTripsProvider(list->value(), year, month); });
        slot->watch(list, &TripList::changed);
    }
    return slot.get();
}

DerivedValue<QStringList> *JournalValues::venuePoiTags(const QString &venueName)
{
    auto &slot = m_tags[venueName];
    if (!slot) {
        PoiNotifier *holder = m_pois.venuePoiProvider(venueName);
        // Turns null if the holder is destroyed, so a later recompute gives an empty list instead
        // of following a dangling pointer.
        QPointer<PoiNotifier> guard(holder);
        slot = std::make_unique<DerivedValue<QStringList>>(
            [guard] { return guard ? venuePoiTagsProvider(guard->pois()) : QStringList(); });
        slot->watch(holder, &PoiNotifier::changed);
    }
    return slot.get();
}

DerivedValue<QList<Poi>> *JournalValues::filteredVenuePois(const QString &venueName)
{
    auto &slot = m_filtered[venueName];
    if (!slot) {
        PoiNotifier *holder = m_pois.venuePoiProvider(venueName);
        QPointer<PoiNotifier> guard(holder);
        PoiRegistry *registry = &m_pois;
        slot = std::make_unique<DerivedValue<QList<Poi>>>([guard, registry] {
            return guard ? filteredVenuePoiProvider(guard->pois(), registry->poiTagFilter()) : QList<Poi>();
        });
        slot->watch(holder, &PoiNotifier::changed);
        // The filter is shared by all venues, so one change of it makes every cached filtered list
        // stale.
        slot->watch(registry, &PoiRegistry::poiTagFilterChanged);
    }
    return slot.get();
}
