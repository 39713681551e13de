#include "venues/providers/suggested_venues_state.h"

#include "utils/log.h"
#include "venues/providers/venue_derived_state.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_api_service.h"

#include <QPointer>

SuggestedVenuesState::SuggestedVenuesState(const VenueApiService &api, const VenueListNotifier &venues,
                                           const VenueDerivedState &derived, QObject *parent)
    : QObject(parent), m_api(api), m_venues(venues), m_derived(derived)
{
    connect(&derived, &VenueDerivedState::venueCatchesChanged, this, &SuggestedVenuesState::refresh);
    refresh();
}

void SuggestedVenuesState::refresh()
{
    const quint64 generation = ++m_generation;
    m_status = AsyncStatus::Loading;
    Q_EMIT resultChanged();
    const VenueApiService *api = &m_api;
    NearbyLookup lookup = [api](double lat, double lng) { return api->findNearbyVenues(lat, lng); };
    auto run = [](QPointer<SuggestedVenuesState> self, QCoro::Task<QList<VenuePackage>> task,
                  quint64 generation) -> QCoro::Task<void> {
        std::optional<QList<VenuePackage>> packages;
        QString error;
        try {
            packages = co_await std::move(task);
        } catch (const std::exception &e) {
            error = ::errorText(e);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (packages) {
            self->m_packages = std::move(*packages);
            self->m_status = AsyncStatus::Ready;
        } else {
            self->m_error = error;
            self->m_status = AsyncStatus::Failed;
        }
        Q_EMIT self->resultChanged();
    };
    QCoro::connect(run(QPointer<SuggestedVenuesState>(this),
                       suggestedVenues(m_venues.venues(), m_derived.catches(), std::move(lookup)), generation),
                   this, [] {});
}
