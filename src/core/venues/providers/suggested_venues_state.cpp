/*
 * Asks for venue suggestions from the stored venues and the known catches, once at construction
 * and again whenever the derived state reports changed venue catches. The answer replaces the
 * package list.
 */
#include "venues/providers/suggested_venues_state.h"

#include "venues/providers/venue_derived_state.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_api_service.h"

SuggestedVenuesState::SuggestedVenuesState(const VenueApiService &api, const VenueListNotifier &venues,
                                           const VenueDerivedState &derived, QObject *parent)
    : AsyncQuery(parent), m_api(api), m_venues(venues), m_derived(derived)
{
    connect(&derived, &VenueDerivedState::venueCatchesChanged, this, &SuggestedVenuesState::refresh);
    refresh();
}

void SuggestedVenuesState::refresh()
{
    // The lookup captures the service pointer, not this object, so the service must live as long
    // as the lookup is in use.
    const VenueApiService *api = &m_api;
    NearbyLookup lookup = [api](double lat, double lng) { return api->findNearbyVenues(lat, lng); };
    startRequest(suggestedVenues(m_venues.venues(), m_derived.catches(), std::move(lookup)),
                 [this](QList<VenuePackage> packages) { m_packages = std::move(packages); });
}
