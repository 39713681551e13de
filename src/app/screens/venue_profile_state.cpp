/*
 * Backs a venue's profile page: its outline and camera, its pins, its catches and the actions on
 * them. Nothing is loaded until both attach() and setVenue() have been called, in either order;
 * whichever comes second binds the pins, computes the catches and starts the update check. From
 * then on, signals from the shared services refresh the cached catches and announce pin changes.
 * Updating, hiding, removing and pin changes run as detached coroutines with guarded pointers,
 * since the page or the services can disappear during a wait, and they report failures as a
 * message.
 */
#include "venue_profile_state.h"
#include "catch_deletion.h"

#include <QQmlEngine>

#include "app/app_services.h"
#include "app/qml_singletons.h"
#include "domain/catch_form.h"
#include "domain/position_text.h"
#include "models/poi_type.h"
#include "providers/journal_derivations.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "venues/portal_links.h"
#include "venues/services/venue_download.h"

VenueProfileState::VenueProfileState(QObject *parent) : QObject(parent) {}

VenueProfileState::~VenueProfileState() = default;

void VenueProfileState::componentComplete()
{
    m_complete = true;
    if (QQmlEngine *engine = qmlEngine(this))
        attach(servicesOf(engine));
}

void VenueProfileState::attach(AppServices &services)
{
    // A second call would connect the signals below again, and one change would then be handled
    // twice.
    if (m_app)
        return;
    m_app = &services;
    VenueDerivedState *derived = &services.venueDerived();
    connect(derived, &VenueDerivedState::venueCatchesChanged, this, &VenueProfileState::recomputeCatches);
    connect(derived, &VenueDerivedState::venueCatchFiltersChanged, this, &VenueProfileState::recomputeCatches);
    connect(&services.settings(), &SettingsNotifier::stateChanged, this, &VenueProfileState::settingsChanged);
    connect(&services.pois(), &PoiRegistry::poiTagFilterChanged, this, &VenueProfileState::pinsChanged);
    // Set here as well, so that a state attached by hand, without componentComplete(), gets past
    // the guard in checkForUpdate().
    m_complete = true;
    bindPins();
    recomputeCatches();
    Q_EMIT settingsChanged();
    checkForUpdate();
}

void VenueProfileState::setVenue(const QVariant &value)
{
    // A value that holds no Venue is ignored and the venue shown before stays.
    if (value.canConvert<Venue>())
        setVenue(value.value<Venue>());
}

void VenueProfileState::setVenue(const Venue &venue)
{
    // Stored first, because the calls below read m_venue and return early while m_venueSet is
    // false.
    m_venue = venue;
    m_venueSet = true;
    m_camera = venueProfileCamera(venue);
    bindPins();
    recomputeCatches();
    // bindPins() emits this too, but only once attached; this one also reaches listeners when the
    // venue is set before that.
    Q_EMIT venueChanged();
    checkForUpdate();
}

void VenueProfileState::bindPins()
{
    if (!m_app || !m_venueSet)
        return;
    // Without this the holder of the venue shown before would go on raising pinsChanged here, and
    // binding the same holder again would double the connection.
    if (m_pinHolder)
        disconnect(m_pinHolder, nullptr, this, nullptr);
    m_pinHolder = m_app->pois().venuePoiProvider(m_venue.name);
    connect(m_pinHolder, &PoiNotifier::changed, this, &VenueProfileState::pinsChanged);
    m_pinModel = std::make_unique<PoiListModel>(m_app->pois(), m_venue.name, this);
    // m_pinModel deletes the model, so the QML engine must not garbage-collect it as an object of
    // its own.
    QQmlEngine::setObjectOwnership(m_pinModel.get(), QQmlEngine::CppOwnership);
    Q_EMIT venueChanged();
    Q_EMIT pinsChanged();
}

void VenueProfileState::recomputeCatches()
{
    if (!m_app || !m_venueSet)
        return;
    const VenueDerivedState &derived = m_app->venueDerived();
    m_filtered = derived.filteredVenueCatchesOf(m_venue);
    // Taken from the unfiltered list, so the page can tell a venue without catches from a filter
    // that matches none: with 5 catches and no match, m_filtered is empty but this is true.
    m_hasCatches = !derived.venueCatchesOf(m_venue).isEmpty();
    m_species = derived.venueCatchSpeciesOf(m_venue);
    m_methods = derived.venueCatchMethodsOf(m_venue);
    Q_EMIT catchesChanged();
}

QVariantList VenueProfileState::outline() const
{
    QVariantList points;
    if (!hasOutline())
        return points;
    // A boundary point holds its latitude first and its longitude second, the reverse of GeoJSON
    // order. The check above must come before boundaryPoints is dereferenced.
    for (const BoundaryPoint &p : *m_venue.boundaryPoints)
        points.append(QVariantMap{{QStringLiteral("latitude"), p[0]}, {QStringLiteral("longitude"), p[1]}});
    return points;
}

bool VenueProfileState::tilesEnabled() const
{
    return m_app && m_app->settings().state().mapTilesEnabled;
}

QStringList VenueProfileState::customPoiTags() const
{
    return m_app ? m_app->settings().state().customPoiTags : QStringList();
}

void VenueProfileState::setPlacingPin(bool on)
{
    // Setting the same value again emits nothing, so a two-way binding in QML cannot keep
    // triggering itself.
    if (on == m_placingPin)
        return;
    m_placingPin = on;
    Q_EMIT placingPinChanged();
}

void VenueProfileState::setShowBoundary(bool on)
{
    if (on == m_showBoundary)
        return;
    m_showBoundary = on;
    Q_EMIT showBoundaryChanged();
}

QVariantMap VenueProfileState::poiTypeInfo(const QString &type) const
{
    const PoiTypeInfo info = getPoiTypeInfo(type);
    return {{QStringLiteral("type"), info.type},
            {QStringLiteral("label"), info.label},
            {QStringLiteral("icon"), info.icon},
            {QStringLiteral("color"), poiColorHex(info.color)}};
}

QVariantList VenueProfileState::pinTags() const
{
    QVariantList chips;
    if (!m_app || !m_pinHolder)
        return chips;
    const QSet<QString> &selected = m_app->pois().poiTagFilter();
    // The chips come from this venue's pins, while the selection is the registry's own filter, so
    // a selected tag that none of these pins yields has no chip here. A tag is looked up like a
    // pin type to get its label, icon and colour.
    for (const QString &tag : venuePoiTagsProvider(m_pinHolder->pois())) {
        QVariantMap chip = poiTypeInfo(tag);
        chip.insert(QStringLiteral("tag"), tag);
        chip.insert(QStringLiteral("selected"), selected.contains(tag));
        chips.append(chip);
    }
    return chips;
}

// The result points into the holder's list: use it at once, and do not keep it past a change to
// the pins or across a co_await. Null means no holder or no such pin.
const Poi *VenueProfileState::findPin(const QString &pinId) const
{
    if (!m_pinHolder)
        return nullptr;
    for (const Poi &p : m_pinHolder->pois()) {
        if (p.id == pinId)
            return &p;
    }
    return nullptr;
}

QVariantMap VenueProfileState::pinDetails(const QString &pinId) const
{
    const Poi *pin = findPin(pinId);
    // The pin may have been deleted since the page drew it; the caller then gets an empty map.
    if (!pin)
        return {};
    const QVariantMap type = poiTypeInfo(pin->type);
    QVariantList tags;
    for (const QString &tag : pin->tags)
        tags.append(poiTypeInfo(tag));
    // "label" is the pin's own text, empty when it has none, while "typeLabel" names its type, so
    // the page can fall back from one to the other.
    return {{QStringLiteral("id"), pin->id},
            {QStringLiteral("type"), pin->type},
            {QStringLiteral("label"), pin->label.value_or(QString())},
            {QStringLiteral("typeLabel"), type.value(QStringLiteral("label"))},
            {QStringLiteral("icon"), type.value(QStringLiteral("icon"))},
            {QStringLiteral("color"), type.value(QStringLiteral("color"))},
            {QStringLiteral("tags"), tags},
            {QStringLiteral("position"), positionText(pin->latitude, pin->longitude)}};
}

QStringList VenueProfileState::catchIds() const
{
    QStringList ids;
    ids.reserve(m_filtered.size());
    for (const Catch &c : m_filtered)
        ids.append(c.id);
    return ids;
}

// Walks m_filtered in the same order as catchIds(), so entry i of both lists is the same catch.
QVariantList VenueProfileState::catchPoints() const
{
    QVariantList points;
    for (const Catch &c : m_filtered)
        points.append(QVariantMap{{QStringLiteral("latitude"), c.latitude}, {QStringLiteral("longitude"), c.longitude}});
    return points;
}

bool VenueProfileState::catchFilterSet() const
{
    if (!m_app)
        return false;
    const VenueCatchFilters &f = m_app->venueCatchFilters().filters();
    return f.month || f.species || f.method;
}

void VenueProfileState::toggleTag(const QString &tag)
{
    if (!m_app)
        return;
    QSet<QString> next = m_app->pois().poiTagFilter();
    // remove() returns true only if the tag was in the set, so one call both tests and clears:
    // with {a} selected, toggling a gives {} and toggling b gives {a, b}.
    if (!next.remove(tag))
        next.insert(tag);
    m_app->pois().setPoiTagFilter(std::move(next));
}

void VenueProfileState::clearCatchFilters()
{
    if (!m_app)
        return;
    // m_filtered is not touched here; it is recomputed through the filter signal connected in
    // attach().
    VenueCatchFilterState &filters = m_app->venueCatchFilters();
    filters.setMonthFilter(std::nullopt);
    filters.setSpeciesFilter(std::nullopt);
    filters.setMethodFilter(std::nullopt);
}

void VenueProfileState::openPortalEdit()
{
    if (!m_app)
        return;
    PlatformServices &platform = m_app->platform();
    const std::optional<QString> failure = PortalLinks::open(
        PortalLinks().editVenue(m_venue.id), [&platform](const QUrl &url) { return platform.openUrl(url); });
    // A value is the text of what went wrong; nullopt means there is nothing to report.
    if (failure)
        m_app->prompts().message(*failure);
}

void VenueProfileState::checkForUpdate()
{
    // Once, when both the graph and the venue are known; only downloaded venues with a version.
    if (m_checked || !m_app || !m_venueSet || !m_complete)
        return;
    // Set before the test below, so a venue that does not qualify also uses up the single check.
    m_checked = true;
    if (!m_venue.isDownloaded || !m_venue.publishedVersion)
        return;
    // The lambda captures nothing and takes what it needs as parameters: a coroutine keeps copies
    // of its parameters, but captures live in the lambda object, which is gone when this function
    // returns while the coroutine still waits. The other coroutines below follow the same rule.
    auto run = [](QPointer<VenueProfileState> self, QPointer<AppServices> app, Venue venue) -> QCoro::Task<void> {
        try {
            QCoro::Task<QSet<QString>> checking =
                app->venueApi().checkUpdates({IdAndVersion{venue.id, venue.publishedVersion}});
            const QSet<QString> ids = co_await checking;
            if (self && ids.contains(venue.id)) {
                self->m_updateAvailable = true;
                Q_EMIT self->updateChanged();
            }
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Update check failed"), e);
        }
    };
    QCoro::Task<void> task = run(QPointer<VenueProfileState>(this), m_app, m_venue);
    startDetached(this, std::move(task));
}

void VenueProfileState::setUpdating(bool on)
{
    if (on == m_updating)
        return;
    m_updating = on;
    Q_EMIT updateChanged();
}

void VenueProfileState::applyUpdate()
{
    if (!m_app || m_updating)
        return;
    // Raised before the first wait, so a second tap during the download stops at the guard above.
    setUpdating(true);
    auto run = [](QPointer<VenueProfileState> self, QPointer<AppServices> app, Venue shown) -> QCoro::Task<void> {
        try {
            QCoro::Task<VenuePackage> fetching = app->venueApi().getVenue(shown.id);
            const VenuePackage package = co_await fetching;
            if (!app)
                co_return;
            // The venue is stored before its pins. If a later step fails, the new venue data
            // stays, and a repeated update adds only the pins still lacking.
            QCoro::Task<void> saving = app->venueList().upsertVenue(downloadedVenueFrom(package));
            co_await saving;
            if (!app)
                co_return;
            // Published pins are filed under the name the profile shows; a pin already stored with
            // the same type, label and position is not added again.
            QPointer<PoiNotifier> pins = app->pois().venuePoiProvider(shown.name);
            // The stored pins must be loaded before the comparison below, or pins already in the
            // journal would look new and be added twice.
            QCoro::Task<void> loading = pins->loadPois();
            co_await loading;
            if (!pins)
                co_return;
            // The list to add is worked out once, before the first addPoi(), so pins added in the
            // loop do not affect it. Each wait can outlive the holder, hence the test after every
            // pin.
            for (const PoiData &data : publishedPoisToAdd(package.pois, pins->pois())) {
                Poi pin;
                pin.venueName = shown.name;
                pin.type = data.type;
                pin.label = data.label;
                pin.tags = data.tags;
                pin.latitude = data.latitude;
                pin.longitude = data.longitude;
                pin.createdAt = DateTime::now();
                QCoro::Task<void> adding = pins->addPoi(pin);
                co_await adding;
                if (!pins)
                    co_return;
            }
            // If the page was closed meanwhile, the update is stored all the same, only without
            // the message.
            if (self && app) {
                app->prompts().message(QStringLiteral("Updated \"") + shown.name + QLatin1Char('"'));
                self->setUpdating(false);
                Q_EMIT self->closeRequested();
            }
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Update failed"), e);
            if (self && app)
                app->prompts().message(QStringLiteral("Update failed: ") + errorText(e));
        }
        // Needed after a failure; after a success the flag is already off and this emits nothing.
        if (self)
            self->setUpdating(false);
    };
    QCoro::Task<void> task = run(QPointer<VenueProfileState>(this), m_app, m_venue);
    startDetached(this, std::move(task));
}

void VenueProfileState::toggleHidden()
{
    if (!m_app)
        return;
    auto run = [](QPointer<VenueProfileState> self, QPointer<AppServices> app, Venue changed) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> saving = app->venueList().updateVenue(changed);
            co_await saving;
            if (self)
                Q_EMIT self->replaceRequested(QVariant::fromValue(changed));
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Could not change the venue's visibility"), e);
            if (self && app)
                app->prompts().message(errorText(e));
        }
    };
    // Only a copy is changed: m_venue keeps its old state, and the page gets the new one through
    // replaceRequested once the save has succeeded. After a failure the profile still shows what
    // is stored.
    QCoro::Task<void> task = run(QPointer<VenueProfileState>(this), m_app, m_venue.copyWith(!m_venue.hidden));
    startDetached(this, std::move(task));
}

void VenueProfileState::removeVenue()
{
    if (!m_app)
        return;
    const QString text = QStringLiteral("This removes \"") + m_venue.name +
                         QStringLiteral("\" from your local catalog. It won't affect the shared version for other users.");
    // The name is copied before the question is asked, so the venue removed is the one named in
    // the dialog even if the profile shows another by then.
    auto run = [](QPointer<VenueProfileState> self, QPointer<AppServices> app, QString text,
                  QString name) -> QCoro::Task<void> {
        QCoro::Task<QString> asking = app->prompts().ask(
            QStringLiteral("Remove from library?"), text,
            QList<Prompts::Action>{{QStringLiteral("Cancel"), QStringLiteral("venue_remove_cancel")},
                                   {QStringLiteral("Remove"), QStringLiteral("venue_remove_confirm")}},
            QStringLiteral("venue_remove_dialog"));
        const QString answer = co_await asking;
        // The answer is the text of the chosen button, so this word and the button's label must
        // change together. Anything else counts as a refusal. Only app is tested, so a confirmed
        // removal goes ahead even if the profile has closed.
        if (answer != QLatin1String("Remove") || !app)
            co_return;
        try {
            QCoro::Task<void> deleting = app->venueList().deleteVenue(name);
            co_await deleting;
            if (self)
                Q_EMIT self->closeRequested();
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Could not remove the venue"), e);
            if (self && app)
                app->prompts().message(errorText(e));
        }
    };
    QCoro::Task<void> task = run(QPointer<VenueProfileState>(this), m_app, text, m_venue.name);
    startDetached(this, std::move(task));
}

void VenueProfileState::addPhoto()
{
    if (m_app)
        m_app->imports().pickPhotos(kTag);
}

void VenueProfileState::deleteCatch(const QString &catchId)
{
    if (!m_app)
        return;
    // Only the catches that pass the current filters are searched; an id that is filtered out or
    // already deleted is ignored without a question.
    const auto at = std::find_if(m_filtered.cbegin(), m_filtered.cend(), [&](const Catch &c) { return c.id == catchId; });
    if (at == m_filtered.cend())
        return;
    QCoro::Task<void> task = confirmAndDeleteCatch(this, &m_app->prompts(), &m_app->catches(), *at, kScreenTag);
    startDetached(this, std::move(task));
}

void VenueProfileState::mapTapped(double latitude, double longitude)
{
    if (!m_placingPin)
        return;
    // Switched off before the signal, so one tap gives one position and later taps do nothing
    // until placing is turned on again. The page then asks for the pin's details and calls
    // placePin().
    setPlacingPin(false);
    Q_EMIT pinPositionChosen(latitude, longitude);
}

void VenueProfileState::placePin(double latitude, double longitude, const QString &type, const QStringList &tags,
                                 const QString &label)
{
    if (!m_app || type.isEmpty())
        return;
    const Poi pin = newVenuePin(m_venue.name, type, label, tags, latitude, longitude, DateTime::now());
    // The profile itself is not passed in, so the pin is saved even if the page closes first.
    auto run = [](QPointer<AppServices> app, Poi pin) -> QCoro::Task<void> {
        try {
            SettingsNotifier &settings = app->settings();
            // Tags not yet among the custom ones are remembered before the pin is stored. If that
            // throws, the handler below reports it and no pin is added.
            for (const QString &tag : newCustomTags(pin.tags, settings.state().customPoiTags)) {
                QCoro::Task<void> remembering = settings.addCustomPoiTag(tag);
                co_await remembering;
                // settings was reached through app, so it must not be used for the next tag once
                // app is gone.
                if (!app)
                    co_return;
            }
            QPointer<PoiNotifier> pins = app->pois().venuePoiProvider(pin.venueName);
            QCoro::Task<void> adding = pins->addPoi(pin);
            co_await adding;
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Could not place the pin"), e);
            if (app)
                app->prompts().message(errorText(e));
        }
    };
    QCoro::Task<void> task = run(m_app, pin);
    startDetached(this, std::move(task));
}

void VenueProfileState::deletePin(const QString &pinId)
{
    if (!m_app || !m_pinHolder)
        return;
    auto run = [](QPointer<AppServices> app, QPointer<PoiNotifier> pins, QString id) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> deleting = pins->removePoi(id);
            co_await deleting;
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Could not delete the pin"), e);
            if (app)
                app->prompts().message(errorText(e));
        }
    };
    // The holder is fixed at the moment of the call, so changing the venue during the wait does
    // not redirect the deletion. The page learns of it through the holder's changed signal,
    // connected in bindPins().
    QCoro::Task<void> task = run(m_app, m_pinHolder, pinId);
    startDetached(this, std::move(task));
}
