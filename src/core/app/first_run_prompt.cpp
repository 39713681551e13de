#include "app/first_run_prompt.h"

#include <QPointer>

#include "providers/settings_notifier.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/first_run_catalog_prompt.h"

FirstRunCatalogPrompt::FirstRunCatalogPrompt(PreferenceStore &preferences, SettingsNotifier &settings,
                                             VenueListNotifier &venues, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_settings(settings), m_venues(venues)
{
}

QCoro::Task<std::optional<QString>> FirstRunCatalogPrompt::check()
{
    if (!shouldShowFirstRunCatalogPrompt(m_preferences))
        co_return std::nullopt;
    if (!m_settings.state().isLoaded)
        co_return std::nullopt;
    if (m_venues.venues().isEmpty()) {
        // The list loads on the turn after the library root is published, which may not have come
        // yet: read it now, so a library with venues is never taken for an empty one.
        QPointer<FirstRunCatalogPrompt> self(this);
        QCoro::Task<void> loading = m_venues.loadVenues();
        co_await loading;
        if (!self)
            co_return std::nullopt;
    }
    if (!m_venues.venues().isEmpty())
        co_return std::nullopt;
    co_return m_settings.state().homeCountry;
}

void FirstRunCatalogPrompt::markShown()
{
    markFirstRunCatalogPromptShown(m_preferences);
}

QCoro::Task<void> FirstRunCatalogPrompt::downloadPopular()
{
    markShown();
    QCoro::Task<void> syncing = m_settings.syncPopularVenuesNow();
    co_await syncing;
    QCoro::Task<void> loading = m_venues.loadVenues();
    co_await loading;
}
