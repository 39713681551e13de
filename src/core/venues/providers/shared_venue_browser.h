#pragma once
// The shared catalogue browser: its search text, filters and page, and the current result page.

#include "venues/models/venue.h"
#include "providers/async_status.h"
#include "venues/services/venue_api_service.h"

#include <QObject>
#include <QString>

#include <optional>

class SharedVenueBrowser : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    SharedVenueBrowser(const VenueApiService &api, QString homeCountry, QObject *parent = nullptr);

    void setSearch(const QString &text);
    void setTypeFilter(std::optional<VenueType> type);
    void setRegionFilter(std::optional<QString> region);
    void setCountryFilter(std::optional<QString> country);
    void setPage(int page);
    void setHomeCountry(const QString &country);

    AsyncStatus status() const { return m_status; }
    const VenueSearchResult &result() const { return m_result; }
    const QString &errorText() const { return m_error; }
    int page() const { return m_page; }
    // The country the next request asks for (none when empty).
    std::optional<QString> effectiveCountry() const;

    // Starts the request; called on every change (and once by the constructor).
    void refresh();

Q_SIGNALS:
    void resultChanged();

private:
    const VenueApiService &m_api;
    QString m_search;
    std::optional<VenueType> m_type;
    std::optional<QString> m_region;
    std::optional<QString> m_country;
    int m_page = 0;
    QString m_homeCountry;
    AsyncStatus m_status = AsyncStatus::Loading;
    VenueSearchResult m_result;
    QString m_error;
    quint64 m_generation = 0;
};
