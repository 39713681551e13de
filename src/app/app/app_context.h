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

#include "constants/country_config_registry.h"
#include "providers/auth_notifier.h"
#include "providers/settings_notifier.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "services/service_client.h"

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

class VenueStorageService;

class AppContext : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QObject *settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject *auth READ authObject CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // The selected destination of the shell (0 to 3); it outlives the shell.
    // Whether the import actions exist in this build of the app.
    Q_PROPERTY(bool importAvailable READ importAvailable NOTIFY importAvailableChanged)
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

    QObject *settingsObject() { return m_settings.get(); }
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
    // The set-up wizard found `count` images in the library folder it saved.
    void importOffered(QString folder, int count, QString text);

private:
    QCoro::Task<PreferenceStore *> waitForUi();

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
};
