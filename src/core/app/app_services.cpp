/*
 * Builds the services first and then the state holders that refer to them, connects these by
 * callbacks and signals, and takes them down again in a set order. A settings change passes
 * through settingsChanged() to the venue list, the viewport, the pins and the shared browser,
 * while catch changes feed the derived venue values. The account holder exists only once start()
 * has got past its two loading steps. With settingsWaitForStart and no store source given,
 * settings loading is held until startSettings(). The shared browser and the update check are made
 * on first use.
 */
#include "app/app_services.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {
// The settings' background sync only needs the store to run; its outcome is logged there.
QCoro::Task<void> syncPopularIgnoringReport(VenueStorageService *store, QString country)
{
    // The country is a by-value parameter, so the coroutine owns it while suspended. The store is
    // a bare pointer and must outlive the task.
    co_await store->syncPopularVenues(std::move(country));
}
} // namespace

AppServices::AppServices(AppServicesOptions options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // Preconditions checked only in builds with assertions; the code below dereferences all three
    // pointers.
    Q_ASSERT(m_options.preferences && m_options.secureStore && m_options.platform);
    const QString base = m_options.serviceBaseUrl.isEmpty() ? defaultServiceBaseUrl() : m_options.serviceBaseUrl;
    m_client = std::make_unique<ServiceClient>(&m_network, base);

    GoogleSignInFactory google = m_options.googleFactory;
    if (!google) {
        // The opener captures the platform pointer itself rather than this, so it depends on the
        // platform's lifetime and not on the graph's.
        PlatformServices *platform = m_options.platform;
        UrlOpener opener = [platform](const QUrl &url) { return platform->openUrl(url); };
        google = GoogleOAuthSignIn::factory(GoogleSignInConfig::fromBuildSettings(opener), &m_network,
                                            m_options.secureStore);
    }
    m_authService = std::make_unique<AuthService>(*m_client, *m_options.secureStore, *m_options.preferences, google);
    m_venueStore = std::make_unique<VenueStorageService>(*m_client);
    m_venueApi = std::make_unique<VenueApiService>(*m_client, m_authService.get());
    m_weather = std::make_unique<WeatherService>(&m_network, base);
    m_thumbnails = std::make_unique<ThumbnailWriter>();
    m_rawSync = std::make_unique<RawSyncService>(m_database, m_photoLibrary);
    // The bare pointer stays valid for the sync service: m_thumbnails is declared before
    // m_rawSync, and members are destroyed in reverse order.
    m_rawSync->setThumbnailWriter(m_thumbnails.get());

    m_prompts = std::make_unique<Prompts>();
    m_locationPicks = std::make_unique<LocationPicks>();
    m_platformAccess = std::make_unique<PlatformAccess>(*m_options.platform, m_countries);

    // The settings: a library root reaches the journal, the photo library and the venue store, in
    // that order, before it is published.
    LibraryServices services;
    services.configureJournal = [this](QString root) { return m_database.configure(root); };
    services.configurePhotoLibrary = [this](QString root) {
        // Configured before the signal, so receivers that resolve paths already find the new root.
        m_photoLibrary.configure(root);
        Q_EMIT photoLibraryConfigured();
    };
    services.configureVenueStore = [this](QString root) { return m_venueStore->configure(root); };
    services.syncPopularVenues = [this](QString country) { return syncPopularIgnoringReport(m_venueStore.get(), country); };
    // A store source from the options wins, then waiting for startSettings(), and otherwise a
    // source that hands over the store at once.
    SettingsNotifier::StoreSource source = m_options.storeSource;
    if (!source && m_options.settingsWaitForStart)
        source = [this]() { return waitForStart(); };
    if (!source) {
        PreferenceStore *store = m_options.preferences;
        // This coroutine has no suspension point, so it does not need its capture after the call.
        source = [store]() -> QCoro::Task<PreferenceStore *> { co_return store; };
    }
    m_settings = std::make_unique<SettingsNotifier>(source, services);

    // The journal's holders load whenever the library root is set or changes.
    m_trips = std::make_unique<FishingTripNotifier>(m_database, weatherSourceFor(m_weather.get()));
    m_catches = std::make_unique<CatchNotifier>(m_database);
    m_pendingPhotos = std::make_unique<PendingPhotoNotifier>(m_database);
    m_pois = std::make_unique<PoiRegistry>(m_database);
    m_statistics = std::make_unique<StatisticsValues>(*m_catches, *m_trips);
    // These three follow the library root by themselves. The pins are not among them;
    // settingsChanged() reloads those.
    for (JournalHolder *holder : std::initializer_list<JournalHolder *>{m_trips.get(), m_catches.get(), m_pendingPhotos.get()})
        holder->followSettings(m_settings.get());
    m_tripFilters = std::make_unique<TripFilterState>(*m_trips, *m_catches);
    // The values over the whole journal follow a change on a worker, never in a frame of the UI.
    m_statistics->setComputeOffThread(true);
    m_tripFilters->tripListSource().setComputeOffThread(true);
    m_sync = std::make_unique<SyncNotifier>(*m_rawSync);
    m_navigation = std::make_unique<NavigationIndex>();

    // The venue state: the list reloads and the viewport empties when the library root changes;
    // the derived venue values follow the catch holder.
    m_venueList = std::make_unique<VenueListNotifier>(*m_venueStore);
    m_venueFilters = std::make_unique<VenueFilterState>();
    m_venueCatchFilters = std::make_unique<VenueCatchFilterState>();
    m_venueDerived = std::make_unique<VenueDerivedState>(*m_venueList, *m_venueFilters, *m_venueCatchFilters);
    m_viewport = std::make_unique<ViewportVenuesNotifier>(*m_venueList);
    connect(m_settings.get(), &SettingsNotifier::stateChanged, this, &AppServices::settingsChanged);
    // Called once by hand to apply the state the settings already have, as the connection only
    // reports later changes. The venue list, viewport and pins must exist by now, since the slot
    // dereferences them.
    settingsChanged();
    CatchNotifier *catches = m_catches.get();
    VenueDerivedState *derived = m_venueDerived.get();
    // With derived as the context object, the connection ends when it is destroyed, which the
    // destructor does before it destroys the catch holder.
    connect(catches, &JournalHolder::changed, derived, [catches, derived] { derived->setCatches(catches->catches()); });
    derived->setCatches(catches->catches());
    m_tripVenues = std::make_unique<TripVenueFiller>(m_database, *m_trips, *m_catches, *m_venueList, *m_venueStore,
                                                     *m_venueDerived);
    if (m_options.retryOwedWeather) {
        FishingTripNotifier *trips = m_trips.get();
        // The holder is passed as a parameter, not captured: parameters live in the coroutine's
        // frame, while captures would live in the lambda object.
        auto retry = [](QPointer<FishingTripNotifier> holder) -> QCoro::Task<void> {
            if (holder) {
                QCoro::Task<int> asking = holder->retryDueWeather();
                co_await asking;
            }
        };
        // The signal may also report that the trips are no longer loaded, hence the check. Each
        // later load, such as after a change of library, asks again.
        connect(trips, &JournalHolder::loadedChanged, trips, [trips, retry] {
            if (trips->isLoaded())
                startDetached(trips, retry(QPointer<FishingTripNotifier>(trips)));
        });
    }

    // m_imports is still null while importRefs() runs for this call, so the pickers in these refs
    // keep their defaults. The other holders it collects must already be made.
    m_imports = std::make_unique<ImportActions>(importRefs(), *m_options.platform, *m_prompts);
    m_imports->setLocationPicks(m_locationPicks.get());
    m_firstRunPrompt = std::make_unique<FirstRunCatalogPrompt>(*m_options.preferences, *m_settings, *m_venueList);

    // Every folder sync, whoever started it, ends with a snackbar saying what it did.
    connect(m_sync.get(), &SyncNotifier::stateChanged, this, &AppServices::syncChanged);
}

AppServices::~AppServices()
{
    // A sync still running would go on writing through the services below once they are gone.
    m_sync->stopAndWait(std::chrono::seconds(30));
    // Holders before the services they refer to; the ones that watch others first.
    m_firstRunPrompt.reset();
    m_imports.reset();
    m_updateCheck.reset();
    m_sharedBrowser.reset();
    // The viewport and the trip venue filler both refer to the venue list, and the filler also to
    // the derived values, so these two go first.
    m_viewport.reset();
    m_tripVenues.reset();
    // The two filter holders it refers to are not reset here; they are destroyed later, with the
    // remaining members.
    m_venueDerived.reset();
    m_statistics.reset();
    m_sync.reset();
    m_venueList.reset();
    m_pendingPhotos.reset();
    m_pois.reset();
    m_tripFilters.reset();
    m_catches.reset();
    m_trips.reset();
    m_auth.reset();
    m_settings.reset();
    m_prompts.reset();
    m_locationPicks.reset();
}

void AppServices::settingsChanged()
{
    const SettingsState &state = m_settings->state();
    // Runs on every settings change, so the same root can be passed on many times over.
    m_venueList->libraryRootChanged(state.libraryRootPath);
    m_viewport->libraryRootChanged(state.libraryRootPath);
    // The first call only records the root. If that is "/a", a later change of another setting
    // reloads nothing, while a change to "/b" reloads all pins.
    if (m_pinsRootKnown && state.libraryRootPath != m_pinsRoot)
        m_pois->reloadAll();
    m_pinsRoot = state.libraryRootPath;
    m_pinsRootKnown = true;
    if (m_sharedBrowser)
        m_sharedBrowser->setHomeCountry(state.homeCountry);
}

void AppServices::syncChanged()
{
    const bool syncing = m_sync->isSyncing();
    // True only on the step from syncing to idle, so repeated signals during a sync, or while
    // idle, post no message.
    const bool ended = m_wasSyncing && !syncing;
    // Updated before the message goes out, so a state change arriving in the meantime cannot
    // report the same end twice.
    m_wasSyncing = syncing;
    if (ended)
        m_prompts->message(syncOutcomeMessage(m_sync->state(), m_sync->lastReport()));
}

// Takes the home country as it is at first use; from then on settingsChanged() passes on each
// change.
SharedVenueBrowser &AppServices::sharedVenueBrowser()
{
    if (!m_sharedBrowser)
        m_sharedBrowser = std::make_unique<SharedVenueBrowser>(*m_venueApi, m_settings->state().homeCountry);
    return *m_sharedBrowser;
}

VenueUpdateCheck &AppServices::venueUpdateCheck()
{
    if (!m_updateCheck)
        m_updateCheck = std::make_unique<VenueUpdateCheck>(*m_venueApi, *m_venueList);
    return *m_updateCheck;
}

// Collects bare pointers that the graph still owns, so they must not be kept beyond it. The
// pickers are known only to m_imports and are copied from there once it exists.
ImportRefs AppServices::importRefs()
{
    ImportRefs refs;
    refs.catches = m_catches.get();
    refs.pending = m_pendingPhotos.get();
    refs.trips = m_trips.get();
    refs.library = &m_photoLibrary;
    refs.sync = m_sync.get();
    refs.settings = m_settings.get();
    if (m_imports) {
        const ImportRefs made = m_imports->refs();
        refs.imagePicker = made.imagePicker;
        refs.folderPicker = made.folderPicker;
    }
    return refs;
}

// Uses members after each wait, so the graph must outlive this task.
QCoro::Task<void> AppServices::start()
{
    try {
        co_await m_countries.load();
    } catch (const std::exception &e) {
        Log::error(QStringLiteral("CountryConfig"), QStringLiteral("Country configuration failed to load"), e);
    }
    try {
        co_await m_authService->init();
    } catch (const std::exception &e) {
        Log::error(QStringLiteral("AuthService"), QStringLiteral("Initialisation failed"), e);
    }
    // Made only now: its own init() call must find the stored sign-in already read (a second
    // init() returns at once, even while the first is still reading the keychain).
    if (!m_auth)
        m_auth = std::make_unique<AuthNotifier>(*m_authService);
}

void AppServices::startSettings()
{
    if (m_settingsStarted)
        return;
    // Set before the signal, which is sent only once: a waitForStart() that begins later sees the
    // flag and does not wait for a signal already gone.
    m_settingsStarted = true;
    Q_EMIT settingsStarted();
}

QCoro::Task<PreferenceStore *> AppServices::waitForStart()
{
    // The graph may be destroyed during the wait, so this is checked before a member is read
    // again. The result is then null, which whoever awaits it has to expect.
    QPointer<AppServices> self(this);
    if (!m_settingsStarted)
        co_await qCoro(this, &AppServices::settingsStarted);
    if (!self)
        co_return nullptr;
    co_return m_options.preferences;
}
