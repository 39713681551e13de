#pragma once
// AppContext: the composition root's object graph. It owns one of each service and state holder
// for the life of the process and hands them to QML as the singleton `App`. main builds it with
// the real stores and platform; UI tests build it with in-memory stores and scripted choosers.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "app_shell_state.h"
#include "constants/country_config_registry.h"
#include "providers/auth_notifier.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/settings_notifier.h"
#include "providers/sync_notifier.h"
#include "services/catch_import_service.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "services/raw_sync_service.h"
#include "services/service_client.h"
#include "services/weather_service.h"

class ColdStartStopwatch;
class PlatformServices;
class PreferenceStore;
class QQmlEngine;
class QJSEngine;
class SecureStore;

struct AppDependencies {
    QString serviceBaseUrl;          // empty: the build's service base URL
    PreferenceStore *preferences = nullptr; // not owned; outlives the context
    SecureStore *secureStore = nullptr;     // not owned
    PlatformServices *platform = nullptr;   // not owned
    ColdStartStopwatch *stopwatch = nullptr; // not owned; may be null
    // Makes the Google sign-in component; empty: the browser flow with the build's endpoints.
    GoogleSignInFactory googleFactory;
    // Gives the preference store to the settings holder; empty: `preferences` once the window has
    // started (the first read of the theme mode), so loading runs behind the progress page.
    SettingsNotifier::StoreSource storeSource;
};

class VenueListNotifier;
class VenueStorageService;

// The chooser filters of "Pick Photos": the photo formats the import knows, then every other
// format this build can read, in both letter cases.
QStringList importImageNameFilters();

class AppContext : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QObject *settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject *auth READ authObject CONSTANT)
    // The folder sync's state (SyncNotifier): syncing, total, processed, currentFile, error.
    Q_PROPERTY(QObject *sync READ syncObject CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // Whether the import actions exist in this build of the app.
    Q_PROPERTY(bool importAvailable READ importAvailable NOTIFY importAvailableChanged)
    // The selected destination of the shell (0 to 3); it outlives the shell.
    Q_PROPERTY(int navigationIndex READ navigationIndex WRITE setNavigationIndex NOTIFY navigationIndexChanged)

public:
    explicit AppContext(AppDependencies deps, QObject *parent = nullptr);
    ~AppContext() override;

    // Entry steps before the window: load the country registry, then initialise the account
    // service, then make the account holder. A failure of either step is logged and start-up goes
    // on (built-in countries, signed out). The window must not load before this has finished.
    QCoro::Task<void> start();

    // Makes this context the `App` singleton of `engine`.
    void attachTo(QQmlEngine &engine);
    static AppContext *create(QQmlEngine *engine, QJSEngine *);

    QNetworkAccessManager &network() { return m_network; }
    ServiceClient &serviceClient() { return *m_client; }
    DatabaseService &database() { return m_database; }
    PhotoLibraryService &photoLibrary() { return m_photoLibrary; }
    CountryConfigRegistry &countries() { return m_countries; }
    AuthService &authService() { return *m_authService; }
    SettingsNotifier &settings() { return *m_settings; }
    AuthNotifier &auth() { return *m_auth; } // after start()
    PlatformServices &platform() { return *m_deps.platform; }
    WeatherService &weather() { return *m_weather; }
    FishingTripNotifier &trips() { return *m_trips; }
    CatchNotifier &catches() { return *m_catches; }
    PendingPhotoNotifier &pendingPhotos() { return *m_pendingPhotos; }
    SyncNotifier &sync() { return *m_sync; }
    VenueListNotifier &venueList() { return *m_venueList; }
    // The state of the shell on screen, or null when no shell is shown.
    AppShellState *shellState() const { return m_shell; }
    // The holders and choosers the imports work with.
    ImportRefs importRefs();

    QObject *settingsObject() { return m_settings.get(); }
    QObject *syncObject() { return m_sync.get(); }
    QObject *authObject() { return m_auth.get(); }
    QString appVersion() const;
    int navigationIndex() const { return m_navigationIndex; }
    void setNavigationIndex(int index);

    // The window has started; the settings holder may now take the preference store.
    Q_INVOKABLE void userInterfaceStarted();
    // The root gate shows a screen with content for the first time (stops the cold-start stopwatch).
    Q_INVOKABLE void firstUsefulFrame();
    // A fresh state for one showing of the sign-in screen, owned by `owner`.
    Q_INVOKABLE QObject *createAuthScreenState(QObject *owner);
    // A fresh state for one showing of the application shell, owned by `owner`; imports started
    // from the shell's menu talk to the newest one.
    Q_INVOKABLE QObject *createShellState(QObject *owner);
    // The first-run catalogue prompt check: the settings' home country when the prompt has not
    // been shown yet, the settings are loaded and the library has no venues; otherwise nothing.
    QCoro::Task<std::optional<QString>> firstRunPromptCountry();
    // A fresh set-up wizard for one showing of the wizard, owned by `owner`.
    Q_INVOKABLE QObject *createSetupWizard(QObject *owner);
    // Dismisses the error the settings published.
    Q_INVOKABLE void clearSettingsError() { m_settings->clearError(); }
    // The answer to an import offer (importOffered): "Import" starts the folder sync of `folder`.
    Q_INVOKABLE void answerImportOffer(const QString &folder, bool import);

    // The shell's import menu: "Pick Photos" runs the manual photo import, "Import Folder" lets the
    // user pick a folder and syncs it. Both are started without waiting; a failing photo import is
    // logged ("Photo import failed", tag "AppShell") and reported through shellMessage.
    Q_INVOKABLE void importPhotos();
    Q_INVOKABLE void importFolder();
    using ImportAction = std::function<QCoro::Task<void>()>;
    void setImportActions(ImportAction pickPhotos, ImportAction pickFolder);
    bool importAvailable() const { return bool(m_importPhotos) && bool(m_importFolder); }

    // Starts a folder sync without waiting; set once the sync state holder exists.
    void setFolderSyncStarter(std::function<void(QString)> starter) { m_startSync = std::move(starter); }

Q_SIGNALS:
    void uiStarted();
    void navigationIndexChanged();
    void importAvailableChanged();
    // A message for the shell's snackbar.
    void shellMessage(QString text);
    // The shell on screen asks for the first-run catalogue prompt (the venue screens show it).
    void firstRunPromptWanted(QString homeCountry);
    // The set-up wizard found `count` images in the library folder it saved.
    void importOffered(QString folder, int count, QString text);

private:
    QCoro::Task<PreferenceStore *> waitForUi();
    void startFolderSync(const QString &folder);
    QCoro::Task<void> runPhotoImport();
    QCoro::Task<void> runFolderImport();

    AppDependencies m_deps;
    bool m_uiStarted = false;
    int m_navigationIndex = 0;
    std::function<void(QString)> m_startSync;
    ImportAction m_importPhotos;
    ImportAction m_importFolder;
    QNetworkAccessManager m_network;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<VenueStorageService> m_venueStore;
    DatabaseService m_database;
    PhotoLibraryService m_photoLibrary;
    CountryConfigRegistry m_countries;
    std::unique_ptr<AuthService> m_authService;
    std::unique_ptr<SettingsNotifier> m_settings;
    std::unique_ptr<AuthNotifier> m_auth;
    std::unique_ptr<WeatherService> m_weather;
    std::unique_ptr<RawSyncService> m_rawSync;
    std::unique_ptr<FishingTripNotifier> m_trips;
    std::unique_ptr<CatchNotifier> m_catches;
    std::unique_ptr<PendingPhotoNotifier> m_pendingPhotos;
    std::unique_ptr<SyncNotifier> m_sync;
    std::unique_ptr<VenueListNotifier> m_venueList;
    std::unique_ptr<ImageFilePicker> m_imagePicker;
    std::unique_ptr<FolderPicker> m_folderPicker;
    QPointer<AppShellState> m_shell;
};
