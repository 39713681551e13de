#pragma once
// Observable venue state beside the venue list: the venues screen's filters and the values derived
// from the venue and catch lists, the venue catch filters, the map viewport's venues, the shared
// catalogue browser, the update check, the catalogue suggestions and the first-run prompt flag.

#include "services/preference_store.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_api_service.h"

#include <QObject>
#include <QSet>
#include <QVariant>

#include <functional>
#include <optional>

// The six filters of the venues screen. None of them is stored.
class VenueFilterState : public QObject {
    Q_OBJECT
    // QML side: a type filter is a VenueType index or -1; region and species are null for none.
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(int typeFilter READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(QVariant regionFilter READ regionVariant WRITE setRegionVariant NOTIFY changed)
    Q_PROPERTY(QVariant speciesFilter READ speciesVariant WRITE setSpeciesVariant NOTIFY changed)
    Q_PROPERTY(bool withCatches READ withCatches WRITE setWithCatchesFilter NOTIFY changed)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY changed)
public:
    using QObject::QObject;
    QString searchQuery() const { return m_filters.searchQuery; }
    int typeIndex() const { return m_filters.type ? int(*m_filters.type) : -1; }
    void setTypeIndex(int index)
    {
        setTypeFilter(index >= 0 && index < int(kAllVenueTypes.size()) ? std::optional<VenueType>(VenueType(index))
                                                                       : std::nullopt);
    }
    QVariant regionVariant() const { return m_filters.region ? QVariant(*m_filters.region) : QVariant(); }
    void setRegionVariant(const QVariant &v) { setRegionFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    QVariant speciesVariant() const { return m_filters.species ? QVariant(*m_filters.species) : QVariant(); }
    void setSpeciesVariant(const QVariant &v) { setSpeciesFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    bool withCatches() const { return m_filters.withCatches; }
    bool showHidden() const { return m_filters.showHidden; }
    const VenueListFilters &filters() const { return m_filters; }
    void setSearchQuery(const QString &q) { update([&](auto &f) { f.searchQuery = q; }); }
    void setTypeFilter(std::optional<VenueType> t) { update([&](auto &f) { f.type = t; }); }
    void setRegionFilter(std::optional<QString> r) { update([&](auto &f) { f.region = std::move(r); }); }
    void setSpeciesFilter(std::optional<QString> s) { update([&](auto &f) { f.species = std::move(s); }); }
    void setWithCatchesFilter(bool on) { update([&](auto &f) { f.withCatches = on; }); }
    void setShowHidden(bool on) { update([&](auto &f) { f.showHidden = on; }); }
Q_SIGNALS:
    void changed();

private:
    template <typename F>
    void update(F &&change)
    {
        VenueListFilters next = m_filters;
        change(next);
        if (next == m_filters)
            return;
        m_filters = std::move(next);
        Q_EMIT changed();
    }
    VenueListFilters m_filters;
};

// Sort and the three filters of a venue's catches: one set for the whole application.
class VenueCatchFilterState : public QObject {
    Q_OBJECT
    // QML side: sort 0 = mostRecent, 1 = heaviest; species, method and month (1..12) are null for none.
    Q_PROPERTY(int sort READ sortIndex WRITE setSortIndex NOTIFY changed)
    Q_PROPERTY(QVariant speciesFilter READ speciesVariant WRITE setSpeciesVariant NOTIFY changed)
    Q_PROPERTY(QVariant methodFilter READ methodVariant WRITE setMethodVariant NOTIFY changed)
    Q_PROPERTY(QVariant monthFilter READ monthVariant WRITE setMonthVariant NOTIFY changed)
public:
    using QObject::QObject;
    int sortIndex() const { return int(m_filters.sort); }
    void setSortIndex(int i) { setSort(i == 1 ? VenueCatchSort::heaviest : VenueCatchSort::mostRecent); }
    QVariant speciesVariant() const { return m_filters.species ? QVariant(*m_filters.species) : QVariant(); }
    void setSpeciesVariant(const QVariant &v) { setSpeciesFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    QVariant methodVariant() const { return m_filters.method ? QVariant(*m_filters.method) : QVariant(); }
    void setMethodVariant(const QVariant &v) { setMethodFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    QVariant monthVariant() const { return m_filters.month ? QVariant(*m_filters.month) : QVariant(); }
    void setMonthVariant(const QVariant &v)
    {
        const int m = v.isNull() ? 0 : v.toInt();
        setMonthFilter(m >= 1 && m <= 12 ? std::optional<int>(m) : std::nullopt);
    }
    const VenueCatchFilters &filters() const { return m_filters; }
    void setSort(VenueCatchSort s) { update([&](auto &f) { f.sort = s; }); }
    void setSpeciesFilter(std::optional<QString> s) { update([&](auto &f) { f.species = std::move(s); }); }
    void setMethodFilter(std::optional<QString> m) { update([&](auto &f) { f.method = std::move(m); }); }
    void setMonthFilter(std::optional<int> m) { update([&](auto &f) { f.month = m; }); }
Q_SIGNALS:
    void changed();

private:
    template <typename F>
    void update(F &&change)
    {
        VenueCatchFilters next = m_filters;
        change(next);
        if (next == m_filters)
            return;
        m_filters = std::move(next);
        Q_EMIT changed();
    }
    VenueCatchFilters m_filters;
};

// Values derived from the venue list, the catch list and the filters; recomputed when they change.
class VenueDerivedState : public QObject {
    Q_OBJECT
public:
    VenueDerivedState(const VenueListNotifier &venues, const VenueFilterState &filters,
                      const VenueCatchFilterState &catchFilters, QObject *parent = nullptr);

    // The journal's catch list (wired to the journal state).
    void setCatches(QList<Catch> catches);
    const QList<Catch> &catches() const { return m_catches; }

    const QList<Venue> &filteredVenues() const { return m_filtered; }
    const QList<Venue> &recentVenues() const { return m_recent; }
    const QStringList &fishSpecies() const { return m_species; }
    const QStringList &regions() const { return m_regions; }
    const QList<GeoPosition> &unmatchedCatchLocations() const { return m_unmatched; }

    // Catches of the venue at `index` of the venue list, in catch order.
    QList<Catch> venueCatchesAt(int index) const;
    // Catches of any venue (by position; for venues outside the list too).
    QList<Catch> venueCatchesOf(const Venue &venue) const;
    QList<Catch> filteredVenueCatchesOf(const Venue &venue) const;
    QStringList venueCatchSpeciesOf(const Venue &venue) const;
    QStringList venueCatchMethodsOf(const Venue &venue) const;

Q_SIGNALS:
    void venueCatchesChanged(); // catches of venues, recent venues, unmatched locations
    void filteredVenuesChanged();
    void venueCatchFiltersChanged();

private:
    void recomputeMatches();
    void recomputeFiltered();
    int indexOf(const Venue &venue) const;

    const VenueListNotifier &m_venues;
    const VenueFilterState &m_filters;
    const VenueCatchFilterState &m_catchFilters;
    QList<Catch> m_catches;
    QList<QList<int>> m_catchIndices;
    QList<int> m_recentIndices;
    QList<Venue> m_recent;
    QList<Venue> m_filtered;
    QStringList m_species;
    QStringList m_regions;
    QList<GeoPosition> m_unmatched;
};

// The stored venues inside the map viewport. A request counter drops answers that a later request
// has superseded. Log tag "VenuesInViewport".
class ViewportVenuesNotifier : public QObject {
    Q_OBJECT
public:
    using Query = std::function<QCoro::Task<QList<Venue>>(double north, double east, double south, double west)>;
    explicit ViewportVenuesNotifier(Query query, QObject *parent = nullptr);
    // Asks the venue store's findInBounds.
    explicit ViewportVenuesNotifier(VenueStorageService &storage, QObject *parent = nullptr);

    const QList<Venue> &venues() const { return m_venues; }
    quint64 requestCount() const { return m_counter; }

    void setBounds(double north, double south, double east, double west);
    void reset();
    // Wired to the settings: any change of the library root empties the list.
    void libraryRootChanged(const std::optional<QString> &root);

Q_SIGNALS:
    void venuesChanged();

private:
    Query m_query;
    QList<Venue> m_venues;
    quint64 m_counter = 0;
    std::optional<QString> m_root;
    bool m_rootKnown = false;
};

// An asynchronous derived value: loading, a value, or an error text.
enum class AsyncStatus { Loading, Ready, Failed };

// The shared catalogue browser: its search text, filters and page, and the current result page.
class SharedVenueBrowser : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    SharedVenueBrowser(const VenueApiService &api, QString homeCountry, QObject *parent = nullptr);

    void setSearch(const QString &text);
    void setTypeFilter(std::optional<VenueType> type);
    void setRegionFilter(std::optional<QString> region);
    void setCountryFilter(std::optional<QString> country);
    void setPage(int page);
    void setHomeCountry(const QString &country);

    AsyncStatus status() const { return m_status; }
    const VenueSearchResult &result() const { return m_result; }
    const QString &errorText() const { return m_error; }
    int page() const { return m_page; }
    // The country the next request asks for (none when empty).
    std::optional<QString> effectiveCountry() const;

    // Starts the request; called on every change (and once by the constructor).
    void refresh();

Q_SIGNALS:
    void resultChanged();

private:
    const VenueApiService &m_api;
    QString m_search;
    std::optional<VenueType> m_type;
    std::optional<QString> m_region;
    std::optional<QString> m_country;
    int m_page = 0;
    QString m_homeCountry;
    AsyncStatus m_status = AsyncStatus::Loading;
    VenueSearchResult m_result;
    QString m_error;
    quint64 m_generation = 0;
};

// Downloaded venues that have a newer catalogue version. Exists while a screen watches it.
class VenueUpdateCheck : public QObject {
    Q_OBJECT
public:
    VenueUpdateCheck(const VenueApiService &api, const VenueListNotifier &venues, QObject *parent = nullptr);
    AsyncStatus status() const { return m_status; }
    const QSet<QString> &ids() const { return m_ids; }
    const QString &errorText() const { return m_error; }
    void refresh();
Q_SIGNALS:
    void resultChanged();

private:
    const VenueApiService &m_api;
    const VenueListNotifier &m_venues;
    AsyncStatus m_status = AsyncStatus::Loading;
    QSet<QString> m_ids;
    QString m_error;
    quint64 m_generation = 0;
};

// Catalogue venues suggested for catches near no stored venue; asks again on every change.
class SuggestedVenuesState : public QObject {
    Q_OBJECT
public:
    SuggestedVenuesState(const VenueApiService &api, const VenueListNotifier &venues,
                         const VenueDerivedState &derived, QObject *parent = nullptr);
    AsyncStatus status() const { return m_status; }
    const QList<VenuePackage> &packages() const { return m_packages; }
    const QString &errorText() const { return m_error; }
    void refresh();
Q_SIGNALS:
    void resultChanged();

private:
    const VenueApiService &m_api;
    const VenueListNotifier &m_venues;
    const VenueDerivedState &m_derived;
    AsyncStatus m_status = AsyncStatus::Loading;
    QList<VenuePackage> m_packages;
    QString m_error;
    quint64 m_generation = 0;
};

// The first-run catalogue prompt, remembered under "venue_first_run_prompt_shown".
inline constexpr const char *kFirstRunPromptKey = "venue_first_run_prompt_shown";
bool shouldShowFirstRunCatalogPrompt(const PreferenceStore &store);
void markFirstRunCatalogPromptShown(PreferenceStore &store);
