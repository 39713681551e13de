/*
 * Holds the search text, filters and page of the catalogue browser and turns each real change into
 * a new request. The setters return early when the value is the one already held, so repeated
 * input costs no request. Each request is built from the whole current state, and its answer
 * replaces the result page.
 */
#include "venues/providers/shared_venue_browser.h"

SharedVenueBrowser::SharedVenueBrowser(const VenueApiService &api, QString homeCountry, QObject *parent)
    : AsyncQuery(parent), m_api(api), m_homeCountry(std::move(homeCountry))
{
    refresh();
}

void SharedVenueBrowser::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    refresh();
}

void SharedVenueBrowser::submitSearch(const QString &text)
{
    // Submitting the same text from page 3 still goes back to page 0 and asks again; only an
    // unchanged text on page 0 is skipped.
    if (text == m_search && m_page == 0)
        return;
    m_search = text;
    m_page = 0;
    refresh();
}

void SharedVenueBrowser::setTypeFilter(std::optional<VenueType> type)
{
    if (type == m_type)
        return;
    m_type = type;
    refresh();
}

void SharedVenueBrowser::setRegionFilter(std::optional<QString> region)
{
    if (region == m_region)
        return;
    m_region = std::move(region);
    refresh();
}

void SharedVenueBrowser::setCountryFilter(std::optional<QString> country)
{
    if (country == m_country)
        return;
    m_country = std::move(country);
    refresh();
}

void SharedVenueBrowser::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    refresh();
}

void SharedVenueBrowser::setHomeCountry(const QString &country)
{
    if (country == m_homeCountry)
        return;
    m_homeCountry = country;
    refresh();
}

std::optional<QString> SharedVenueBrowser::effectiveCountry() const
{
    // A country filter that is set but empty wins over the home country and means no country
    // restriction.
    const QString country = m_country ? *m_country : m_homeCountry;
    if (country.isEmpty())
        return std::nullopt;
    return country;
}

void SharedVenueBrowser::refresh()
{
    startRequest(m_api.searchVenues(effectiveCountry(), m_search, m_type, m_region, m_page, kPageSize),
                 [this](VenueSearchResult result) { m_result = std::move(result); });
}
