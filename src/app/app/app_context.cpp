/*
 * Builds the service and state-holder graph in one constructor, then serves it to QML and runs the
 * import, sync and first-run flows as coroutines. The settings holder sits in the middle: through
 * its callbacks it configures the journal, photo library and venue store, and its state changes
 * reach the venue list and the photo resolver. By default its preference store is held back until
 * userInterfaceStarted(). The account holder is made in start(), so that must finish before QML
 * asks for it. Flows that touch the context after a suspension check a QPointer first, since the
 * context may be gone by then.
 */
#include "app_context.h"

#include "venues/services/venue_storage_service.h"

#include <QDesktopServices>
#include <QImageReader>
#include <QQmlEngine>

#include <QCoro/QCoroSignal>

#include "app_shell_state.h"
#include "cold_start.h"
#include "photo_image_provider.h"
#include "typography.h"
#include "platform_services.h"
#include "providers/setup_wizard.h"
#include "services/google_sign_in.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/log.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/first_run_catalog_prompt.h"

namespace {
// The dynamic property that links an engine to its context: attachTo() writes it and create()
// reads it back.
const char *kEngineProperty = "_lunkerlogAppContext";

// "Pick Photos": several image files through the platform's file chooser.
class PlatformImagePicker : public ImageFilePicker {
public:
    explicit PlatformImagePicker(PlatformServices &platform) : m_platform(platform) {}
    QCoro::Task<std::optional<QStringList>> pickImages() override
    {
        QCoro::Task<QStringList> picking = m_platform.pickFiles(QStringLiteral("Pick Photos"), importImageNameFilters());
        const QStringList files = co_await picking;
        // An empty selection becomes nullopt, so a caller that gets a list always has at least one
        // file.
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files;
    }

private:
    PlatformServices &m_platform;
};

// "Import Folder": the platform's folder chooser, without a title.
class PlatformFolderPicker : public FolderPicker {
public:
    explicit PlatformFolderPicker(PlatformServices &platform) : m_platform(platform) {}
    QCoro::Task<std::optional<QString>> pickFolder() override { return m_platform.pickFolder(QString()); }

private:
    PlatformServices &m_platform;
};
} // namespace

QStringList importImageNameFilters()
{
    QStringList patterns;
    // Adds both letter cases and skips patterns already present: "jpg" gives *.jpg and *.JPG, and
    // a second "jpg" from Qt's own format list then adds nothing.
    auto add = [&patterns](const QString &extension) {
        for (const QString &variant : {extension.toLower(), extension.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + variant;
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    };
    for (const char *known : {"jpg", "jpeg", "png"})
        add(QString::fromLatin1(known));
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        add(QString::fromLatin1(format));
    // One filter holds all the patterns, in the form Qt file dialogs parse: "Images (*.jpg *.JPG
    // *.jpeg ...)".
    return {QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

AppContext::AppContext(AppDependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    // A precondition for the caller: all three are dereferenced in this constructor and kept
    // without ownership, so they have to outlive the context.
    Q_ASSERT(m_deps.preferences && m_deps.secureStore && m_deps.platform);
    const QString base = m_deps.serviceBaseUrl.isEmpty() ? defaultServiceBaseUrl() : m_deps.serviceBaseUrl;
    m_client = std::make_unique<ServiceClient>(&m_network, base);

    GoogleSignInFactory google = m_deps.googleFactory;
    if (!google) {
        // The opener copies the platform pointer instead of capturing the context, so it depends
        // only on the platform staying alive.
        PlatformServices *platform = m_deps.platform;
        UrlOpener opener = [platform](const QUrl &url) { return platform->openUrl(url); };
        google = GoogleOAuthSignIn::factory(GoogleSignInConfig::fromBuildSettings(opener), &m_network,
                                            m_deps.secureStore);
    }
    m_authService = std::make_unique<AuthService>(*m_client, *m_deps.secureStore, *m_deps.preferences, google);

    // The settings holder reaches the services only through these callbacks. They capture the
    // context and look up its members when called, which is why the destructor drops the settings
    // while those services still exist.
    LibraryServices services;
    services.configureJournal = [this](QString root) { return m_database.configure(root); };
    services.configurePhotoLibrary = [this](QString root) { m_photoLibrary.configure(root); };
    m_venueStore = std::make_unique<VenueStorageService>(*m_client);
    services.configureVenueStore = [this](QString root) { return m_venueStore->configure(root); };
    services.syncPopularVenues = [this](QString country) { return m_venueStore->syncPopularVenues(country); };
    // A supplied source replaces the wait for the window, so settings can then load before
    // userInterfaceStarted() is called.
    SettingsNotifier::StoreSource source = m_deps.storeSource;
    if (!source)
        source = [this]() { return waitForUi(); };
    m_settings = std::make_unique<SettingsNotifier>(source, services);
    // The unique_ptr is the sole owner. Without this mark the QML engine could come to treat the
    // parentless object as its own and delete it a second time.
    QQmlEngine::setObjectOwnership(m_settings.get(), QQmlEngine::CppOwnership);

    // The journal's holders load whenever the library root is set or changes.
    m_weather = std::make_unique<WeatherService>(&m_network, base);
    m_trips = std::make_unique<FishingTripNotifier>(m_database, weatherSourceFor(m_weather.get()));
    m_catches = std::make_unique<CatchNotifier>(m_database);
    m_pendingPhotos = std::make_unique<PendingPhotoNotifier>(m_database);
    for (JournalHolder *holder : std::initializer_list<JournalHolder *>{m_trips.get(), m_catches.get(), m_pendingPhotos.get()}) {
        QQmlEngine::setObjectOwnership(holder, QQmlEngine::CppOwnership);
        holder->followSettings(m_settings.get());
    }
    m_rawSync = std::make_unique<RawSyncService>(m_database, m_photoLibrary);
    m_sync = std::make_unique<SyncNotifier>(*m_rawSync);
    QQmlEngine::setObjectOwnership(m_sync.get(), QQmlEngine::CppOwnership);

    m_venueList = std::make_unique<VenueListNotifier>(*m_venueStore);
    QQmlEngine::setObjectOwnership(m_venueList.get(), QQmlEngine::CppOwnership);
    VenueListNotifier *venues = m_venueList.get();
    SettingsNotifier *settings = m_settings.get();
    // The list is the connection's context object, so the lambda stops firing once the list is
    // destroyed. The raw settings pointer stays valid because the settings are reset after the
    // list.
    connect(settings, &SettingsNotifier::stateChanged, venues,
            [venues, settings] { venues->libraryRootChanged(settings->state().libraryRootPath); });
    // The signal reports later changes only, so the root known at this moment is handed over once
    // by hand.
    venues->libraryRootChanged(settings->state().libraryRootPath);

    m_imagePicker = std::make_unique<PlatformImagePicker>(*m_deps.platform);
    m_folderPicker = std::make_unique<PlatformFolderPicker>(*m_deps.platform);
    // These are the default actions, and setting both makes importAvailable true. The public
    // setters can replace them afterwards.
    setFolderSyncStarter([this](QString folder) { startFolderSync(folder); });
    setImportActions([this]() { return runPhotoImport(); }, [this]() { return runFolderImport(); });
}

AppContext::~AppContext()
{
    // Holders first, the sync holder before the others: they refer to the services and to each
    // other.
    m_sync.reset();
    m_venueList.reset();
    m_pendingPhotos.reset();
    m_catches.reset();
    m_trips.reset();
    m_auth.reset();
    // Last, because the other holders follow the settings. The services behind the callbacks are
    // members, destroyed only after this body ends.
    m_settings.reset();
}

// Collects borrowed pointers; they stay valid only as long as this context, so an import must not
// keep them beyond that.
ImportRefs AppContext::importRefs()
{
    ImportRefs refs;
    refs.catches = m_catches.get();
    refs.pending = m_pendingPhotos.get();
    refs.trips = m_trips.get();
    refs.library = &m_photoLibrary;
    refs.sync = m_sync.get();
    refs.imagePicker = m_imagePicker.get();
    refs.folderPicker = m_folderPicker.get();
    return refs;
}

void AppContext::startFolderSync(const QString &folder)
{
    QCoro::Task<void> running = m_sync->startSync(m_catches.get(), folder, m_pendingPhotos.get(), m_trips.get());
    // Lets the sync run on without blocking the caller. The empty continuation is there only
    // because QCoro::connect needs one.
    QCoro::connect(std::move(running), this, [] {});
}

QCoro::Task<void> AppContext::runPhotoImport()
{
    // The import talks to the shell on screen when it starts; it sees that shell go away.
    ShellImportScreen screen(m_shell);
    // The screen and these refs live in the coroutine frame, so the address passed below stays
    // valid until the import has finished.
    const ImportRefs refs = importRefs();
    QCoro::Task<bool> importing = importCatchPhoto(&screen, refs);
    co_await importing;
}

QCoro::Task<void> AppContext::runFolderImport()
{
    QCoro::Task<void> importing = importCatchFolder(importRefs());
    co_await importing;
}

QObject *AppContext::createShellState(QObject *owner)
{
    AppShellState::FirstRunCheck check = [this]() { return firstRunPromptCountry(); };
    auto *state = new AppShellState(*m_sync, std::move(check), owner);
    connect(state, &AppShellState::firstRunPromptWanted, this, &AppContext::firstRunPromptWanted);
    // With an owner, the QObject parent deletes the state; without one, the engine may collect it.
    // The other create methods follow the same rule.
    QQmlEngine::setObjectOwnership(state, owner ? QQmlEngine::CppOwnership : QQmlEngine::JavaScriptOwnership);
    // The newest shell replaces the earlier one. As a QPointer it turns null when that shell is
    // deleted, so later imports find no shell instead of a dangling one.
    m_shell = state;
    return state;
}

// Goes from the cheap checks to the costly one: the stored preference, then the loaded flag, and a
// read of the venues only when the list looks empty.
QCoro::Task<std::optional<QString>> AppContext::firstRunPromptCountry()
{
    if (!shouldShowFirstRunCatalogPrompt(*m_deps.preferences))
        co_return std::nullopt;
    if (!m_settings->state().isLoaded)
        co_return std::nullopt;
    if (m_venueList->venues().isEmpty()) {
        // The list loads on the turn after the library root is published, which may not have come
        // yet: read it now, so a library with venues is never taken for an empty one.
        QPointer<AppContext> self(this);
        QCoro::Task<void> loading = m_venueList->loadVenues();
        co_await loading;
        // The context may have been destroyed during the load, so no member may be read before
        // this test.
        if (!self)
            co_return std::nullopt;
    }
    // Tested again because the load above may have filled a list that was empty at first.
    if (!m_venueList->venues().isEmpty())
        co_return std::nullopt;
    co_return m_settings->state().homeCountry;
}

QCoro::Task<void> AppContext::start()
{
    // Each step has its own try block, so a failure in the country registry does not keep the
    // account service from being initialised.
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
        // Made once only: a repeated start() keeps the existing holder, to which QML may already
        // hold a pointer through the constant `auth` property.
        m_auth = std::make_unique<AuthNotifier>(*m_authService);
        QQmlEngine::setObjectOwnership(m_auth.get(), QQmlEngine::CppOwnership);
    }
}

QCoro::Task<PreferenceStore *> AppContext::waitForUi()
{
    QPointer<AppContext> self(this);
    // The flag is needed beside the signal, which is emitted only once: a caller arriving after it
    // would otherwise wait forever.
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
    // Set before the signal, so code that runs during the emission already sees the window as
    // started.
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
    // Dereferences the account holder, so start() must have created it before this is called.
    auto *state = new AuthScreenState(*m_auth, owner);
    QQmlEngine::setObjectOwnership(state, owner ? QQmlEngine::CppOwnership : QQmlEngine::JavaScriptOwnership);
    return state;
}

void AppContext::setNavigationIndex(int index)
{
    // Indexes outside 0 to 3, such as -1 or 4, are ignored and the selection stays. An unchanged
    // index emits nothing, which keeps two-way QML bindings from looping.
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
    // Decided when the wizard is made: without a folder sync starter the wizard gets no offer
    // callback, because an accepted offer could not start anything.
    if (m_startSync) {
        QPointer<AppContext> self(this);
        // The wizard may call this late, so the context is checked first. QML's reply to the
        // signal comes back through answerImportOffer().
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
    // importAvailable is computed from both actions, so it is announced after both have been
    // replaced.
    Q_EMIT importAvailableChanged();
}

void AppContext::importPhotos()
{
    if (!m_importPhotos)
        return;
    // The lambda captures nothing on purpose: captures live in the closure, which is gone when
    // importPhotos() returns, while parameters are copied into the coroutine frame and survive
    // suspension.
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
    // Takes the action as a parameter for the same lifetime reason. A failure is only logged here,
    // with no shell message, so no pointer to the context is needed.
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
    // Must happen before QML first uses `App`, since create() finds the context only through this
    // property.
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject *>(this));
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The module's QML files live under qrc:/qt/qml, which Qt 6.4 does not search by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Typography::applyApplicationFont();

    // Library photos resolve against the configured root; the resolver runs on image threads, so it
    // gets its own copy of the photo library's state whenever the root changes.
    PhotoImageProvider *installed = PhotoImageProvider::install(engine);
    auto updateResolver = [this, installed] {
        const PhotoLibraryService library = m_photoLibrary;
        installed->setResolver([library](const QString &path) {
            // Until a library root is configured, every path resolves to an empty string.
            if (!library.root())
                return QString();
            try {
                return library.resolvePhoto(path);
            } catch (const std::exception &) {
                return QString(); // a path that leaves the library shows nothing
            }
        });
    };
    // Run once now for the current root; the connection below covers only later changes.
    updateResolver();
    // The engine is the context object, so updates stop when it is destroyed.
    connect(m_settings.get(), &SettingsNotifier::stateChanged, &engine, updateResolver);
}

AppContext *AppContext::create(QQmlEngine *engine, QJSEngine *)
{
    // An engine that attachTo() never saw has no such property; the cast then gives null, and null
    // is returned.
    auto *context = qobject_cast<AppContext *>(engine->property(kEngineProperty).value<QObject *>());
    // The engine takes ownership of what a singleton factory returns unless told otherwise, and
    // this object belongs to C++.
    if (context)
        QQmlEngine::setObjectOwnership(context, QQmlEngine::CppOwnership);
    return context;
}
