#include "venues/providers/shared_venue_browser.h"

#include "utils/log.h"

#include <QPointer>

SharedVenueBrowser::SharedVenueBrowser(const VenueApiService &api, QString homeCountry, QObject *parent)
    : QObject(parent), m_api(api), m_homeCountry(std::move(homeCountry))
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
    const QString country = m_country ? *m_country : m_homeCountry;
    if (country.isEmpty())
        return std::nullopt;
    return country;
}

void SharedVenueBrowser::refresh()
{
    const quint64 generation = ++m_generation;
    m_status = AsyncStatus::Loading;
    Q_EMIT resultChanged();
    auto run = [](QPointer<SharedVenueBrowser> self, QCoro::Task<VenueSearchResult> task,
                  quint64 generation) -> QCoro::Task<void> {
        std::optional<VenueSearchResult> result;
        QString error;
        try {
            result = co_await std::move(task);
        } catch (const std::exception &e) {
            error = ::errorText(e);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (result) {
            self->m_result = std::move(*result);
            self->m_error.clear();
            self->m_status = AsyncStatus::Ready;
        } else {
            self->m_error = error;
            self->m_status = AsyncStatus::Failed;
        }
        Q_EMIT self->resultChanged();
    };
    QCoro::connect(run(QPointer<SharedVenueBrowser>(this),
                       m_api.searchVenues(effectiveCountry(), m_search, m_type, m_region, m_page, kPageSize),
                       generation),
                   this, [] {});
}
