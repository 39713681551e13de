#pragma once
// DevService: the local stand-in of Lunkerlog's HTTPS service (accounts, weather, venue catalogue,
// map tiles, legal pages and a development OpenID provider), backed by SQLite in a data folder and
// listening on 127.0.0.1 only. The executable lunkerlog-devservice wraps it; tests run it in-process.

#include <QObject>
#include <QString>

#include <memory>

class QHttpServer;

namespace devservice {
struct ServiceContext;
class AccountsApi;
class OidcProvider;
class WeatherApi;
class VenuesApi;
class TilesApi;
} // namespace devservice

struct DevServiceConfig {
    quint16 port = 8787;  // 0 = any free port
    QString dataDir;      // SQLite database, signing keys, tile cache

    // "sample": deterministic sample weather made up from position and day (no network);
    // "upstream": asks an archive provider (Open-Meteo archive API form) and caches its answers.
    QString weatherMode = QStringLiteral("sample");
    QString weatherUpstreamUrl = QStringLiteral("https://archive-api.open-meteo.com/v1/archive");

    // "offline": a basemap drawn here from GSHHG; "upstream": proxied with a disk cache.
    QString tilesMode = QStringLiteral("offline");
    // Where GSHHG's binned netCDF files are (Debian's gmt-gshhg-* packages), and where the store
    // prepared from them is kept (empty: "lunkerlog-devservice/basemap" in the user's cache
    // folder, shared by every data folder).
    QString gshhgDir = QStringLiteral("/usr/share/gmt-gshhg");
    QString basemapDir;
    QString tilesUpstreamTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    // The credit the upstream tile server asks maps to show.
    QString tilesUpstreamAttribution = QStringLiteral("© OpenStreetMap contributors");
    QString userAgent = QStringLiteral(
        "lunkerlog-devservice/0.1 (local development stand-in of the Lunkerlog service)");
    int tileCacheDays = 7;

    // Audience expected in Google ID tokens, and "aud" of the development provider's ID tokens.
    QString googleClientId = QStringLiteral("lunkerlog-desktop-dev");
    // Issuer whose ID tokens /api/auth/google accepts; empty = this service's own development
    // provider (its base URL). Another issuer's keys come from its OpenID discovery document.
    QString issuerBase;

    // Lifetime of the access tokens handed out at sign-in.
    int accessTokenLifetimeSeconds = 30 * 24 * 3600;

    // Password sign-in throttling: failed attempts answered at once per e-mail address and per
    // client address; after them each failure locks that key for 1 s, 2 s, 4 s, ... (at most
    // 15 minutes), answered 429 with "Retry-After".
    int loginFailuresPerEmail = 5;
    int loginFailuresPerAddress = 20;

    // Registrations per client address answered at once; after them each one locks the address
    // for 1 s, 2 s, 4 s, ... (at most 15 minutes), answered 429 with "Retry-After".
    int registrationsPerAddress = 10;

    // A connection with nothing read or written for this long, and no answer on its way, is closed.
    int idleTimeoutSeconds = 30;
};

class DevService : public QObject {
    Q_OBJECT
public:
    explicit DevService(DevServiceConfig config, QObject *parent = nullptr);
    ~DevService() override;

    // Opens the data folder and listens on 127.0.0.1; gives the port, or 0 when it could not start.
    quint16 start();
    // "http://127.0.0.1:<port>" once started.
    QString baseUrl() const;
    QString dataDir() const;
    // The catalogue publishes a newer version of venue `id` (for the tour, which shows what an
    // update looks like on a library downloaded at the current version). False when unknown.
    bool publishNewerVersion(const QString &id);

private:
    void installRoutes();

    DevServiceConfig m_config;
    quint16 m_port = 0;
    std::unique_ptr<QHttpServer> m_server;
    std::unique_ptr<devservice::ServiceContext> m_context;
    std::unique_ptr<devservice::AccountsApi> m_accounts;
    std::unique_ptr<devservice::OidcProvider> m_oidc;
    std::unique_ptr<devservice::WeatherApi> m_weather;
    std::unique_ptr<devservice::VenuesApi> m_venues;
    std::unique_ptr<devservice::TilesApi> m_tiles;
};

// Applies the members of a JSON configuration file to `config` (flat keys named like the fields:
// "weatherMode", "weatherUpstreamUrl", "tilesMode", "tilesUpstreamTemplate", "tilesUpstreamAttribution", "gshhgDir", "basemapDir", "userAgent",
// "tileCacheDays", "googleClientId", "issuerBase", "accessTokenLifetimeSeconds",
// "loginFailuresPerEmail", "loginFailuresPerAddress", "registrationsPerAddress", "idleTimeoutSeconds").
// Gives an error text, or an empty text on success.
QString applyDevServiceConfigFile(const QString &path, DevServiceConfig &config);
