/*
 * Feeds the venues destination from the application's services. Getters read the services' current
 * values on demand, and the signals connected in attach() come out as this object's own notify
 * signals, so bindings read again. Filter edits go the other way, into the shared filter object,
 * and return as filtersChanged. "Update All" runs as a coroutine that outlasts the call and
 * reports through signals. Until attach() has run, the getters that need the services give empty
 * or neutral values.
 */
#include "venues_screen_state.h"

#include "domain/venue_profile.h"

#include <QQmlEngine>

#include "app/app_services.h"
#include "app/qml_singletons.h"
#include "utils/coro.h"
#include "venues/portal_links.h"
#include "venues/providers/suggested_venues_state.h"
#include "venues/services/venue_download.h"

QString venueCountText(int count)
{
    // The first arg() fills %1 and the second fills %2, so the order of the calls matters. A count
    // of 0 takes the plural: "0 venues".
    return QStringLiteral("%1 venue%2").arg(count).arg(count == 1 ? "" : "s");
}

QString venueUpdatesTitle(int count)
{
    return QStringLiteral("%1 venue update%2 available").arg(count).arg(count == 1 ? "" : "s");
}

QString venueUpdateNames(const QList<Venue> &venues, const QSet<QString> &ids)
{
    QStringList names;
    // Walking the list rather than the set gives a stable order, because QSet iterates in no
    // defined order.
    for (const Venue &v : venues) {
        if (ids.contains(v.id))
            names.append(v.name);
    }
    if (names.isEmpty())
        return {};
    // Five matches A to E give "A, B, C +2 more"; two give "A, B", as mid() accepts a shorter
    // list.
    QString text = names.mid(0, 3).join(QStringLiteral(", "));
    if (names.size() > 3)
        text += QStringLiteral(" +%1 more").arg(names.size() - 3);
    return text;
}

VenuesScreenState::VenuesScreenState(QObject *parent) : QObject(parent) {}

// Defined here because the header merely forward-declares SuggestedVenuesState, and unique_ptr
// needs the full type to delete it.
VenuesScreenState::~VenuesScreenState() = default;

void VenuesScreenState::componentComplete()
{
    // Without a QML engine nothing is attached here, and attach() has to be called directly.
    if (QQmlEngine *engine = qmlEngine(this))
        attach(servicesOf(engine));
}

void VenuesScreenState::attach(AppServices &services)
{
    // A second call must not get past this point, or the signals would be connected twice.
    if (m_app)
        return;
    m_app = &services;
    connect(&services.venueFilters(), &VenueFilterState::changed, this, &VenuesScreenState::filtersChanged);
    connect(&services.venueDerived(), &VenueDerivedState::filteredVenuesChanged, this,
            &VenuesScreenState::refreshList);
    connect(&services.venueList(), &VenueListNotifier::venuesChanged, this, &VenuesScreenState::refreshList);
    connect(&services.settings(), &SettingsNotifier::stateChanged, this, &VenuesScreenState::settingsChanged);
    VenueUpdateCheck &check = services.venueUpdateCheck();
    connect(&check, &AsyncQuery::resultChanged, this, &VenuesScreenState::updatesChanged);
    // The banner's names are looked up in the venue list, so a list change has to refresh them
    // even when the check's result stays the same.
    connect(&services.venueList(), &VenueListNotifier::venuesChanged, this, &VenuesScreenState::updatesChanged);
    m_suggested = std::make_unique<SuggestedVenuesState>(services.venueApi(), services.venueList(),
                                                         services.venueDerived());
    connect(m_suggested.get(), &AsyncQuery::resultChanged, this, [this] {
        // Any status other than Ready empties the rows, so packages from an earlier result do not
        // stay on screen during a reload or after an error.
        m_suggestions.setPackages(m_suggested->status() == AsyncStatus::Ready ? m_suggested->packages()
                                                                              : QList<VenuePackage>());
        Q_EMIT suggestionsChanged();
    });
    connect(&services.venueDerived(), &VenueDerivedState::venueCatchesChanged, this,
            &VenuesScreenState::suggestionsChanged);
    // Bindings evaluated before this point have read the empty values, so the notify signals are
    // sent once by hand; refreshList() sends listChanged itself.
    refreshList();
    Q_EMIT servicesChanged();
    Q_EMIT filtersChanged();
    Q_EMIT settingsChanged();
    Q_EMIT updatesChanged();
    Q_EMIT suggestionsChanged();
}

void VenuesScreenState::refreshList()
{
    if (!m_app)
        return;
    // The model is filled before the signal, because countText() and emptyState() count its rows
    // when they are read again.
    m_list.setVenues(m_app->venueDerived().filteredVenues());
    Q_EMIT listChanged();
}

void VenuesScreenState::setTab(int tab)
{
    // The valid tabs are 0 and 1; another number leaves the current tab as it is.
    if (tab == m_tab || tab < 0 || tab > 1)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void VenuesScreenState::setFiltersShown(bool shown)
{
    if (shown == m_filtersShown)
        return;
    m_filtersShown = shown;
    Q_EMIT filtersShownChanged();
}

QString VenuesScreenState::searchText() const
{
    return m_app ? m_app->venueFilters().searchQuery() : QString();
}

void VenuesScreenState::setSearchText(const QString &text)
{
    if (m_app)
        m_app->venueFilters().setSearchQuery(text);
}

VenueFilterState *VenuesScreenState::filters() const
{
    return m_app ? &m_app->venueFilters() : nullptr;
}

bool VenuesScreenState::anyFilterActive() const
{
    if (!m_app)
        return false;
    const VenueListFilters &f = m_app->venueFilters().filters();
    // The first three are tested for holding a value, not for the value itself. clearAllFilters()
    // resets the same six filters, so a new one belongs in both places.
    return f.type || f.region || f.species || f.withCatches || f.showHidden || !f.searchQuery.isEmpty();
}

int VenuesScreenState::typeFilter() const
{
    return m_app ? m_app->venueFilters().typeIndex() : -1;
}

QVariantList VenuesScreenState::venueTypes() const
{
    QVariantList out;
    for (VenueType t : kAllVenueTypes) {
        out.append(QVariantMap{{QStringLiteral("index"), int(t)},
                               {QStringLiteral("name"), venueTypeName(t)},
                               {QStringLiteral("label"), venueTypeLabel(t)},
                               {QStringLiteral("icon"), venueTypeIcon(t)},
                               {QStringLiteral("color"), venueTypeColorHex(t)}});
    }
    return out;
}

QStringList VenuesScreenState::regions() const
{
    return m_app ? m_app->venueDerived().regions() : QStringList();
}

QStringList VenuesScreenState::species() const
{
    return m_app ? m_app->venueDerived().fishSpecies() : QStringList();
}

QString VenuesScreenState::emptyState() const
{
    // The rows decide first, then the filters tell the two empty cases apart. Before attaching,
    // the answer is "none", since no filter counts as active.
    if (m_list.rowCount() > 0)
        return {};
    return anyFilterActive() ? QStringLiteral("filtered") : QStringLiteral("none");
}

bool VenuesScreenState::tilesEnabled() const
{
    return m_app && m_app->settings().mapTilesEnabled();
}

bool VenuesScreenState::updatesShown() const
{
    if (!m_app || m_updatesDismissed)
        return false;
    VenueUpdateCheck &check = m_app->venueUpdateCheck();
    // The banner needs a finished check with at least one id, so it is hidden while a check loads
    // or after it failed.
    return check.status() == AsyncStatus::Ready && !check.ids().isEmpty();
}

QString VenuesScreenState::updatesTitle() const
{
    return m_app ? venueUpdatesTitle(int(m_app->venueUpdateCheck().ids().size())) : QString();
}

QString VenuesScreenState::updatesNames() const
{
    return m_app ? venueUpdateNames(m_app->venueList().venues(), m_app->venueUpdateCheck().ids()) : QString();
}

bool VenuesScreenState::suggestionsShown() const
{
    if (!m_app || m_suggestionsDismissed || !m_suggested)
        return false;
    const AsyncStatus status = m_suggested->status();
    // An error still passes, because the catch locations do not come from the suggestions query.
    // In that case the suggestion rows are empty and the locations alone can show the banner.
    if (status != AsyncStatus::Ready && status != AsyncStatus::Error)
        return false;
    return m_suggestions.rowCount() > 0 || !m_app->venueDerived().unmatchedCatchLocations().isEmpty();
}

QVariantList VenuesScreenState::detectLocations() const
{
    QVariantList out;
    if (!m_app)
        return out;
    for (const GeoPosition &p : m_app->venueDerived().unmatchedCatchLocations()) {
        // The text is rounded to three decimals for display (53.12345, -8.45612 gives "53.123,
        // -8.456"), while the two numbers keep their full precision.
        out.append(QVariantMap{
            {QStringLiteral("latitude"), p.latitude},
            {QStringLiteral("longitude"), p.longitude},
            {QStringLiteral("text"),
             QString::number(p.latitude, 'f', 3) + QStringLiteral(", ") + QString::number(p.longitude, 'f', 3)}});
    }
    return out;
}

void VenuesScreenState::toggleType(int index)
{
    if (!m_app)
        return;
    VenueFilterState &f = m_app->venueFilters();
    // -1 stands for no type. With type 2 set, index 2 clears it and index 4 switches to 4.
    f.setTypeIndex(f.typeIndex() == index ? -1 : index);
}

void VenuesScreenState::clearType()
{
    if (m_app)
        m_app->venueFilters().setTypeIndex(-1);
}

void VenuesScreenState::clearAllFilters()
{
    if (!m_app)
        return;
    VenueFilterState &f = m_app->venueFilters();
    f.setTypeFilter(std::nullopt);
    f.setRegionFilter(std::nullopt);
    f.setSpeciesFilter(std::nullopt);
    f.setWithCatchesFilter(false);
    f.setShowHidden(false);
    f.setSearchQuery(QString());
}

void VenuesScreenState::dismissUpdates()
{
    // Nothing sets this flag back, so the banner stays dismissed for the life of this object, even
    // when a later check finds updates.
    m_updatesDismissed = true;
    Q_EMIT updatesChanged();
}

void VenuesScreenState::updateAll()
{
    // The flag stays set until the coroutine ends, which keeps a second tap from starting a
    // parallel update.
    if (!m_app || m_updating)
        return;
    m_updating = true;
    Q_EMIT updatesChanged();
    // The set's order as the service answered it is not kept; the venue list's order is used.
    QStringList ids;
    const QSet<QString> &wanted = m_app->venueUpdateCheck().ids();
    for (const Venue &v : m_app->venueList().venues()) {
        if (wanted.contains(v.id) && !ids.contains(v.id))
            ids.append(v.id);
    }
    // Wanted ids that no listed venue has go last. A list of A, B, C with C, X and A wanted gives
    // A, C, X.
    for (const QString &id : wanted) {
        if (!ids.contains(id))
            ids.append(id);
    }
    // The lambda captures nothing on purpose: it is destroyed when updateAll() returns, while its
    // parameters live on in the coroutine's frame. The QPointers turn null if their objects are
    // deleted during the wait.
    auto run = [](QPointer<VenuesScreenState> self, QPointer<AppServices> app, QStringList ids) -> QCoro::Task<void> {
        VenueUpdateOutcome outcome;
        if (app) {
            QCoro::Task<VenueUpdateOutcome> updating =
                updateVenuesFromCatalogue(ids, &app->venueApi(), &app->venueList(), &app->database(), &app->pois());
            outcome = co_await updating;
        }
        // The check belongs to the services, not to this screen, so it is refreshed before the
        // test for a screen that is already gone.
        if (app)
            app->venueUpdateCheck().refresh();
        if (!self)
            co_return;
        const QString message = venueUpdateMessage(outcome);
        // The banner is still on screen unless it was dismissed (the fresh check is loading now).
        if (!self->m_updatesDismissed && app)
            app->prompts().message(message);
        // Cleared before the signals, so that bindings reading updating() see the finished state.
        self->m_updating = false;
        Q_EMIT self->updatesChanged();
        Q_EMIT self->updateAllFinished(message);
    };
    QCoro::Task<void> running = run(QPointer<VenuesScreenState>(this), m_app, ids);
    startDetached(this, std::move(running));
}

void VenuesScreenState::dismissSuggestions()
{
    m_suggestionsDismissed = true;
    Q_EMIT suggestionsChanged();
}

QVariant VenuesScreenState::suggestionAt(int row) const
{
    const QList<VenuePackage> &packages = m_suggestions.packages();
    // A row outside the list, such as -1, gives an invalid QVariant.
    if (row < 0 || row >= packages.size())
        return {};
    return QVariant::fromValue(packages.at(row));
}

void VenuesScreenState::addVenue()
{
    openPortal(PortalLinks().addVenue());
}

void VenuesScreenState::addVenueAt(double latitude, double longitude)
{
    openPortal(PortalLinks().addVenue(latitude, longitude));
}

QVariant VenuesScreenState::openVenue(const QString &name) const
{
    if (!m_app)
        return {};
    for (const Venue &v : m_app->venueList().venues()) {
        // Names are compared exactly, and the first match in list order wins. The QVariant holds a
        // copy, so later list changes do not reach it.
        if (v.name == name)
            return QVariant::fromValue(v);
    }
    return {};
}

void VenuesScreenState::openPortal(const QUrl &address)
{
    if (!m_app)
        return;
    PlatformServices &platform = m_app->platform();
    // The platform does the opening through the callback; a returned text is the failure to show
    // the user.
    const std::optional<QString> failure =
        PortalLinks::open(address, [&platform](const QUrl &url) { return platform.openUrl(url); });
    if (failure)
        m_app->prompts().message(*failure);
}
