#pragma once
// The shared catalogue browser: its search text, filters and page, and the current result page.

#include "providers/async_query.h"
#include "venues/models/venue.h"
#include "venues/services/venue_api_service.h"

#include <QString>

#include <optional>

class SharedVenueBrowser : public AsyncQuery {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    SharedVenueBrowser(const VenueApiService &api, QString homeCountry, QObject *parent = nullptr);

    void setSearch(const QString &text);
    // A submitted search: the text and page 0 in one request.
    void submitSearch(const QString &text);
    const QString &search() const { return m_search; }
    std::optional<VenueType> typeFilter() const { return m_type; }
    void setTypeFilter(std::optional<VenueType> type);
    void setRegionFilter(std::optional<QString> region);
    void setCountryFilter(std::optional<QString> country);
    void setPage(int page);
    void setHomeCountry(const QString &country);

    const VenueSearchResult &result() const { return m_result; }
    int page() const { return m_page; }
    // The country the next request asks for (none when empty).
    std::optional<QString> effectiveCountry() const;

    // Starts the request; called on every change (and once by the constructor).
    void refresh();

private:
    const VenueApiService &m_api;
    QString m_search;
    std::optional<VenueType> m_type;
    std::optional<QString> m_region;
    std::optional<QString> m_country;
    int m_page = 0;
    QString m_homeCountry;
    VenueSearchResult m_result;
};
