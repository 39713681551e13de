/*
 * Loads the saved choices into one state record at start; after that each setter writes the store
 * first and publishes a changed copy of the record second. The constructor launches load()
 * detached, and the store pointer it obtains is what the setters need, so a setter called earlier
 * throws. A successful load publishes twice: first the plain preferences, then the library root
 * and isLoaded once the services have been configured. All changes to the state pass through
 * publish(), which drops equal records and sends the signals.
 */
#include "providers/settings_notifier.h"
#include "utils/coro.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <nlohmann/json.hpp>

#include "services/preference_store.h"
#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("Settings");
const QString kRootKey = QStringLiteral("library_root_path");
const QString kUnitKey = QStringLiteral("unit_system");
const QString kTagsKey = QStringLiteral("custom_poi_tags");
const QString kTilesKey = QStringLiteral("map_tiles_enabled");
const QString kThemeKey = QStringLiteral("theme_mode");
const QString kHintKey = QStringLiteral("has_seen_photo_swipe_hint");
const QString kCountryKey = QStringLiteral("home_country");
const QString kSubfoldersKey = QStringLiteral("import_include_subfolders");

// Strict on purpose of the caller: malformed JSON throws from parse(), and a wrong shape throws
// here, for example ["Pier",3]. Within load() either one reaches the outer catch before the first
// publish, so none of the saved preferences are taken over and lastError tells why.
// ["Pier","Weir"] gives two tags in that order.
QStringList decodeTags(const QString &text)
{
    const nlohmann::json parsed = nlohmann::json::parse(text.toStdString());
    if (!parsed.is_array())
        throw std::runtime_error("custom_poi_tags is not a JSON array");
    QStringList tags;
    for (const auto &element : parsed) {
        if (!element.is_string())
            throw std::runtime_error("custom_poi_tags holds an element that is not a string");
        tags << QString::fromStdString(element.get<std::string>());
    }
    return tags;
}

// The inverse of decodeTags(). dump() escapes quotes, so a tag containing one survives the round
// trip, and an empty list is stored as [] and reads back as empty.
QString encodeTags(const QStringList &tags)
{
    nlohmann::json array = nlohmann::json::array();
    for (const QString &t : tags)
        array.push_back(t.toStdString());
    return QString::fromStdString(array.dump());
}
} // namespace

// These words are also what setThemeMode() stores and load() compares against, so a changed or
// added word must be changed there too. The system mode leaves the switch and shares the final
// return.
QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

SettingsNotifier::SettingsNotifier(StoreSource storeSource, LibraryServices services, QObject *parent)
    : QObject(parent), m_storeSource(std::move(storeSource)), m_services(std::move(services))
{
    // The task runs at once up to its first suspension, inside the constructor. The moved members
    // must therefore already be set, and signals sent during that stretch come before a caller can
    // connect; reading state() or awaiting loaded() covers that case.
    startDetached(this, load());
}

void SettingsNotifier::storeChoice(const QString &logLine, const QString &key, const QString &value,
                                   const std::function<void(SettingsState &)> &apply)
{
    Log::info(kTag, logLine);
    // The write comes before the publish: if the store is not there yet or the write throws, the
    // state stays as it was and no signal is sent.
    requireStore().setString(key, value);
    SettingsState next = m_state;
    apply(next);
    publish(next);
}

void SettingsNotifier::publish(SettingsState next)
{
    // Setting a value that is already in force still writes the store, but ends here without a
    // signal.
    if (next == m_state)
        return;
    // Worked out before the move, because m_state is overwritten by it. It is true just for the
    // step from not loaded to loaded, and loadFinished follows stateChanged, so whoever waits for
    // it finds the new state in place.
    const bool finishedLoading = next.isLoaded && !m_state.isLoaded;
    m_state = std::move(next);
    Q_EMIT stateChanged();
    if (finishedLoading)
        Q_EMIT loadFinished();
}

PreferenceStore &SettingsNotifier::requireStore() const
{
    // Tests the pointer, not isLoaded. Setters therefore work while load() is still configuring
    // services, and still throw after a load that ended without a store, although isLoaded is then
    // true.
    if (!m_store)
        throw SettingsNotLoadedError();
    return *m_store;
}

QCoro::Task<void> SettingsNotifier::loaded()
{
    // loadFinished is not sent again after loading, so waiting for it at that point would never
    // end.
    if (m_state.isLoaded)
        co_return;
    co_await qCoro(this, &SettingsNotifier::loadFinished);
}

QCoro::Task<void> SettingsNotifier::load()
{
    // The notifier can be destroyed while this coroutine is suspended. The guard is tested after
    // each wait, also in the catch blocks, before a member is touched.
    QPointer<SettingsNotifier> self(this);
    try {
        PreferenceStore *store = co_await m_storeSource();
        if (!self)
            co_return;
        if (!store)
            throw std::runtime_error("No preference store");
        // Kept before anything is decoded, so that a load failing on a bad value still leaves the
        // setters usable.
        m_store = store;

        std::optional<QString> root = store->getString(kRootKey);
        // An empty text is no root: the services would otherwise open "/Lunkerlog".
        if (root && root->isEmpty())
            root.reset();
        SettingsState next = m_state;
        // A missing or unknown text falls back to metric. The other fallbacks below likewise match
        // the defaults in SettingsState.
        next.unitSystem = store->getString(kUnitKey) == QStringLiteral("imperial") ? UnitSystem::imperial
                                                                                   : UnitSystem::metric;
        const std::optional<QString> tags = store->getString(kTagsKey);
        next.customPoiTags = tags ? decodeTags(*tags) : QStringList();
        next.mapTilesEnabled = store->getBool(kTilesKey).value_or(true);
        const std::optional<QString> theme = store->getString(kThemeKey);
        next.themeMode = theme == QStringLiteral("light")  ? ThemeMode::light
                         : theme == QStringLiteral("dark") ? ThemeMode::dark
                                                           : ThemeMode::system;
        next.hasSeenPhotoSwipeHint = store->getBool(kHintKey).value_or(false);
        next.homeCountry = store->getString(kCountryKey).value_or(QStringLiteral("IE"));
        next.includeSubfolders = store->getBool(kSubfoldersKey).value_or(true);
        // isLoaded is still false here and the root is not yet set: screens get units and theme
        // without waiting for the services to open.
        publish(next);

        std::optional<QString> lastError;
        if (root) {
            try {
                co_await configureServices(*root);
                if (!self)
                    co_return;
                Log::info(kTag, QStringLiteral("Services configured with saved path: ") + *root);
            } catch (const std::exception &e) {
                if (!self)
                    co_return;
                Log::error(kTag,
                           QStringLiteral("Service configuration failed for ") + *root +
                               QStringLiteral("; clearing saved path so user can re-pick"),
                           e);
                lastError = QStringLiteral("Could not open your library folder (") + errorText(e) +
                            QStringLiteral("). Please pick it again.");
                // A failed removal is ignored so that loading can still complete; the root is left
                // out of the state either way.
                try {
                    store->remove(kRootKey);
                } catch (...) {
                }
                root.reset();
            }
        }

        // Copied afresh, because a setter may have published while the services were being
        // configured; reusing the earlier copy would undo that choice.
        next = m_state;
        next.libraryRootPath = root;
        next.isLoaded = true;
        next.lastError = lastError;
        publish(next);
        Log::info(kTag, QStringLiteral("Settings loaded: libraryRoot=") + root.value_or(QStringLiteral("null")) +
                            QStringLiteral(", unitSystem=") + toString(next.unitSystem));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        Log::error(kTag, QStringLiteral("Settings load failed"), e);
        SettingsState next = m_state;
        // Loading counts as finished after a failure too, otherwise callers awaiting loaded()
        // would hang. The rest of the record stays as last published, which means the defaults if
        // decoding failed.
        next.isLoaded = true;
        next.lastError = QStringLiteral("Failed to load settings: ") + errorText(e);
        publish(next);
    }
}

// Takes the root by value so that it lives in the coroutine frame across the waits. An exception
// from one service skips those after it and reaches the awaiting caller. Nothing is saved or
// published here; load() does that with the outcome.
QCoro::Task<void> SettingsNotifier::configureServices(QString root)
{
    if (root.isEmpty())
        throw EmptyLibraryRootError();
    if (m_services.configureJournal)
        co_await m_services.configureJournal(root);
    if (m_services.configurePhotoLibrary)
        m_services.configurePhotoLibrary(root);
    if (m_services.configureVenueStore)
        co_await m_services.configureVenueStore(root);
}

// The path is stored before the services are opened, but enters the state after all of them have
// succeeded, so screens do not show a root whose services are still opening. Errors reach the
// caller through the returned task and do not set lastError.
QCoro::Task<void> SettingsNotifier::setLibraryRootPath(QString path)
{
    Log::info(kTag, QStringLiteral("Library root set to ") + path);
    PreferenceStore &store = requireStore();
    if (path.isEmpty())
        throw EmptyLibraryRootError();
    store.setString(kRootKey, path);
    QPointer<SettingsNotifier> self(this);
    if (m_services.configureJournal) {
        // Named locals: GCC 12 mishandles lambda temporaries inside co_await expressions.
        std::function<QCoro::Task<void>()> action = [configure = m_services.configureJournal, path]() {
            return configure(path);
        };
        QCoro::Task<void> timed = Log::time<void>(QStringLiteral("DatabaseService.configure"), std::move(action));
        co_await timed;
    }
    if (!self)
        co_return;
    if (m_services.configurePhotoLibrary)
        m_services.configurePhotoLibrary(path);
    if (m_services.configureVenueStore)
        co_await m_services.configureVenueStore(path);
    if (!self)
        co_return;
    Log::info(kTag, QStringLiteral("Services configured"));
    SettingsState next = m_state;
    next.libraryRootPath = path;
    publish(next);
}

// There is no suspension, so the change is complete when the call returns, and the lambda may
// capture by reference. Being a coroutine, it delivers an exception when the task is awaited, not
// at the call.
QCoro::Task<void> SettingsNotifier::setHomeCountry(QString code)
{
    storeChoice(QStringLiteral("Home country set to ") + code, kCountryKey, code,
                [&](SettingsState &s) { s.homeCountry = code; });
    co_return;
}

QCoro::Task<void> SettingsNotifier::setThemeMode(ThemeMode mode)
{
    storeChoice(QStringLiteral("Theme mode set to ") + themeModeName(mode), kThemeKey, themeModeName(mode),
                [&](SettingsState &s) { s.themeMode = mode; });
    co_return;
}

QCoro::Task<void> SettingsNotifier::setUnitSystem(UnitSystem unitSystem)
{
    storeChoice(QStringLiteral("Unit system set to ") + unitSystemName(unitSystem), kUnitKey,
                unitSystemName(unitSystem), [&](SettingsState &s) { s.unitSystem = unitSystem; });
    co_return;
}

// Sets the given value; it does not flip the current one. Being a boolean preference, it does not
// go through storeChoice(), which writes text.
QCoro::Task<void> SettingsNotifier::toggleMapTiles(bool enabled)
{
    requireStore().setBool(kTilesKey, enabled);
    SettingsState next = m_state;
    next.mapTilesEnabled = enabled;
    publish(next);
    co_return;
}

// The whole list is rewritten each time: with "Pier" saved, adding "Weir" stores ["Pier","Weir"].
// Duplicates and empty texts are not filtered out.
QCoro::Task<void> SettingsNotifier::addCustomPoiTag(QString tag)
{
    PreferenceStore &store = requireStore();
    QStringList tags = m_state.customPoiTags;
    tags << tag;
    store.setString(kTagsKey, encodeTags(tags));
    SettingsState next = m_state;
    next.customPoiTags = tags;
    publish(next);
    co_return;
}

QCoro::Task<void> SettingsNotifier::markPhotoSwipeHintSeen()
{
    // Once the hint has been seen, further calls need no store and write nothing.
    if (m_state.hasSeenPhotoSwipeHint)
        co_return;
    requireStore().setBool(kHintKey, true);
    SettingsState next = m_state;
    next.hasSeenPhotoSwipeHint = true;
    publish(next);
}

QCoro::Task<void> SettingsNotifier::setIncludeSubfolders(bool include)
{
    requireStore().setBool(kSubfoldersKey, include);
    Log::info(kTag, QStringLiteral("Include sub-folders set to ") + (include ? QStringLiteral("yes") : QStringLiteral("no")));
    SettingsState next = m_state;
    next.includeSubfolders = include;
    publish(next);
    co_return;
}

// Touches no store, so it works before loading has finished. Without an error the copy equals the
// state and no signal is sent.
void SettingsNotifier::clearError()
{
    SettingsState next = m_state;
    next.lastError.reset();
    publish(next);
}

QCoro::Task<void> SettingsNotifier::syncPopularVenuesNow()
{
    if (!m_services.syncPopularVenues)
        co_return;
    QPointer<SettingsNotifier> self(this);
    // The country is copied into the action, so a change of home country during the sync does not
    // affect the run already started.
    std::function<QCoro::Task<void>()> action = [sync = m_services.syncPopularVenues, country = m_state.homeCountry]() {
        return sync(country);
    };
    try {
        QCoro::Task<void> timed = Log::time<void>(QStringLiteral("syncPopularVenues"), std::move(action));
        // A failure ends up in lastError and is not passed on to the caller; success leaves the
        // state untouched.
        co_await timed;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        Log::warn(kTag, QStringLiteral("Venue sync failed"), e);
        SettingsState next = m_state;
        next.lastError = QStringLiteral("Venue sync failed: ") + errorText(e);
        publish(next);
    }
}
