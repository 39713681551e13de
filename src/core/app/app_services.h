#pragma once
// AppServices: the application's object graph. It owns one of each service and state holder for
// the life of the process and wires the holders to the settings (library root, home country). The
// app, its self-test, the UI tests and lunkerlog-cli all build this graph; it knows nothing of the
// user interface. The platform, the stores and the service address are given from outside, so a
// test scripts the platform instead of replacing parts of the graph.

#include <QNetworkAccessManager>
#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>

#include "app/first_run_prompt.h"
#include "app/import_actions.h"
#include "app/location_picks.h"
#include "app/navigation_index.h"
#include "app/platform_access.h"
#include "app/platform_services.h"
#include "app/prompts.h"
#include "constants/country_config_registry.h"
#include "media/thumbnail_writer.h"
#include "providers/auth_notifier.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/poi_registry.h"
#include "providers/settings_notifier.h"
#include "providers/statistics_values.h"
#include "providers/sync_notifier.h"
#include "providers/trip_filter_state.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/google_sign_in.h"
#include "services/photo_library_service.h"
#include "services/raw_sync_service.h"
#include "services/service_client.h"
#include "services/weather_service.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/shared_venue_browser.h"
#include "venues/providers/venue_catch_filter_state.h"
#include "venues/providers/trip_venue_filler.h"
#include "venues/providers/venue_derived_state.h"
#include "venues/providers/venue_filter_state.h"
#include "venues/providers/venue_update_check.h"
#include "venues/providers/viewport_venues_notifier.h"
#include "venues/services/venue_api_service.h"
#include "venues/services/venue_storage_service.h"

class PreferenceStore;
class SecureStore;

struct AppServicesOptions {
    QString serviceBaseUrl;                  // empty: the build's service base URL
    PreferenceStore *preferences = nullptr;  // not owned; outlives the graph
    SecureStore *secureStore = nullptr;      // not owned
    PlatformServices *platform = nullptr;    // not owned
    // Makes the Google sign-in component; empty: the browser flow with the build's endpoints.
    GoogleSignInFactory googleFactory;
    // Loading the settings waits for startSettings() (the window calls it when it first reads the
    // theme mode); false: loading starts at once.
    bool settingsWaitForStart = false;
    // Gives the preference store to the settings holder; replaces the two choices above.
    SettingsNotifier::StoreSource storeSource;
    // Once the trips of a library are read, ask again for the weather a failed request still owes
    // (the app; tools leave the network alone).
    bool retryOwedWeather = false;
};

class AppServices : public QObject {
    Q_OBJECT
public:
    explicit AppServices(AppServicesOptions options, QObject *parent = nullptr);
    ~AppServices() override;

    // Entry steps before the window: load the country registry, then initialise the account
    // service, then make the account holder. A failure of either step is logged and start-up goes
    // on (built-in countries, signed out).
    QCoro::Task<void> start();
    // Lets the settings holder take the preference store (see settingsWaitForStart).
    void startSettings();

    QNetworkAccessManager &network() { return m_network; }
    ServiceClient &serviceClient() { return *m_client; }
    PreferenceStore &preferences() { return *m_options.preferences; }
    PlatformServices &platform() { return *m_options.platform; }
    DatabaseService &database() { return m_database; }
    PhotoLibraryService &photoLibrary() { return m_photoLibrary; }
    VenueStorageService &venueStore() { return *m_venueStore; }
    VenueApiService &venueApi() { return *m_venueApi; }
    CountryConfigRegistry &countries() { return m_countries; }
    AuthService &authService() { return *m_authService; }
    WeatherService &weather() { return *m_weather; }
    // Writes the thumbnails of the photos every import adds (idle threads).
    ThumbnailWriter &thumbnails() { return *m_thumbnails; }

    Prompts &prompts() { return *m_prompts; }
    // Requests for a position from the location picker page.
    LocationPicks &locationPicks() { return *m_locationPicks; }
    PlatformAccess &platformAccess() { return *m_platformAccess; }
    SettingsNotifier &settings() { return *m_settings; }
    AuthNotifier &auth() { return *m_auth; } // after start()
    FishingTripNotifier &trips() { return *m_trips; }
    CatchNotifier &catches() { return *m_catches; }
    PendingPhotoNotifier &pendingPhotos() { return *m_pendingPhotos; }
    // Personal bests, species statistics and the charts, from the catches and trips.
    StatisticsValues &statistics() { return *m_statistics; }
    // The trips screen's filter and the journal's list of days it derives from (lives for the process).
    TripFilterState &tripFilters() { return *m_tripFilters; }
    SyncNotifier &sync() { return *m_sync; }
    NavigationIndex &navigation() { return *m_navigation; }
    ImportActions &imports() { return *m_imports; }
    FirstRunCatalogPrompt &firstRunPrompt() { return *m_firstRunPrompt; }
    // The pins of each venue (venuePoiProvider(name)) and the one pin tag filter.
    PoiRegistry &pois() { return *m_pois; }

    VenueListNotifier &venueList() { return *m_venueList; }
    VenueFilterState &venueFilters() { return *m_venueFilters; }
    VenueCatchFilterState &venueCatchFilters() { return *m_venueCatchFilters; }
    // Fed from the catch holder.
    VenueDerivedState &venueDerived() { return *m_venueDerived; }
    // Gives trips without venue the venue their catches point at.
    TripVenueFiller &tripVenues() { return *m_tripVenues; }
    // Emptied whenever the library root changes.
    ViewportVenuesNotifier &viewportVenues() { return *m_viewport; }
    // Made when first used (its first page is a request), then follows the home country.
    SharedVenueBrowser &sharedVenueBrowser();
    // Made when first used; asks again whenever the venue list changes.
    VenueUpdateCheck &venueUpdateCheck();

    // The holders and choosers the imports work with.
    ImportRefs importRefs();

Q_SIGNALS:
    void settingsStarted();
    // The photo library has a new root; sent before the settings publish it, so that whatever
    // resolves photo paths follows before any journal of that library is read.
    void photoLibraryConfigured();

private:
    QCoro::Task<PreferenceStore *> waitForStart();
    void settingsChanged();
    void syncChanged();

    AppServicesOptions m_options;
    bool m_settingsStarted = false;
    QNetworkAccessManager m_network;
    std::unique_ptr<ServiceClient> m_client;
    DatabaseService m_database;
    PhotoLibraryService m_photoLibrary;
    CountryConfigRegistry m_countries;
    std::unique_ptr<VenueStorageService> m_venueStore;
    std::unique_ptr<AuthService> m_authService;
    std::unique_ptr<VenueApiService> m_venueApi;
    std::unique_ptr<WeatherService> m_weather;
    std::unique_ptr<ThumbnailWriter> m_thumbnails;
    std::unique_ptr<RawSyncService> m_rawSync;

    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<LocationPicks> m_locationPicks;
    std::unique_ptr<PlatformAccess> m_platformAccess;
    std::unique_ptr<SettingsNotifier> m_settings;
    std::unique_ptr<AuthNotifier> m_auth;
    std::unique_ptr<FishingTripNotifier> m_trips;
    std::unique_ptr<CatchNotifier> m_catches;
    std::unique_ptr<PendingPhotoNotifier> m_pendingPhotos;
    std::unique_ptr<PoiRegistry> m_pois;
    std::unique_ptr<StatisticsValues> m_statistics;
    std::unique_ptr<TripFilterState> m_tripFilters;
    std::unique_ptr<SyncNotifier> m_sync;
    std::unique_ptr<NavigationIndex> m_navigation;
    std::unique_ptr<VenueListNotifier> m_venueList;
    std::unique_ptr<VenueFilterState> m_venueFilters;
    std::unique_ptr<VenueCatchFilterState> m_venueCatchFilters;
    std::unique_ptr<VenueDerivedState> m_venueDerived;
    std::unique_ptr<TripVenueFiller> m_tripVenues;
    std::unique_ptr<ViewportVenuesNotifier> m_viewport;
    std::unique_ptr<SharedVenueBrowser> m_sharedBrowser;
    std::unique_ptr<VenueUpdateCheck> m_updateCheck;
    std::unique_ptr<ImportActions> m_imports;
    std::unique_ptr<FirstRunCatalogPrompt> m_firstRunPrompt;
    bool m_wasSyncing = false;
    std::optional<QString> m_pinsRoot; // the library the pin holders read
    bool m_pinsRootKnown = false;
};
