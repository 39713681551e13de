#pragma once
// FirstRunCatalogPrompt: whether the first-run catalogue prompt should be shown, and remembering
// that it was.

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class PreferenceStore;
class SettingsNotifier;
class VenueListNotifier;

class FirstRunCatalogPrompt : public QObject {
    Q_OBJECT
public:
    FirstRunCatalogPrompt(PreferenceStore &preferences, SettingsNotifier &settings, VenueListNotifier &venues,
                          QObject *parent = nullptr);

    // The settings' home country when the prompt has not been shown yet, the settings are loaded
    // and the library has no venues; otherwise nothing.
    QCoro::Task<std::optional<QString>> check();
    Q_INVOKABLE void markShown();
    // The prompt's download action: marks the prompt shown, runs the popular-venue sync for the
    // home country, then reloads the venue list; each step awaited, a failure passed on.
    QCoro::Task<void> downloadPopular();

private:
    PreferenceStore &m_preferences;
    SettingsNotifier &m_settings;
    VenueListNotifier &m_venues;
};
