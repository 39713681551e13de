#pragma once
// VenueApiService: the client of the service's shared venue catalogue — page-by-page search,
// venues near a position, the update check and one venue with its points of interest.
// Log tag "VenueApiService".

#include "services/service_client.h"
#include "venues/models/venue.h"
#include "venues/services/venue_service_errors.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <chrono>
#include <optional>

struct VenueSearchResult {
    QList<VenuePackage> content;
    qint64 totalPages = 1;
    qint64 totalElements = 0;
};

class VenueApiService {
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kTimeout{15000};

    // `auth` gives the signed-in user's headers (may be null: no headers).
    VenueApiService(const ServiceClient &client, const AuthHeaderSource *auth, Duration timeout = kTimeout);

    QCoro::Task<VenueSearchResult> searchVenues(std::optional<QString> countryCode, std::optional<QString> query,
                                                std::optional<VenueType> type, std::optional<QString> region,
                                                int page = 0, int size = 20) const;
    QCoro::Task<QList<VenuePackage>> findNearbyVenues(double latitude, double longitude, double radiusKm = 1.0,
                                                      int size = 5) const;
    QCoro::Task<QSet<QString>> checkUpdates(QList<IdAndVersion> entries) const;
    QCoro::Task<VenuePackage> getVenue(QString id) const;

    static VenuePackage _venuePackageFromServerJson(const nlohmann::ordered_json &json)
    {
        return ::venuePackageFromServerJson(json);
    }

private:
    HeaderList authHeaders() const;
    const ServiceClient &m_client;
    const AuthHeaderSource *m_auth;
    Duration m_timeout;
};
