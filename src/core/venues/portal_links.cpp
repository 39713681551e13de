/*
 * Builds the portal addresses for adding and editing a venue from one base address, and passes an
 * address to an opener supplied by the caller, turning a failure into a message.
 */
#include "venues/portal_links.h"

#include "utils/numbers.h"

#include <lunkerlog/build_settings.h>

#include <QUrlQuery>

PortalLinks::PortalLinks() : PortalLinks(QString::fromUtf8(lunkerlog::build::kPortalBaseUrl)) {}

PortalLinks::PortalLinks(QString baseUrl) : m_base(std::move(baseUrl))
{
    // The paths added later begin with a slash, so a base ending in "//" loses both here and no
    // address gets a doubled one.
    while (m_base.endsWith(QLatin1Char('/')))
        m_base.chop(1);
}

QUrl PortalLinks::addVenue(std::optional<double> latitude, std::optional<double> longitude) const
{
    QUrl url(m_base + QStringLiteral("/venues/new"));
    QUrlQuery query;
    if (latitude)
        query.addQueryItem(QStringLiteral("lat"), shortestDecimal(*latitude));
    if (longitude)
        query.addQueryItem(QStringLiteral("lng"), shortestDecimal(*longitude));
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QUrl PortalLinks::editVenue(const QString &id) const
{
    // An id such as "a/b" becomes "a%2Fb" and stays one path segment.
    return QUrl(m_base + QStringLiteral("/venues/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                    QStringLiteral("/edit"),
                QUrl::StrictMode);
}

std::optional<QString> PortalLinks::open(const QUrl &address, const std::function<bool(const QUrl &)> &opener)
{
    // An empty opener counts as a failure too.
    if (opener && opener(address))
        return std::nullopt;
    return QStringLiteral("Could not open ") + address.toString();
}
