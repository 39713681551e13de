#pragma once
// SettingsNotifier: the user's choices, kept in the preference store and published as one
// SettingsState record. Loading a saved library root, or setting a new one, configures the
// library services (journal, photo library, venue store) in that order.

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

#include "models/unit_system.h"

class PreferenceStore;

enum class ThemeMode { system, light, dark };
QString themeModeName(ThemeMode mode); // "system", "light", "dark"

struct SettingsState {
    std::optional<QString> libraryRootPath;
    UnitSystem unitSystem = UnitSystem::metric;
    QStringList customPoiTags;
    bool mapTilesEnabled = true;
    ThemeMode themeMode = ThemeMode::system;
    bool hasSeenPhotoSwipeHint = false;
    QString homeCountry = QStringLiteral("IE");
    // Whether a folder import reads the folder's sub-folders too (the last answer to "Include
    // sub-folders").
    bool includeSubfolders = true;
    std::optional<QString> lastError;
    bool isLoaded = false;

    bool operator==(const SettingsState &) const = default;
};

// Raised by a setter called before loading obtained the preference store.
class SettingsNotLoadedError : public std::runtime_error {
public:
    SettingsNotLoadedError()
        : std::runtime_error("Settings not yet loaded. Wait for isLoaded to be true before calling settings methods.")
    {
    }
};

// Raised by setLibraryRootPath and configureServices for an empty path, which is no library root
// (a saved empty root loads as none).
class EmptyLibraryRootError : public std::invalid_argument {
public:
    EmptyLibraryRootError() : std::invalid_argument("The library folder path is empty. Please pick a folder.") {}
};

// The services a library root reaches. Each may be empty while that service does not exist yet.
struct LibraryServices {
    std::function<QCoro::Task<void>(QString root)> configureJournal;
    std::function<void(QString root)> configurePhotoLibrary;
    std::function<QCoro::Task<void>(QString root)> configureVenueStore;
    std::function<QCoro::Task<void>(QString countryCode)> syncPopularVenues;
};

class SettingsNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY stateChanged)
    Q_PROPERTY(QString libraryRootPath READ libraryRootPathText NOTIFY stateChanged)
    Q_PROPERTY(QString themeMode READ themeModeText NOTIFY stateChanged)
    Q_PROPERTY(QString unitSystem READ unitSystemText NOTIFY stateChanged)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString homeCountry READ homeCountry NOTIFY stateChanged)
    Q_PROPERTY(bool includeSubfolders READ includeSubfolders NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY stateChanged)

public:
    // Obtains the preference store; may fail (no store) or take a while.
    using StoreSource = std::function<QCoro::Task<PreferenceStore *>()>;

    // Publishes the defaults and starts loading at once, without waiting for it.
    SettingsNotifier(StoreSource storeSource, LibraryServices services, QObject *parent = nullptr);

    const SettingsState &state() const { return m_state; }

    QCoro::Task<void> configureServices(QString root);
    QCoro::Task<void> setLibraryRootPath(QString path);
    QCoro::Task<void> setHomeCountry(QString code);
    QCoro::Task<void> setThemeMode(ThemeMode mode);
    QCoro::Task<void> setUnitSystem(UnitSystem unitSystem);
    QCoro::Task<void> toggleMapTiles(bool enabled);
    QCoro::Task<void> addCustomPoiTag(QString tag);
    QCoro::Task<void> markPhotoSwipeHintSeen();
    QCoro::Task<void> setIncludeSubfolders(bool include);
    Q_INVOKABLE void clearError();
    QCoro::Task<void> syncPopularVenuesNow();

    // Resolves when loading has finished (successfully or not).
    QCoro::Task<void> loaded();

    bool isLoaded() const { return m_state.isLoaded; }
    QString libraryRootPathText() const { return m_state.libraryRootPath.value_or(QString()); }
    QString themeModeText() const { return themeModeName(m_state.themeMode); }
    QString unitSystemText() const { return unitSystemName(m_state.unitSystem); }
    bool mapTilesEnabled() const { return m_state.mapTilesEnabled; }
    QString homeCountry() const { return m_state.homeCountry; }
    bool includeSubfolders() const { return m_state.includeSubfolders; }
    QString lastErrorText() const { return m_state.lastError.value_or(QString()); }

Q_SIGNALS:
    void stateChanged();
    void loadFinished();

private:
    QCoro::Task<void> load();
    PreferenceStore &requireStore() const;
    void publish(SettingsState next);
    // Logs the line, writes the text preference, then publishes the state with the change applied.
    void storeChoice(const QString &logLine, const QString &key, const QString &value,
                     const std::function<void(SettingsState &)> &apply);

    StoreSource m_storeSource;
    LibraryServices m_services;
    PreferenceStore *m_store = nullptr;
    SettingsState m_state;
};
