#pragma once
// TripFilterState: the trips screen's filter (year, venue, species), one for the process, and the
// values derived from it and from the journal's list of days. Each derived value is recomputed
// only when the list of days or a filter value changed since it was last read.
//
// It owns the cached list of days (TripList) it works on.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

#include "domain/trip_search.h"
#include "providers/derived_value.h"
#include "providers/trip_list.h"

class CatchNotifier;
class FishingTripNotifier;

class TripFilterState : public QObject {
    Q_OBJECT
    // The filter values; undefined while not set.
    Q_PROPERTY(QVariant year READ yearValue NOTIFY filtersChanged)
    Q_PROPERTY(QVariant venue READ venueValue NOTIFY filtersChanged)
    Q_PROPERTY(QVariant species READ speciesValue NOTIFY filtersChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY filtersChanged)
    // What the filter panel offers, from every trip (the filter set aside).
    Q_PROPERTY(QList<int> years READ years NOTIFY tripsChanged)
    Q_PROPERTY(QStringList venueNames READ venueNames NOTIFY tripsChanged)
    Q_PROPERTY(QStringList speciesList READ speciesList NOTIFY tripsChanged)
    Q_PROPERTY(int tripsWithoutVenueCount READ tripsWithoutVenueCount NOTIFY tripsChanged)
    Q_PROPERTY(bool journalEmpty READ journalEmpty NOTIFY tripsChanged)
    // The trips and catches of the current library are read (see JournalHolder::isLoaded): until
    // then journalEmpty says nothing.
    Q_PROPERTY(bool journalLoaded READ journalLoaded NOTIFY journalLoadedChanged)

public:
    TripFilterState(FishingTripNotifier &trips, CatchNotifier &catches, QObject *parent = nullptr,
                    int notifyIntervalMs = TripList::kDefaultNotifyIntervalMs);
    ~TripFilterState() override;

    const TripFilters &filters() const { return m_filters; }
    void setYearFilter(std::optional<int> year);
    void setVenueFilter(std::optional<QString> venue);
    void setSpeciesFilter(std::optional<QString> species);

    // QML: a chip selected sets its value; undefined or null clears the filter.
    Q_INVOKABLE void setYear(const QVariant &year);
    Q_INVOKABLE void setVenue(const QVariant &venue);
    Q_INVOKABLE void setSpecies(const QVariant &species);
    // Every filter value cleared.
    Q_INVOKABLE void clearAll();

    QVariant yearValue() const;
    QVariant venueValue() const;
    QVariant speciesValue() const;
    // tripFilterActiveProvider
    bool isActive() const { return m_filters.isActive(); }

    // tripListProvider, unfiltered.
    const QList<TripWithCatches> &tripList() const { return m_tripList.value(); }
    TripList &tripListSource() { return m_tripList; }
    // filteredTripListProvider: the unfiltered list itself while no filter is set.
    const QList<TripWithCatches> &filteredTripList() const { return m_filtered.value(); }
    // filteredCalendarTripsProvider(year, month): the month's days of the filtered list while a
    // filter is set, else of the unfiltered list. Kept per month once asked for.
    const TripsByDay &filteredCalendarTrips(int year, int month);
    const QList<int> &years() const { return m_years.value(); }
    const QStringList &venueNames() const { return m_venueNames.value(); }
    const QStringList &speciesList() const { return m_species.value(); }
    // Newest first.
    const QList<TripWithCatches> &tripsWithoutVenue() const { return m_withoutVenue.value(); }
    int tripsWithoutVenueCount() const { return int(tripsWithoutVenue().size()); }
    bool journalEmpty() const { return tripList().isEmpty(); }
    bool journalLoaded() const;

Q_SIGNALS:
    void filtersChanged();
    // The journal's list of days changed.
    void tripsChanged();
    void journalLoadedChanged();
    // The filtered list (and so every filtered month) may have changed.
    void filteredChanged();

private:
    void setFilters(const TripFilters &next);

    FishingTripNotifier &m_trips;
    CatchNotifier &m_catches;
    bool m_journalLoaded = false;
    TripList m_tripList;
    TripFilters m_filters;
    DerivedValue<QList<TripWithCatches>> m_filtered;
    DerivedValue<QList<int>> m_years;
    DerivedValue<QStringList> m_venueNames;
    DerivedValue<QStringList> m_species;
    DerivedValue<QList<TripWithCatches>> m_withoutVenue;
    // Months are made again when read after a change of the list or of a filter: `m_generation`
    // counts those changes and is raised before anyone hears of them.
    struct Month {
        quint64 generation = 0;
        TripsByDay trips;
    };
    quint64 m_generation = 1;
    std::map<std::pair<int, int>, Month> m_months;
};
