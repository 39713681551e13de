/*
 * Turns a configuration into a running HTTP server on the loopback address and maps its URLs to
 * the API objects. start() prepares the data folder, fills the shared ServiceContext, builds the
 * API objects from it, installs the routes and only then listens. A request then goes from its
 * route to an API method, which gives a Reply that toResponse() turns into Qt's response; errors
 * thrown on the common path become JSON error answers. Tile requests take a path of their own
 * because their answer may come later. applyDevServiceConfigFile() changes a configuration before
 * it is handed to DevService.
 */
#include "dev_service.h"

#include "accounts_api.h"
#include "connection_guard.h"
#include "crypto.h"
#include "http_support.h"
#include "oidc_provider.h"
#include "tiles_api.h"
#include "venues_api.h"
#include "weather_api.h"

#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpSocket>

#include <SQLiteCpp/Exception.h>

namespace {

using namespace devservice;

// Used twice: as the guard's limit in start() and against the received body in installRoutes().
// Both should keep the same value, which the 413 text also spells out as 1 MiB.
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;
const QString kTag = QStringLiteral("DevService");

// An empty content type selects a bare status answer, and reply.body is then left out. A Reply
// with a body must therefore set contentType. The extra headers are added in both cases.
QHttpServerResponse toResponse(const Reply &reply)
{
    const auto status = static_cast<QHttpServerResponse::StatusCode>(reply.status);
    QHttpServerResponse response = reply.contentType.isEmpty()
        ? QHttpServerResponse(status)
        : QHttpServerResponse(reply.contentType, reply.body, status);
    for (const auto &[name, value] : reply.headers)
        response.addHeader(name, value);
    return response;
}

// Gives the upper-case name used in the "Allow" header and in the log. A method without a case of
// its own becomes "OTHER", so a route that expects such a method needs a case here first.
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

// Both arguments go into the page unescaped, so they must already be valid HTML. The two-argument
// arg() fills the places in one pass: a "%1" inside bodyHtml stays as it is, which chained arg()
// calls would not ensure.
Reply htmlPage(const QString &title, const QString &bodyHtml)
{
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = QStringLiteral(
                     "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                     "<title>%1 — Lunkerlog</title><style>body{font-family:sans-serif;max-width:42rem;"
                     "margin:2rem auto;padding:0 1rem;line-height:1.5;color:#222}h1{color:#1565c0}"
                     "</style></head><body><h1>%1</h1>%2</body></html>\n")
                     .arg(title, bodyHtml)
                     .toUtf8();
    return reply;
}

// The text tells users what the service stores about them, so a change to the stored account data
// or to what the requests carry has to be reflected here.
Reply privacyPage()
{
    return htmlPage(QStringLiteral("Privacy Policy"), QStringLiteral(
        "<p>Lunkerlog keeps your fishing journal — catches, trips, photos and their positions — in the "
        "library folder on your own computer. None of it is uploaded.</p>"
        "<p>The service keeps your account: your e-mail address, your display name and a salted hash of "
        "your password (or your Google account identifier when you sign in with Google). Weather and map "
        "tile requests carry a position and a date but are not linked to your account.</p>"
        "<p>You can delete your account at any time from Settings; this removes everything the service "
        "holds about you.</p>"
        "<p><em>This page is served by the local development stand-in of the Lunkerlog service.</em></p>"));
}

Reply termsPage()
{
    return htmlPage(QStringLiteral("Terms of Service"), QStringLiteral(
        "<p>Lunkerlog is provided as is, without warranty of any kind. Weather, venue and map data are "
        "given for information only; check local rules, permits and conditions before you fish.</p>"
        "<p>Keep your password to yourself, and back up your library folder: it is the only copy of "
        "your journal.</p>"
        "<p>Venues you publish must be real waters and must not include private information about "
        "other people.</p>"
        "<p><em>This page is served by the local development stand-in of the Lunkerlog service.</em></p>"));
}

} // namespace

// Members missing from the file leave their fields as they were, and unknown keys are ignored. The
// port and the data folder are not read from the file. When an error text comes back, config may
// already have been changed in part.
QString applyDevServiceConfigFile(const QString &path, DevServiceConfig &config)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(path);
    const QByteArray data = file.readAll();
    // The last argument turns parse exceptions off. Malformed text gives a discarded value, which
    // fails the is_object() test below and so gets the same message as a valid array or number.
    const Json json = Json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!json.is_object())
        return QStringLiteral("%1 is not a JSON object").arg(path);
    // Gives an error text, or an empty one when the member is absent or was applied. contains()
    // has to come first: json is const, and its operator[] must not be used with a missing key.
    const auto text = [&](const char *key, QString &target) -> QString {
        if (!json.contains(key))
            return {};
        if (!json[key].is_string())
            return QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key));
        target = QString::fromStdString(json[key].get<std::string>());
        return {};
    };
    // Works like text(), for whole numbers from 1 up. 0 and -5 are refused, and so is 7.0, because
    // the JSON library classes it as a floating-point number.
    const auto number = [&](const char *key, int &target) -> QString {
        if (!json.contains(key))
            return {};
        if (!json[key].is_number_integer() || json[key].get<int64_t>() <= 0)
            return QStringLiteral("\"%1\" must be a positive integer").arg(QLatin1String(key));
        target = int(json[key].get<int64_t>());
        return {};
    };
    // The braced list is built completely before the loop starts, so each member is read even if
    // an earlier one is wrong. The loop then reports the first error in list order. A new setting
    // needs an entry here to be configurable from the file.
    for (const QString &error : {text("weatherMode", config.weatherMode),
                                 text("weatherUpstreamUrl", config.weatherUpstreamUrl),
                                 text("tilesMode", config.tilesMode),
                                 text("tilesUpstreamTemplate", config.tilesUpstreamTemplate),
                                 text("tilesUpstreamAttribution", config.tilesUpstreamAttribution),
                                 text("gshhgDir", config.gshhgDir),
                                 text("basemapDir", config.basemapDir),
                                 text("userAgent", config.userAgent),
                                 text("googleClientId", config.googleClientId),
                                 text("issuerBase", config.issuerBase),
                                 number("tileCacheDays", config.tileCacheDays),
                                 number("accessTokenLifetimeSeconds", config.accessTokenLifetimeSeconds),
                                 number("loginFailuresPerEmail", config.loginFailuresPerEmail),
                                 number("loginFailuresPerAddress", config.loginFailuresPerAddress),
                                 number("registrationsPerAddress", config.registrationsPerAddress),
                                 number("idleTimeoutSeconds", config.idleTimeoutSeconds)}) {
        if (!error.isEmpty())
            return error;
    }
    // The modes are checked after the file was applied, so a bad value that was already in config
    // is refused too, even if the file does not mention it.
    if (config.weatherMode != QLatin1String("sample") && config.weatherMode != QLatin1String("upstream"))
        return QStringLiteral("\"weatherMode\" must be \"sample\" or \"upstream\"");
    if (config.tilesMode != QLatin1String("offline") && config.tilesMode != QLatin1String("upstream"))
        return QStringLiteral("\"tilesMode\" must be \"offline\" or \"upstream\"");
    // Leaves the issuer without a trailing slash, the form baseUrl() also has. A value ending in
    // "//" loses both, and a value of "/" ends up empty, which selects the service's own provider.
    while (config.issuerBase.endsWith(QLatin1Char('/')))
        config.issuerBase.chop(1);
    return {};
}

DevService::DevService(DevServiceConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config))
{
}

// Members are destroyed in reverse order of declaration, which would take the API objects and
// m_context before m_server. The route handlers reach those objects through `this`, hence the
// explicit reset.
DevService::~DevService()
{
    // The server goes first, so no handler runs against a half-destroyed service.
    m_server.reset();
}

// Built from m_port at each call. Until start() has succeeded the port is 0, so the result is not
// a usable address before that.
QString DevService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The folder as configured at first; start() replaces it with its absolute path.
QString DevService::dataDir() const
{
    return m_config.dataDir;
}

bool DevService::publishNewerVersion(const QString &id)
{
    if (!m_context)
        return false;
    // A venue whose version is NULL counts as 0 and becomes 1; version 3 becomes 4. exec() gives
    // the number of changed rows, so an unknown id yields 0 and the method returns false. SQLite
    // errors leave this method as exceptions.
    SQLite::Statement bump(m_context->db, "UPDATE venues SET version = COALESCE(version, 0) + 1 WHERE id = ?");
    bump.bind(1, id.toStdString());
    return bump.exec() == 1;
}

// A call while the server is running changes nothing and gives the current port. After a failure
// m_server is empty, so a later call goes through all the steps again.
quint16 DevService::start()
{
    if (m_server)
        return m_port;
    try {
        // mkpath() creates missing parent folders and also succeeds when the folder already
        // exists.
        if (m_config.dataDir.isEmpty() || !QDir().mkpath(m_config.dataDir)) {
            Log::error(kTag, QStringLiteral("Cannot use the data folder: ") + m_config.dataDir);
            return 0;
        }
        const QString dir = QDir(m_config.dataDir).absolutePath();
        // Stored before the context is built from m_config, so that the context gets the absolute
        // path and a later change of the working directory does not matter.
        m_config.dataDir = dir;
        m_context = std::make_unique<ServiceContext>(m_config, dir + QStringLiteral("/devservice.db"));
        m_context->dataDir = dir;
        // The secret and the signing key are kept as files in the data folder, so they stay the
        // same across restarts. The key id is derived from the public key and is therefore stable
        // as well.
        m_context->tokenSecret = loadOrCreateSecret(dir + QStringLiteral("/token_secret.bin"));
        m_context->oidcKey = std::make_unique<RsaKey>(RsaKey::loadOrCreate(dir + QStringLiteral("/oidc_signing_key.pem")));
        m_context->oidcKeyId = m_context->oidcKey->keyId();
        m_context->network = new QNetworkAccessManager(this);
        // A function instead of a text, because the port is not known yet: with port 0 the system
        // picks one when the listener starts.
        m_context->baseUrl = [this] { return baseUrl(); };

        // The API objects are constructed from the context, so its secret, keys, network access
        // and base URL are filled in above, before the first of them exists.
        m_accounts = std::make_unique<AccountsApi>(*m_context);
        m_oidc = std::make_unique<OidcProvider>(*m_context);
        m_weather = std::make_unique<WeatherApi>(*m_context);
        m_venues = std::make_unique<VenuesApi>(*m_context);
        m_tiles = std::make_unique<TilesApi>(*m_context);

        QFile seed(QStringLiteral(":/devservice/venues.json"));
        // A missing resource counts as a failed start: the exception ends in the handler below and
        // start() gives 0.
        if (!seed.open(QIODevice::ReadOnly))
            throw std::runtime_error("the venue seed resource is missing");
        const int venues = m_venues->seedIfEmpty(seed.readAll());
        Log::info(kTag, QStringLiteral("Venue catalogue holds %1 venues").arg(venues));
    } catch (const std::exception &e) {
        // Whatever std::exception the steps above throw arrives here, the missing seed included,
        // so the exception's own text tells the cause better than the folder named in the message.
        Log::error(kTag, QStringLiteral("Could not open the data folder ") + m_config.dataDir, e);
        // Without a context publishNewerVersion() returns false instead of using a half-prepared
        // database.
        m_context.reset();
        return 0;
    }

    m_server = std::make_unique<QHttpServer>();
    // The routes are in place before the port opens, so the first request already finds them.
    installRoutes();
    // Connections reach the server through a guard: body limit on the headers, idle time-out.
    ConnectionLimits limits;
    limits.maxBodyBytes = kMaxBodyBytes;
    limits.idleTimeoutMs = m_config.idleTimeoutSeconds * 1000;
    // With the default of 30 seconds the idle limit is 30000 ms and the answer allowance 60000 ms.
    // 2LL makes this multiplication 64 bits wide.
    limits.answerAllowanceMs = 2LL * limits.idleTimeoutMs;
    auto *listener = new GuardedTcpServer(limits);
    if (!listener->listen(QHostAddress::LocalHost, m_config.port)) {
        Log::error(kTag, QStringLiteral("Could not listen on 127.0.0.1:%1").arg(m_config.port));
        // Nothing owns the listener until bind(), so it is deleted by hand here. Clearing m_server
        // matters too: otherwise the next start() would take the service for running and return
        // m_port.
        delete listener;
        m_server.reset();
        return 0;
    }
    m_server->bind(listener); // the server takes the listener as its child
    // Asked from the listener, not copied from the configuration, since a configured port of 0
    // means the system chose the real one.
    m_port = listener->serverPort();
    Log::info(kTag, QStringLiteral("Listening on ") + baseUrl() + QStringLiteral(" (weather: %1, tiles: %2)")
                                                          .arg(m_config.weatherMode, m_config.tilesMode));
    return m_port;
}

void DevService::installRoutes()
{
    using Method = QHttpServerRequest::Method;
    using Handler = std::function<Reply(const QHttpServerRequest &)>;

    // Every answer passes here: the body limit, the method check and the error answers.
    const auto serve = [](const QHttpServerRequest &request, Method expected, const Handler &handler) {
        Reply reply;
        try {
            // The routes are registered without a method, so a known path called with the wrong
            // one arrives here and gets 405 with "Allow" instead of the 404 for unknown paths.
            // HEAD on a GET route is also answered 405.
            if (request.method() != expected) {
                reply = messageReply(405, QStringLiteral("Method not allowed"));
                reply.headers.append({"Allow", methodName(expected).toLatin1()});
            } else if (request.body().size() > kMaxBodyBytes) {
                reply = messageReply(413, QStringLiteral("Request body too large (limit 1 MiB)"));
            } else {
                reply = handler(request);
            }
        } catch (const HttpError &e) {
            // An HttpError is meant for the client: its status and text are sent as they are.
            // Other exceptions are logged with method and path, without the query, and the client
            // sees only a fixed text.
            reply = messageReply(e.status(), QString::fromStdString(e.what()));
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("Request failed: ") + methodName(request.method()) + QLatin1Char(' ')
                                 + request.url().path(), e);
            reply = messageReply(500, QStringLiteral("Internal error"));
        }
        return toResponse(reply);
    };
    // The closure given to the server holds copies of serve and handler, because it is called long
    // after installRoutes() has returned and its locals are gone.
    const auto add = [this, serve](const char *path, Method method, Handler handler) {
        m_server->route(QString::fromLatin1(path), [serve, method, handler](const QHttpServerRequest &request) {
            return serve(request, method, handler);
        });
    };

    add("/api/auth/register", Method::Post, [this](const auto &r) { return m_accounts->registerUser(r); });
    add("/api/auth/login", Method::Post, [this](const auto &r) { return m_accounts->login(r); });
    add("/api/auth/google", Method::Post, [this](const auto &r) { return m_accounts->google(r); });
    add("/api/auth/forgot-password", Method::Post, [this](const auto &r) { return m_accounts->forgotPassword(r); });
    add("/api/auth/reset-password", Method::Post, [this](const auto &r) { return m_accounts->resetPassword(r); });
    add("/reset-password", Method::Get, [this](const auto &r) { return m_accounts->resetPasswordPage(r); });
    add("/api/users/me", Method::Delete, [this](const auto &r) { return m_accounts->deleteMe(r); });
    add("/api/auth/sign-out-everywhere", Method::Post, [this](const auto &r) { return m_accounts->signOutEverywhere(r); });

    add("/oidc/authorize", Method::Get, [this](const auto &r) { return m_oidc->authorize(r); });
    add("/oidc/token", Method::Post, [this](const auto &r) { return m_oidc->token(r); });
    add("/oidc/jwks", Method::Get, [this](const auto &r) { return m_oidc->jwks(r); });
    add("/.well-known/openid-configuration", Method::Get, [this](const auto &r) { return m_oidc->discovery(r); });

    add("/api/weather", Method::Get, [this](const auto &r) { return m_weather->weather(r); });

    add("/api/venues", Method::Get, [this](const auto &r) { return m_venues->search(r); });
    add("/api/venues/nearby", Method::Get, [this](const auto &r) { return m_venues->nearby(r); });
    add("/api/venues/popular", Method::Get, [this](const auto &r) { return m_venues->popular(r); });
    add("/api/venues/check-updates", Method::Post, [this](const auto &r) { return m_venues->checkUpdates(r); });
    // Must stay after the fixed venue paths: the router takes the first rule that matches, and
    // <arg> would accept "nearby" as an id. With this order a GET on "check-updates" gives 405 and
    // is not looked up as a venue.
    m_server->route(QStringLiteral("/api/venues/<arg>"), [this, serve](const QString &id, const QHttpServerRequest &request) {
        return serve(request, Method::Get, [this, id](const QHttpServerRequest &) { return m_venues->venue(id); });
    });

    // Tiles may be answered later (a cold offline tile is drawn on a worker pool), so this route
    // keeps its responder.
    m_server->route(QStringLiteral("/api/tiles/<arg>/<arg>/<arg>"),
                    [this](const QString &z, const QString &x, const QString &file, const QHttpServerRequest &request,
                           QHttpServerResponder &&responder) {
        // The responder can only be moved, while a callback that is stored or passed on has to be
        // copyable. The shared pointer lets all copies of `answer` refer to the one responder.
        auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
        // The QPointer turns null when the socket is deleted, which is how a late answer notices
        // that the client has gone.
        const QPointer<QTcpSocket> socket(pending->socket());
        const auto answer = [pending, socket](const Reply &reply) {
            // A client that has gone takes its socket and request with it: nothing to answer.
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            // Writing uses the responder up, so `answer` may be called once per request. It must
            // run on the socket's own thread, because neither the state check nor the write may be
            // done from another one.
            toResponse(reply).write(std::move(*pending));
        };
        // This route does not go through serve(), so it makes its own method check.
        if (request.method() != Method::Get) {
            Reply reply = messageReply(405, QStringLiteral("Method not allowed"));
            reply.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET")));
            answer(reply);
            return;
        }
        if (!file.endsWith(QLatin1String(".png"))) {
            answer(messageReply(404, QStringLiteral("No such tile")));
            return;
        }
        // Cuts off the four characters of ".png": "17.png" is passed on as "17". The suffix test
        // above is case-sensitive, so "17.PNG" gets 404. The three coordinates are still plain
        // text at this point.
        m_tiles->tile(z, x, file.chopped(4), answer);
    });

    add("/privacy", Method::Get, [](const auto &) { return privacyPage(); });
    add("/terms", Method::Get, [](const auto &) { return termsPage(); });
    add("/", Method::Get, [](const auto &) {
        return jsonReply(Json{{"service", "lunkerlog-devservice"},
                              {"description", "Local development stand-in of the Lunkerlog service"}});
    });

    // Reached only when no route pattern fits the path; a wrong method on a known path has been
    // answered with 405 before.
    m_server->setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QByteArray(R"({"message":"Not found"})"), "application/json",
                        QHttpServerResponder::StatusCode::NotFound);
    });
}
