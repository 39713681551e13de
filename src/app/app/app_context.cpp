#include "app_context.h"

#include "venues/services/venue_storage_service.h"

#include <QDesktopServices>
#include <QQmlEngine>

#include <QCoro/QCoroSignal>

#include "cold_start.h"
#include "photo_image_provider.h"
#include "platform_services.h"
#include "providers/setup_wizard.h"
#include "services/google_sign_in.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/log.h"

namespace {
const char *kEngineProperty = "_lunkerlogAppContext";
}

AppContext::AppContext(AppDependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    Q_ASSERT(m_deps.preferences && m_deps.secureStore && m_deps.platform);
    const QString base = m_deps.serviceBaseUrl.isEmpty() ? defaultServiceBaseUrl() : m_deps.serviceBaseUrl;
    m_client = std::make_unique<ServiceClient>(&m_network, base);

    GoogleSignInFactory google = m_deps.googleFactory;
    if (!google) {
        PlatformServices *platform = m_deps.platform;
        UrlOpener opener = [platform](const QUrl &url) { return platform->openUrl(url); };
        google = GoogleOAuthSignIn::factory(GoogleSignInConfig::fromBuildSettings(opener), &m_network,
                                            m_deps.secureStore);
    }
    m_authService = std::make_unique<AuthService>(*m_client, *m_deps.secureStore, *m_deps.preferences, google);

    LibraryServices services;
    services.configureJournal = [this](QString root) { return m_database.configure(root); };
    services.configurePhotoLibrary = [this](QString root) { m_photoLibrary.configure(root); };
    m_venueStore = std::make_unique<VenueStorageService>(*m_client);
    services.configureVenueStore = [this](QString root) { return m_venueStore->configure(root); };
    services.syncPopularVenues = [this](QString country) { return m_venueStore->syncPopularVenues(country); };
    SettingsNotifier::StoreSource source = m_deps.storeSource;
    if (!source)
        source = [this]() { return waitForUi(); };
    m_settings = std::make_unique<SettingsNotifier>(source, services);
    QQmlEngine::setObjectOwnership(m_settings.get(), QQmlEngine::CppOwnership);
}

AppContext::~AppContext()
{
    // Holders first: they refer to the services.
    m_auth.reset();
    m_settings.reset();
}

QCoro::Task<void> AppContext::start()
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
    if (!m_auth) {
        m_auth = std::make_unique<AuthNotifier>(*m_authService);
        QQmlEngine::setObjectOwnership(m_auth.get(), QQmlEngine::CppOwnership);
    }
}

QCoro::Task<PreferenceStore *> AppContext::waitForUi()
{
    QPointer<AppContext> self(this);
    if (!m_uiStarted)
        co_await qCoro(this, &AppContext::uiStarted);
    if (!self)
        co_return nullptr;
    co_return m_deps.preferences;
}

void AppContext::userInterfaceStarted()
{
    if (m_uiStarted)
        return;
    m_uiStarted = true;
    Q_EMIT uiStarted();
}

void AppContext::firstUsefulFrame()
{
    if (m_deps.stopwatch)
        m_deps.stopwatch->reachFirstUsefulFrame();
}

QObject *AppContext::createAuthScreenState(QObject *owner)
{
    auto *state = new AuthScreenState(*m_auth, owner);
    QQmlEngine::setObjectOwnership(state, owner ? QQmlEngine::CppOwnership : QQmlEngine::JavaScriptOwnership);
    return state;
}

void AppContext::setNavigationIndex(int index)
{
    if (index < 0 || index > 3 || index == m_navigationIndex)
        return;
    m_navigationIndex = index;
    Q_EMIT navigationIndexChanged();
}

QObject *AppContext::createSetupWizard(QObject *owner)
{
    SetupWizardPlatform platform;
    PlatformServices *services = m_deps.platform;
    platform.documentsFolder = [services]() { return services->documentsFolder(); };
    platform.pickFolder = [services](QString title) { return services->pickFolder(title); };
    if (m_startSync) {
        QPointer<AppContext> self(this);
        platform.offerImport = [self](QString folder, int count, QString text) {
            if (self)
                Q_EMIT self->importOffered(folder, count, text);
        };
    }
    auto *wizard = new SetupWizard(*m_settings, m_countries, platform, owner);
    QQmlEngine::setObjectOwnership(wizard, owner ? QQmlEngine::CppOwnership : QQmlEngine::JavaScriptOwnership);
    return wizard;
}

void AppContext::setImportActions(ImportAction pickPhotos, ImportAction pickFolder)
{
    m_importPhotos = std::move(pickPhotos);
    m_importFolder = std::move(pickFolder);
    Q_EMIT importAvailableChanged();
}

void AppContext::importPhotos()
{
    if (!m_importPhotos)
        return;
    auto run = [](QPointer<AppContext> self, ImportAction action) -> QCoro::Task<void> {
        try {
            co_await action();
        } catch (const std::exception &e) {
            Log::error(QStringLiteral("AppShell"), QStringLiteral("Photo import failed"), e);
            if (self)
                Q_EMIT self->shellMessage(QStringLiteral("Import failed: ") + errorText(e));
        }
    };
    QCoro::connect(run(QPointer<AppContext>(this), m_importPhotos), this, [] {});
}

void AppContext::importFolder()
{
    if (!m_importFolder)
        return;
    auto run = [](ImportAction action) -> QCoro::Task<void> {
        try {
            co_await action();
        } catch (const std::exception &e) {
            Log::error(QStringLiteral("AppShell"), QStringLiteral("Folder import failed"), e);
        }
    };
    QCoro::connect(run(m_importFolder), this, [] {});
}

void AppContext::answerImportOffer(const QString &folder, bool import)
{
    if (import && m_startSync)
        m_startSync(folder);
}

QString AppContext::appVersion() const
{
    return m_deps.platform->appVersion();
}

void AppContext::attachTo(QQmlEngine &engine)
{
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject *>(this));
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The module's QML files live under qrc:/qt/qml, which Qt 6.4 does not search by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    // Library photos resolve against the configured root; the resolver runs on image threads, so it
    // gets its own copy of the photo library's state whenever the root changes.
    PhotoImageProvider *installed = PhotoImageProvider::install(engine);
    auto updateResolver = [this, installed] {
        const PhotoLibraryService library = m_photoLibrary;
        installed->setResolver([library](const QString &path) {
            if (!library.root())
                return QString();
            try {
                return library.resolvePhoto(path);
            } catch (const std::exception &) {
                return QString(); // a path that leaves the library shows nothing
            }
        });
    };
    updateResolver();
    connect(m_settings.get(), &SettingsNotifier::stateChanged, &engine, updateResolver);
}

AppContext *AppContext::create(QQmlEngine *engine, QJSEngine *)
{
    auto *context = qobject_cast<AppContext *>(engine->property(kEngineProperty).value<QObject *>());
    if (context)
        QQmlEngine::setObjectOwnership(context, QQmlEngine::CppOwnership);
    return context;
}
