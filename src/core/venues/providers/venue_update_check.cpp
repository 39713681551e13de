/*
 * Asks the catalogue service about the downloaded venues, once when built and again each time the
 * venue list announces a change.
 */
#include "venues/providers/venue_update_check.h"

#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_api_service.h"

VenueUpdateCheck::VenueUpdateCheck(const VenueApiService &api, const VenueListNotifier &venues, QObject *parent)
    : AsyncQuery(parent), m_api(api), m_venues(venues)
{
    connect(&venues, &VenueListNotifier::venuesChanged, this, &VenueUpdateCheck::refresh);
    refresh();
}

void VenueUpdateCheck::refresh()
{
    const QList<IdAndVersion> entries = venuesToCheckForUpdates(m_venues.venues());
    // With nothing to ask about, old ids are dropped and no request is made.
    if (entries.isEmpty()) {
        m_ids.clear();
        setReady();
        return;
    }
    startRequest(m_api.checkUpdates(entries), [this](QSet<QString> ids) { m_ids = std::move(ids); });
}
