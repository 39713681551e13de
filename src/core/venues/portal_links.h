#pragma once
// PortalLinks: addresses of the venue web portal, opened in the system browser.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class PortalLinks {
public:
    // The portal base URL of this build.
    PortalLinks();
    explicit PortalLinks(QString baseUrl);

    const QString &baseUrl() const { return m_base; }
    // base + "/venues/new", with "lat"/"lng" for those of the two that are given.
    QUrl addVenue(std::optional<double> latitude = std::nullopt, std::optional<double> longitude = std::nullopt) const;
    // base + "/venues/" + id + "/edit"; the id is percent-encoded as one path segment.
    QUrl editVenue(const QString &id) const;

    // Opens `address` through `opener` (the platform's browser); when that fails, the message to
    // show: "Could not open " followed by the address.
    static std::optional<QString> open(const QUrl &address, const std::function<bool(const QUrl &)> &opener);

private:
    QString m_base;
};
