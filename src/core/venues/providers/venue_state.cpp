/*
 * Keeps the values behind the venue screens in step with the venue list, the catches, the filters
 * and the catalogue service. A change of venues or catches runs recomputeMatches and then
 * recomputeFiltered, while a change of the venue filters runs only the second, on the indices
 * already stored. The classes that wait for a coroutine share one pattern: a counter goes up with
 * each request, and an answer that no longer fits the counter is dropped. Services and source
 * objects are held by reference and must outlive the objects here.
 */
#include "venues/providers/venue_state.h"

#include "utils/log.h"

#include <QPointer>

// ---- VenueDerivedState ------------------------------------------------------------------------

VenueDerivedState::VenueDerivedState(const VenueListNotifier &venues, const VenueFilterState &filters,
                                     const VenueCatchFilterState &catchFilters, QObject *parent)
    : QObject(parent), m_venues(venues), m_filters(filters), m_catchFilters(catchFilters)
{
    connect(&venues, &VenueListNotifier::venuesChanged, this, &VenueDerivedState::recomputeMatches);
    connect(&filters, &VenueFilterState::changed, this, &VenueDerivedState::recomputeFiltered);
    // The catch filters need no recompute because filteredVenueCatchesOf applies them on each
    // call; their signal is only passed on.
    connect(&catchFilters, &VenueCatchFilterState::changed, this, &VenueDerivedState::venueCatchFiltersChanged);
    // The list may already hold venues, and no signal is due for those, so the first values are
    // computed here.
    recomputeMatches();
}

void VenueDerivedState::setCatches(QList<Catch> catches)
{
    m_catches = std::move(catches);
    recomputeMatches();
}

void VenueDerivedState::recomputeMatches()
{
    const QList<Venue> &venues = m_venues.venues();
    // Entry i of m_catchIndices holds the positions in m_catches that belong to venue i. The
    // recent venues are picked from it, so it has to come first.
    m_catchIndices = venueCatchIndices(venues, m_catches);
    m_recentIndices = recentVenueIndices(venues, m_catches, m_catchIndices);
    m_recent.clear();
    for (int i : m_recentIndices)
        m_recent.append(venues[i]);
    m_species = venueFishSpecies(venues);
    m_regions = venueRegions(venues);
    m_unmatched = ::unmatchedCatchLocations(venues, m_catches);
    Q_EMIT venueCatchesChanged();
    recomputeFiltered();
}

void VenueDerivedState::recomputeFiltered()
{
    const QList<Venue> &venues = m_venues.venues();
    // Uses the indices left by the last recomputeMatches, so the venue list must be the one they
    // were made from. A venue past their end counts as having no catches.
    const QList<int> order = filteredVenueIndices(venues, m_filters.filters(), m_recentIndices, [this](int i) {
        return i < m_catchIndices.size() && !m_catchIndices[i].isEmpty();
    });
    m_filtered.clear();
    for (int i : order)
        m_filtered.append(venues[i]);
    Q_EMIT filteredVenuesChanged();
}

int VenueDerivedState::indexOf(const Venue &venue) const
{
    // Compares addresses, not values: only a reference into the notifier's own list is found. A
    // copy of the same venue gives -1, and venueCatchesOf then goes by distance.
    const QList<Venue> &venues = m_venues.venues();
    for (int i = 0; i < venues.size(); ++i)
        if (&venues[i] == &venue)
            return i;
    return -1;
}

QList<Catch> VenueDerivedState::venueCatchesAt(int index) const
{
    QList<Catch> out;
    if (index < 0 || index >= m_catchIndices.size())
        return out;
    for (int i : m_catchIndices[index])
        out.append(m_catches[i]);
    return out;
}

QList<Catch> VenueDerivedState::venueCatchesOf(const Venue &venue) const
{
    const int index = indexOf(venue);
    return index >= 0 ? venueCatchesAt(index) : venueCatches(venue, m_catches);
}

QList<Catch> VenueDerivedState::filteredVenueCatchesOf(const Venue &venue) const
{
    return filterVenueCatches(venueCatchesOf(venue), m_catchFilters.filters());
}

QStringList VenueDerivedState::venueCatchSpeciesOf(const Venue &venue) const
{
    return venueCatchSpeciesList(venueCatchesOf(venue));
}

QStringList VenueDerivedState::venueCatchMethodsOf(const Venue &venue) const
{
    return venueCatchMethodsList(venueCatchesOf(venue));
}

// ---- ViewportVenuesNotifier -------------------------------------------------------------------

ViewportVenuesNotifier::ViewportVenuesNotifier(Query query, QObject *parent)
    : QObject(parent), m_query(std::move(query))
{
}

ViewportVenuesNotifier::ViewportVenuesNotifier(VenueStorageService &storage, QObject *parent)
    : ViewportVenuesNotifier(
          [&storage](double n, double e, double s, double w) { return storage.findInBounds(n, e, s, w); }, parent)
{
}

void ViewportVenuesNotifier::setBounds(double north, double south, double east, double west)
{
    // Requests are numbered so that the latest one wins. If requests 1 and 2 are running and 2
    // answers first, the later answer of 1 finds m_counter at 2 and is dropped.
    const quint64 request = ++m_counter;
    // The lambda captures nothing: its closure is gone when setBounds returns, but the parameters
    // are kept in the coroutine's frame and live on. The QPointer turns null if the notifier is
    // destroyed during the wait.
    auto run = [](QPointer<ViewportVenuesNotifier> self, QCoro::Task<QList<Venue>> task,
                  quint64 request) -> QCoro::Task<void> {
        try {
            QList<Venue> answer = co_await std::move(task);
            if (self && self->m_counter == request) {
                self->m_venues = std::move(answer);
                Q_EMIT self->venuesChanged();
            }
        } catch (const std::exception &e) {
            // A failed query leaves the earlier venues in place and emits nothing.
            Log::warn(QStringLiteral("VenuesInViewport"), QStringLiteral("findInBounds failed"), e);
        }
    };
    // The query takes north, east, south, west, another order than setBounds has.
    QCoro::connect(run(QPointer<ViewportVenuesNotifier>(this), m_query(north, east, south, west), request), this,
                   [] {});
}

void ViewportVenuesNotifier::reset()
{
    // Raising the counter makes an answer still on its way miss the check in setBounds, so it
    // cannot refill the emptied list.
    ++m_counter;
    m_venues.clear();
    Q_EMIT venuesChanged();
}

void ViewportVenuesNotifier::libraryRootChanged(const std::optional<QString> &root)
{
    // The first call only records the root. Told A, then A, then B, the list is emptied once, at
    // B; m_rootKnown keeps a first root from counting as a change from none.
    const bool changed = m_rootKnown && root != m_root;
    m_root = root;
    m_rootKnown = true;
    if (changed)
        reset();
}

// ---- SharedVenueBrowser -----------------------------------------------------------------------

SharedVenueBrowser::SharedVenueBrowser(const VenueApiService &api, QString homeCountry, QObject *parent)
    : QObject(parent), m_api(api), m_homeCountry(std::move(homeCountry))
{
    refresh();
}

void SharedVenueBrowser::setSearch(const QString &text)
{
    // Like the setters below, does nothing on an unchanged value, so writing the same text again
    // sends no second request.
    if (text == m_search)
        return;
    m_search = text;
    refresh();
}

void SharedVenueBrowser::setTypeFilter(std::optional<VenueType> type)
{
    if (type == m_type)
        return;
    m_type = type;
    refresh();
}

void SharedVenueBrowser::setRegionFilter(std::optional<QString> region)
{
    if (region == m_region)
        return;
    m_region = std::move(region);
    refresh();
}

void SharedVenueBrowser::setCountryFilter(std::optional<QString> country)
{
    if (country == m_country)
        return;
    m_country = std::move(country);
    refresh();
}

void SharedVenueBrowser::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    refresh();
}

void SharedVenueBrowser::setHomeCountry(const QString &country)
{
    if (country == m_homeCountry)
        return;
    m_homeCountry = country;
    refresh();
}

std::optional<QString> SharedVenueBrowser::effectiveCountry() const
{
    // A chosen country wins over the home country, even when it is empty: with home NL, no choice
    // gives NL, while an empty choice gives none.
    const QString country = m_country ? *m_country : m_homeCountry;
    if (country.isEmpty())
        return std::nullopt;
    return country;
}

void SharedVenueBrowser::refresh()
{
    const quint64 generation = ++m_generation;
    // m_result keeps the previous page while loading and after a failure, so a reader must look at
    // status() as well.
    m_status = AsyncStatus::Loading;
    Q_EMIT resultChanged();
    auto run = [](QPointer<SharedVenueBrowser> self, QCoro::Task<VenueSearchResult> task,
                  quint64 generation) -> QCoro::Task<void> {
        std::optional<VenueSearchResult> result;
        QString error;
        try {
            result = co_await std::move(task);
        } catch (const std::exception &e) {
            error = ::errorText(e);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (result) {
            self->m_result = std::move(*result);
            self->m_error.clear();
            self->m_status = AsyncStatus::Ready;
        } else {
            self->m_error = error;
            self->m_status = AsyncStatus::Failed;
        }
        Q_EMIT self->resultChanged();
    };
    QCoro::connect(run(QPointer<SharedVenueBrowser>(this),
                       m_api.searchVenues(effectiveCountry(), m_search, m_type, m_region, m_page, kPageSize),
                       generation),
                   this, [] {});
}

// ---- VenueUpdateCheck -------------------------------------------------------------------------

VenueUpdateCheck::VenueUpdateCheck(const VenueApiService &api, const VenueListNotifier &venues, QObject *parent)
    : QObject(parent), m_api(api), m_venues(venues)
{
    connect(&venues, &VenueListNotifier::venuesChanged, this, &VenueUpdateCheck::refresh);
    refresh();
}

void VenueUpdateCheck::refresh()
{
    // Raised before the empty case as well: if the last downloaded venue goes while request 4
    // runs, the counter moves to 5 and the answer to 4 cannot bring back ids.
    const quint64 generation = ++m_generation;
    const QList<IdAndVersion> entries = venuesToCheckForUpdates(m_venues.venues());
    if (entries.isEmpty()) {
        m_ids.clear();
        m_error.clear();
        m_status = AsyncStatus::Ready;
        Q_EMIT resultChanged();
        return;
    }
    m_status = AsyncStatus::Loading;
    Q_EMIT resultChanged();
    auto run = [](QPointer<VenueUpdateCheck> self, QCoro::Task<QSet<QString>> task,
                  quint64 generation) -> QCoro::Task<void> {
        std::optional<QSet<QString>> ids;
        QString error;
        try {
            ids = co_await std::move(task);
        } catch (const std::exception &e) {
            error = ::errorText(e);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (ids) {
            self->m_ids = std::move(*ids);
            self->m_status = AsyncStatus::Ready;
        } else {
            self->m_error = error;
            self->m_status = AsyncStatus::Failed;
        }
        Q_EMIT self->resultChanged();
    };
    QCoro::connect(run(QPointer<VenueUpdateCheck>(this), m_api.checkUpdates(entries), generation), this, [] {});
}

// ---- SuggestedVenuesState ---------------------------------------------------------------------

SuggestedVenuesState::SuggestedVenuesState(const VenueApiService &api, const VenueListNotifier &venues,
                                           const VenueDerivedState &derived, QObject *parent)
    : QObject(parent), m_api(api), m_venues(venues), m_derived(derived)
{
    // This signal follows both a new venue list and a new catch list, so one connection covers
    // both inputs.
    connect(&derived, &VenueDerivedState::venueCatchesChanged, this, &SuggestedVenuesState::refresh);
    refresh();
}

void SuggestedVenuesState::refresh()
{
    const quint64 generation = ++m_generation;
    m_status = AsyncStatus::Loading;
    Q_EMIT resultChanged();
    const VenueApiService *api = &m_api;
    // Captures the service pointer, not this, so lookups still running after this object is
    // destroyed touch only the service.
    NearbyLookup lookup = [api](double lat, double lng) { return api->findNearbyVenues(lat, lng); };
    auto run = [](QPointer<SuggestedVenuesState> self, QCoro::Task<QList<VenuePackage>> task,
                  quint64 generation) -> QCoro::Task<void> {
        std::optional<QList<VenuePackage>> packages;
        QString error;
        try {
            packages = co_await std::move(task);
        } catch (const std::exception &e) {
            // A failed nearby lookup does not arrive here: suggestedVenues logs it and goes on
            // with the next cluster.
            error = ::errorText(e);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (packages) {
            self->m_packages = std::move(*packages);
            self->m_status = AsyncStatus::Ready;
        } else {
            self->m_error = error;
            self->m_status = AsyncStatus::Failed;
        }
        Q_EMIT self->resultChanged();
    };
    QCoro::connect(run(QPointer<SuggestedVenuesState>(this),
                       suggestedVenues(m_venues.venues(), m_derived.catches(), std::move(lookup)), generation),
                   this, [] {});
}

// ---- First-run prompt -------------------------------------------------------------------------

bool shouldShowFirstRunCatalogPrompt(const PreferenceStore &store)
{
    // A missing entry counts as not shown: no stored value gives false, and the prompt is due.
    return !store.getBool(QString::fromLatin1(kFirstRunPromptKey)).value_or(false);
}

void markFirstRunCatalogPromptShown(PreferenceStore &store)
{
    store.setBool(QString::fromLatin1(kFirstRunPromptKey), true);
}
