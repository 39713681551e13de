/*
 * Serves the account side of the development service: registration, password and Google sign-in,
 * password reset, sign-out everywhere and account deletion. Each successful sign-in path ends in
 * signInResponse(), which issues a signed access token and stores the hash of a refresh token.
 * Access tokens are not stored; authenticatedUser() checks their signature and compares their
 * issue time with a per-user limit that a reset or sign-out moves forward. Password hashing runs
 * off the thread while other requests are served, so state read before it can be out of date
 * afterwards. Handlers report most refusals by throwing HttpError.
 */
#include "accounts_api.h"

#include "dev_service.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace devservice {

namespace {
// Counted in QString units, not bytes. The number also stands in the error texts of registerUser()
// and resetPassword() and in the reset page's form, so all of them change together.
constexpr int kMinPasswordLength = 8;
constexpr int kMaxDisplayNameLength = 100;
// In seconds, like nowSeconds(): 90 days are 7,776,000. The LL suffix makes the product 64 bits
// wide.
constexpr int64_t kRefreshTokenLifetime = 90LL * 24 * 3600;
// One hour; the mail written by forgotPassword() states it in words.
constexpr int64_t kResetLinkLifetime = 3600;

QString normalizeEmail(const QString &email)
{
    return email.trimmed().toLower();
}

// A rough shape check: one "@" with something on both sides and no white space. "a@b" passes;
// "a@b@c" and "a b@c" do not.
bool looksLikeEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::string text(const QString &s)
{
    return s.toStdString();
}
} // namespace

// Sets up the three throttles, each with its own limit from the config, and creates the tables the
// other methods use. The statements can run on each start, since existing tables are left as they
// are.
AccountsApi::AccountsApi(ServiceContext &context)
    : m_ctx(context),
      m_byEmail(LoginThrottle::Policy{.freeFailures = context.config.loginFailuresPerEmail}),
      m_byAddress(LoginThrottle::Policy{.freeFailures = context.config.loginFailuresPerAddress}),
      m_registrations(LoginThrottle::Policy{.freeFailures = context.config.registrationsPerAddress})
{
    m_ctx.db.exec(
        "CREATE TABLE IF NOT EXISTS users ("
        " id TEXT PRIMARY KEY,"
        " email TEXT UNIQUE,"
        " display_name TEXT NOT NULL,"
        " password_hash TEXT,"
        " google_subject TEXT UNIQUE,"
        " created_at INTEGER NOT NULL)");
    // Access tokens issued (iat, in milliseconds) before this time are refused: a password reset
    // and a sign-out everywhere move it to the present. Data folders made before it lacked it.
    bool hasEpoch = false;
    // SQLite has no "ADD COLUMN IF NOT EXISTS", so the columns are listed first; field 1 of each
    // row is the column name. A new database takes this path too, as the CREATE above does not
    // name the column.
    SQLite::Statement columns(m_ctx.db, "PRAGMA table_info(users)");
    while (columns.executeStep())
        hasEpoch = hasEpoch || columns.getColumn(1).getString() == "tokens_valid_from_ms";
    // A NOT NULL column can be added only with a default. 0 lies before any present-day issue
    // time, so tokens already handed out stay valid.
    if (!hasEpoch)
        m_ctx.db.exec("ALTER TABLE users ADD COLUMN tokens_valid_from_ms INTEGER NOT NULL DEFAULT 0");
    m_ctx.db.exec(
        "CREATE TABLE IF NOT EXISTS refresh_tokens ("
        " token_hash BLOB PRIMARY KEY,"
        " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
        " created_at INTEGER NOT NULL,"
        " expires_at INTEGER NOT NULL)");
    // Like refresh tokens, reset tokens are kept as hashes: a row can confirm a token that is
    // presented but cannot give it back.
    m_ctx.db.exec(
        "CREATE TABLE IF NOT EXISTS password_resets ("
        " token_hash BLOB PRIMARY KEY,"
        " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
        " expires_at INTEGER NOT NULL)");
    m_ctx.db.exec(
        "CREATE TABLE IF NOT EXISTS outbox ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " recipient TEXT NOT NULL,"
        " subject TEXT NOT NULL,"
        " body TEXT NOT NULL,"
        " link TEXT NOT NULL,"
        " created_at INTEGER NOT NULL)");
}

// Adds a new refresh token row on each call and leaves the user's earlier ones, so several devices
// can be signed in at once. The user must already be in the table, which user_id refers to.
Reply AccountsApi::signInResponse(const UserRow &user, int status)
{
    const int64_t now = nowSeconds();
    // "iat" to the millisecond, so that a token made just after a reset is told from one made before.
    const Json claims = {{"sub", text(user.id)},
                         {"name", text(user.displayName)},
                         {"iat", double(QDateTime::currentMSecsSinceEpoch()) / 1000.0},
                         {"exp", now + m_ctx.config.accessTokenLifetimeSeconds}};
    const QByteArray token = signJwtHs256(claims, m_ctx.tokenSecret);
    const QByteArray refresh = randomToken(32);
    SQLite::Statement insert(m_ctx.db,
                             "INSERT INTO refresh_tokens(token_hash, user_id, created_at, expires_at) "
                             "VALUES (?, ?, ?, ?)");
    const QByteArray refreshHash = sha256(refresh);
    // Pointer and length bind a BLOB. SQLite never treats a TEXT value as equal to a BLOB, so a
    // lookup by hash has to bind it the same way.
    insert.bind(1, refreshHash.constData(), int(refreshHash.size()));
    insert.bind(2, text(user.id));
    insert.bind(3, now);
    insert.bind(4, now + kRefreshTokenLifetime);
    insert.exec();

    Json body = {{"token", token.toStdString()},
                 {"refreshToken", refresh.toStdString()},
                 {"displayName", text(user.displayName)},
                 {"userId", text(user.id)}};
    // An account without an email holds an empty string in UserRow; the client gets null instead.
    body["email"] = user.email.isEmpty() ? Json(nullptr) : Json(text(user.email));
    return jsonReply(body, status);
}

// Checks run from cheap to costly: the fields, the throttle, the email lookup, and last the
// password hash. The new user is signed in at once and gets status 201.
Reply AccountsApi::registerUser(const QHttpServerRequest &request)
{
    const Json body = parseJsonBody(request);
    const QString email = normalizeEmail(requireString(body, "email"));
    const QString password = requireString(body, "password");
    const QString displayName = requireString(body, "displayName").trimmed();
    if (!looksLikeEmail(email))
        throw HttpError(400, QStringLiteral("Enter a valid email address"));
    if (password.size() < kMinPasswordLength)
        throw HttpError(400, QStringLiteral("Password must be at least 8 characters"));
    if (displayName.isEmpty())
        throw HttpError(400, QStringLiteral("Display name is required"));
    if (displayName.size() > kMaxDisplayNameLength)
        throw HttpError(400, QStringLiteral("Display name is too long"));

    // Every registration costs a password hash: an address is throttled like failed sign-ins.
    const QString addressKey = request.remoteAddress().toString();
    // recordFailure() below counts each attempt that reaches hashing, whether or not it succeeds,
    // so "failure" here just means one registration used.
    if (const qint64 waitMs = m_registrations.retryAfterMs(addressKey); waitMs > 0)
        return retryLater(QStringLiteral("Too many registrations from this address"), waitMs);

    // A lambda because the question is asked twice, before and after the hashing.
    const auto taken = [this, &email] {
        SQLite::Statement exists(m_ctx.db, "SELECT 1 FROM users WHERE email = ?");
        exists.bind(1, text(email));
        return exists.executeStep();
    };
    if (taken())
        throw HttpError(409, QStringLiteral("An account with this email already exists"));
    // Counted before the hashing starts: other requests are served during it, and they must
    // already see this attempt. Requests turned away above use nothing up.
    m_registrations.recordFailure(addressKey);

    const QByteArray hash = runOffThread([password] { return hashPassword(password); });
    // Without this second look the UNIQUE column would still stop the duplicate, but as a database
    // exception and not as a 409.
    if (taken()) // registered by another request while this one was hashing
        throw HttpError(409, QStringLiteral("An account with this email already exists"));
    const UserRow user{newId(), email, displayName};
    SQLite::Statement insert(m_ctx.db,
                             "INSERT INTO users(id, email, display_name, password_hash, created_at) "
                             "VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, text(user.id));
    insert.bind(2, text(email));
    insert.bind(3, text(displayName));
    insert.bind(4, hash.toStdString());
    insert.bind(5, nowSeconds());
    insert.exec();
    return signInResponse(user, 201);
}

// Takes the longer of the two waits, so that the time given is enough for both keys: 2,000 ms by
// email and 5,000 ms by address give 5,000.
std::optional<Reply> AccountsApi::throttled(const QString &emailKey, const QString &addressKey) const
{
    const qint64 waitMs = std::max(m_byEmail.retryAfterMs(emailKey), m_byAddress.retryAfterMs(addressKey));
    if (waitMs <= 0)
        return std::nullopt;
    return retryLater(QStringLiteral("Too many failed sign-in attempts"), waitMs);
}

// Rounds up to whole seconds, so a client that waits as told is not early: 1 ms gives 1, 1,000 ms
// gives 1 and 1,001 ms gives 2. The text and the Retry-After header carry the same number.
Reply AccountsApi::retryLater(const QString &why, qint64 waitMs)
{
    const qint64 seconds = (waitMs + 999) / 1000;
    Reply reply = messageReply(429, why + QStringLiteral(". Try again in ") + QString::number(seconds) +
                                        (seconds == 1 ? QStringLiteral(" second.") : QStringLiteral(" seconds.")));
    reply.headers.append({"Retry-After", QByteArray::number(seconds)});
    return reply;
}

// Unknown email and wrong password end in the same message, status and failure count, so the
// answer does not say which it was.
Reply AccountsApi::login(const QHttpServerRequest &request)
{
    const Json body = parseJsonBody(request);
    const QString email = normalizeEmail(requireString(body, "email"));
    const QString password = requireString(body, "password");

    // A locked key is answered before the password is looked at, so guesses made while locked
    // tell nothing and cost no hashing.
    const QString emailKey = email;
    const QString addressKey = request.remoteAddress().toString();
    if (auto reply = throttled(emailKey, addressKey))
        return *reply;
    // Counts the failure against both keys and builds the exception; the caller throws it. Unknown
    // emails are counted as well, so they lock like real ones.
    const auto refuse = [&](const QString &message) {
        m_byEmail.recordFailure(emailKey);
        m_byAddress.recordFailure(addressKey);
        return HttpError(401, message);
    };

    SQLite::Statement find(m_ctx.db,
                           "SELECT id, email, display_name, password_hash FROM users WHERE email = ?");
    find.bind(1, text(email));
    const QString failure = QStringLiteral("Invalid email or password");
    if (!find.executeStep()) {
        // Same work as a real check, so the answer time tells nothing about the address.
        static const QByteArray decoy = hashPassword(QStringLiteral("decoy-password-for-timing"));
        runOffThread([password] { return verifyPassword(decoy, password); });
        throw refuse(failure);
    }
    const UserRow user{QString::fromStdString(find.getColumn(0).getString()),
                       QString::fromStdString(find.getColumn(1).getString()),
                       QString::fromStdString(find.getColumn(2).getString())};
    // Accounts created by google() have NULL here, which becomes an empty hash. The check below
    // still runs with it, like any other.
    const QByteArray hash = find.getColumn(3).isNull()
        ? QByteArray() : QByteArray::fromStdString(find.getColumn(3).getString());
    if (!runOffThread([hash, password] { return verifyPassword(hash, password); }))
        throw refuse(failure);
    // Clears the email key only. The address keeps its count, because its failures may belong to
    // other emails.
    m_byEmail.recordSuccess(emailKey);
    return signInResponse(user, 200);
}

// Answers with the same message whether or not the email is known. For a known one it stores the
// hash of a new token and puts the link into the outbox table. Earlier links stay usable until
// they expire or a reset deletes them.
Reply AccountsApi::forgotPassword(const QHttpServerRequest &request)
{
    const Json body = parseJsonBody(request);
    const QString email = normalizeEmail(requireString(body, "email"));

    SQLite::Statement find(m_ctx.db, "SELECT id FROM users WHERE email = ?");
    find.bind(1, text(email));
    if (find.executeStep()) {
        const std::string userId = find.getColumn(0).getString();
        const QByteArray token = randomToken(32);
        const QByteArray tokenHash = sha256(token);
        const int64_t now = nowSeconds();
        // The reset row and the mail are stored together or not at all: a mail without its row
        // would carry a dead link. An exception before commit() rolls both back.
        SQLite::Transaction tx(m_ctx.db);
        SQLite::Statement reset(m_ctx.db,
                                "INSERT INTO password_resets(token_hash, user_id, expires_at) VALUES (?, ?, ?)");
        reset.bind(1, tokenHash.constData(), int(tokenHash.size()));
        reset.bind(2, userId);
        reset.bind(3, now + kResetLinkLifetime);
        reset.exec();
        // The plain token leaves only in this link; the reset table holds nothing but its hash.
        const QString link = m_ctx.baseUrl() + QStringLiteral("/reset-password?token=")
            + QString::fromLatin1(token);
        SQLite::Statement mail(m_ctx.db,
                               "INSERT INTO outbox(recipient, subject, body, link, created_at) "
                               "VALUES (?, ?, ?, ?, ?)");
        mail.bind(1, text(email));
        mail.bind(2, "Reset your Lunkerlog password");
        mail.bind(3, text(QStringLiteral("Open this link within an hour to choose a new password: ") + link));
        mail.bind(4, text(link));
        mail.bind(5, now);
        mail.exec();
        tx.commit();
    }
    return jsonReply(Json{{"message", "If that email is registered, a reset link has been sent."}});
}

// Serves a fixed page, the same for each request. Its script posts the token and the new password
// to the reset endpoint and shows the message that comes back.
Reply AccountsApi::resetPasswordPage(const QHttpServerRequest &)
{
    // The token stays in the page's address; the script reads it from there, so nothing of the
    // request is written into the page.
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Reset your password — Lunkerlog</title>
<style>body{font-family:sans-serif;max-width:28rem;margin:2rem auto;padding:0 1rem}input,button{font-size:1rem;margin:.3rem 0;width:100%}</style>
</head><body><h1>Choose a new password</h1>
<form id="f"><input id="p" type="password" minlength="8" placeholder="New password (min 8 characters)" required>
<button type="submit">Change password</button></form><p id="m"></p>
<script>
document.getElementById('f').addEventListener('submit', async (e) => {
  e.preventDefault();
  const token = new URLSearchParams(location.search).get('token') || '';
  const r = await fetch('/api/auth/reset-password', {method: 'POST', headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({token, password: document.getElementById('p').value})});
  const body = await r.json().catch(() => ({}));
  document.getElementById('m').textContent = body.message || ('Failed (' + r.status + ')');
});
</script></body></html>
)HTML";
    return reply;
}

// Trades a reset token for a new password. The token is looked up after the hashing, inside the
// transaction, so of two requests with the same link the second finds the row already deleted and
// gets a 400.
Reply AccountsApi::resetPassword(const QHttpServerRequest &request)
{
    const Json body = parseJsonBody(request);
    const QString token = requireString(body, "token");
    const QString password = requireString(body, "password");
    if (password.size() < kMinPasswordLength)
        throw HttpError(400, QStringLiteral("Password must be at least 8 characters"));

    const QByteArray tokenHash = sha256(token.toUtf8());
    // Hashed before the transaction: other requests are served while it runs.
    const QByteArray passwordHash = runOffThread([password] { return hashPassword(password); });
    SQLite::Transaction tx(m_ctx.db);
    SQLite::Statement find(m_ctx.db, "SELECT user_id, expires_at FROM password_resets WHERE token_hash = ?");
    find.bind(1, tokenHash.constData(), int(tokenHash.size()));
    // The expiry second itself is too late: with expires_at 5000 the link works at 4999 and is
    // refused at 5000. The throw leaves the transaction uncommitted, so it rolls back.
    if (!find.executeStep() || find.getColumn(1).getInt64() <= nowSeconds())
        throw HttpError(400, QStringLiteral("This reset link is invalid or has expired"));
    const std::string userId = find.getColumn(0).getString();
    // The user id is copied out first, since the row is gone after the reset. Resetting ends the
    // read on password_resets before rows of that table are deleted.
    find.reset();

    SQLite::Statement update(m_ctx.db,
                             "UPDATE users SET password_hash = ?, tokens_valid_from_ms = ? WHERE id = ?");
    update.bind(1, passwordHash.toStdString());
    // In milliseconds, to match what authenticatedUser() compares; expires_at and created_at are
    // in seconds.
    update.bind(2, int64_t(QDateTime::currentMSecsSinceEpoch()));
    update.bind(3, userId);
    update.exec();
    // Every reset link, refresh token and access token of the account ends here.
    for (const char *sql : {"DELETE FROM password_resets WHERE user_id = ?", "DELETE FROM refresh_tokens WHERE user_id = ?"}) {
        SQLite::Statement remove(m_ctx.db, sql);
        remove.bind(1, userId);
        remove.exec();
    }
    tx.commit();
    return jsonReply(Json{{"message", "Your password has been changed."}});
}

// Gives the user id behind the bearer token, or nullopt for any reason not to accept it; callers
// turn that into a 401. A deleted account fails here too, because its row is no longer found.
std::optional<QString> AccountsApi::authenticatedUser(const QHttpServerRequest &request)
{
    const QString token = bearerToken(request);
    if (token.isEmpty())
        return std::nullopt;
    const auto claims = verifyJwtHs256(token.toLatin1(), m_ctx.tokenSecret, nowSeconds());
    if (!claims)
        return std::nullopt;
    const auto subject = stringMember(*claims, "sub");
    const auto issuedAt = claims->find("iat");
    if (!subject || issuedAt == claims->end() || !issuedAt->is_number())
        return std::nullopt;
    const double issuedSeconds = issuedAt->get<double>();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The bound also keeps the product below 1e15, well inside qint64.
    if (!(issuedSeconds > -1e12 && issuedSeconds < 1e12))
        return std::nullopt;
    // Rounded, not cut off: a double may hold 1700000000.123 as slightly less, and cutting would
    // give a time one millisecond early, enough to fail the comparison below.
    const qint64 issuedMs = qint64(std::llround(issuedSeconds * 1000.0));
    SQLite::Statement find(m_ctx.db, "SELECT tokens_valid_from_ms FROM users WHERE id = ?");
    find.bind(1, *subject);
    // Only strictly earlier tokens are refused; one issued in the very millisecond of the limit
    // still passes.
    if (!find.executeStep() || issuedMs < find.getColumn(0).getInt64())
        return std::nullopt;
    return QString::fromStdString(*subject);
}

// Ends access tokens by moving the time limit and refresh tokens by deleting their rows. The
// access token used for this call was issued earlier, so it stops working as well.
Reply AccountsApi::signOutEverywhere(const QHttpServerRequest &request)
{
    const auto userId = authenticatedUser(request);
    if (!userId)
        throw HttpError(401, QStringLiteral("Not signed in or the session has expired"));
    // Both changes go in one transaction, so a failure cannot end one kind of token and leave the
    // other alive.
    SQLite::Transaction tx(m_ctx.db);
    SQLite::Statement epoch(m_ctx.db, "UPDATE users SET tokens_valid_from_ms = ? WHERE id = ?");
    epoch.bind(1, int64_t(QDateTime::currentMSecsSinceEpoch()));
    epoch.bind(2, text(*userId));
    epoch.exec();
    SQLite::Statement refresh(m_ctx.db, "DELETE FROM refresh_tokens WHERE user_id = ?");
    refresh.bind(1, text(*userId));
    refresh.exec();
    tx.commit();
    return emptyReply(204);
}

Reply AccountsApi::deleteMe(const QHttpServerRequest &request)
{
    const auto userId = authenticatedUser(request);
    if (!userId)
        throw HttpError(401, QStringLiteral("Not signed in or the session has expired"));
    // The token tables declare ON DELETE CASCADE, which SQLite carries out only on connections
    // that have foreign_keys switched on.
    SQLite::Statement remove(m_ctx.db, "DELETE FROM users WHERE id = ?");
    remove.bind(1, text(*userId));
    remove.exec();
    return emptyReply(204);
}

// Fetches an issuer's signing keys in two steps: the discovery document names the key address, and
// that address gives the key set. Only a complete, well-formed answer enters the cache, so a
// failed refresh leaves the earlier entry in place.
std::optional<Json> AccountsApi::issuerKeys(const QString &issuer, bool refresh)
{
    if (!refresh && m_jwksCache.contains(issuer))
        return m_jwksCache.value(issuer);
    QNetworkRequest discovery(QUrl(issuer + QStringLiteral("/.well-known/openid-configuration")));
    // Each of the two requests gets half the upstream time, so together they stay within the whole
    // of it.
    const FetchResult doc = fetchBlocking(m_ctx.network, discovery, kUpstreamTimeoutMs / 2);
    if (!doc.answered || doc.status != 200)
        return std::nullopt;
    // The last argument turns parse exceptions off: broken JSON gives a discarded value, which
    // is_object() then refuses.
    const Json config = Json::parse(doc.body.constBegin(), doc.body.constEnd(), nullptr, false);
    if (!config.is_object() || !config.contains("jwks_uri") || !config["jwks_uri"].is_string())
        return std::nullopt;
    const QUrl jwksUrl(QString::fromStdString(config["jwks_uri"].get<std::string>()));
    // Plain http is accepted only for this machine, where a local issuer can run without a
    // certificate.
    if (jwksUrl.scheme() != QLatin1String("https") && jwksUrl.host() != QLatin1String("127.0.0.1")
        && jwksUrl.host() != QLatin1String("localhost"))
        return std::nullopt;
    const FetchResult keys = fetchBlocking(m_ctx.network, QNetworkRequest(jwksUrl), kUpstreamTimeoutMs / 2);
    if (!keys.answered || keys.status != 200)
        return std::nullopt;
    const Json jwks = Json::parse(keys.body.constBegin(), keys.body.constEnd(), nullptr, false);
    if (!jwks.is_object() || !jwks.contains("keys") || !jwks["keys"].is_array())
        return std::nullopt;
    m_jwksCache.insert(issuer, jwks);
    return jwks;
}

// Checks the signature first and the claims after it, so nothing in the payload is acted on before
// it is proven. Returns the claims with `sub` known to be a non-empty string, which google()
// relies on.
Json AccountsApi::verifyIdToken(const QByteArray &idToken)
{
    const auto reject = [](const QString &why) {
        return HttpError(401, QStringLiteral("Invalid Google ID token: ") + why);
    };
    const auto jwt = parseJwt(idToken);
    if (!jwt)
        throw reject(QStringLiteral("not a signed token"));
    // The header comes from the token itself, so the algorithm is compared with the one that is
    // supported instead of being chosen from it.
    if (stringMember(jwt->header, "alg") != "RS256")
        throw reject(QStringLiteral("unsupported signature algorithm"));
    // A missing key id is allowed and means that each key is tried. One that is present but not a
    // string would look the same further down, so it is refused here.
    if (jwt->header.contains("kid") && !stringMember(jwt->header, "kid"))
        throw reject(QStringLiteral("malformed key id"));

    const QString ownIssuer = m_ctx.baseUrl();
    const QString issuer = m_ctx.config.issuerBase.isEmpty() ? ownIssuer : m_ctx.config.issuerBase;
    const std::string kid = stringMember(jwt->header, "kid").value_or(std::string());
    const auto verifyWith = [&](const Json &jwks) {
        const auto keys = jwks.find("keys");
        if (keys == jwks.end() || !keys->is_array())
            return false;
        for (const Json &key : *keys) {
            if (!kid.empty() && stringMember(key, "kid") != kid)
                continue;
            if (verifyRs256WithJwk(jwt->signingInput, jwt->signature, key))
                return true;
        }
        return false;
    };
    bool signatureOk = false;
    // When this service is its own issuer, the key is taken from memory, with no request to
    // itself.
    if (issuer == ownIssuer) {
        const Json ownKeys = {{"keys", Json::array({m_ctx.oidcKey->publicJwk(m_ctx.oidcKeyId)})}};
        signatureOk = verifyWith(ownKeys);
    } else {
        auto keys = issuerKeys(issuer, false);
        signatureOk = keys && verifyWith(*keys);
        // Example: the cache holds key A and the token names key B. No cached key matches, the set
        // is fetched again, now with B, and the second check passes.
        if (!signatureOk && keys) { // the issuer may have rotated its keys
            keys = issuerKeys(issuer, true);
            signatureOk = keys && verifyWith(*keys);
        }
        // No keys at all is the provider's failure and gives 502; keys that do not match give 401
        // below. A failed second fetch also lands here, since it replaced `keys`.
        if (!keys)
            throw HttpError(502, QStringLiteral("Could not fetch the sign-in provider's keys"));
    }
    if (!signatureOk)
        throw reject(QStringLiteral("bad signature"));

    const Json &claims = jwt->payload;
    const std::string iss = stringMember(claims, "iss").value_or(std::string());
    const bool googleShortForm = issuer == QLatin1String("https://accounts.google.com")
        && iss == "accounts.google.com";
    if (QString::fromStdString(iss) != issuer && !googleShortForm)
        throw reject(QStringLiteral("wrong issuer"));

    const std::string clientId = m_ctx.config.googleClientId.toStdString();
    bool audienceOk = false;
    // `aud` may be one string or a list, and one matching entry is enough. contains() comes first
    // because operator[] on a const Json must not be used with a missing key.
    if (claims.contains("aud")) {
        const Json &aud = claims["aud"];
        if (aud.is_string())
            audienceOk = aud.get<std::string>() == clientId;
        else if (aud.is_array())
            for (const Json &a : aud)
                audienceOk = audienceOk || (a.is_string() && a.get<std::string>() == clientId);
    }
    if (!audienceOk)
        throw reject(QStringLiteral("wrong audience"));

    // No leeway for clock differences: a token with exp 1000 is refused once the clock reads 1000.
    if (!claims.contains("exp") || !claims["exp"].is_number()
        || claims["exp"].get<double>() <= double(nowSeconds()))
        throw reject(QStringLiteral("expired"));
    if (!claims.contains("sub") || !claims["sub"].is_string() || claims["sub"].get<std::string>().empty())
        throw reject(QStringLiteral("no subject"));
    return claims;
}

// Finds the account in three steps: by Google subject, then by verified email, and otherwise by
// creating a new one. The subject comes first, so a user whose address at Google has changed still
// reaches the same account.
Reply AccountsApi::google(const QHttpServerRequest &request)
{
    const Json body = parseJsonBody(request);
    const QString idToken = requireString(body, "idToken");
    const Json claims = verifyIdToken(idToken.toUtf8());

    const QString subject = QString::fromStdString(claims["sub"].get<std::string>());
    const QString email = claims.contains("email") && claims["email"].is_string()
        ? normalizeEmail(QString::fromStdString(claims["email"].get<std::string>())) : QString();
    // Only an address the provider says it verified links to (or is kept for) an account.
    const auto verified = claims.find("email_verified");
    // Accepts the boolean as well as the string "true"; a missing claim counts as not verified.
    const bool emailVerified = verified != claims.end() && (*verified == true || *verified == "true");
    QString name = claims.contains("name") && claims["name"].is_string()
        ? QString::fromStdString(claims["name"].get<std::string>()).trimmed() : QString();
    if (name.isEmpty())
        name = email.isEmpty() ? QStringLiteral("Angler") : email.section(QLatin1Char('@'), 0, 0);

    SQLite::Statement bySubject(m_ctx.db,
                                "SELECT id, email, display_name FROM users WHERE google_subject = ?");
    bySubject.bind(1, text(subject));
    if (bySubject.executeStep()) {
        const UserRow user{QString::fromStdString(bySubject.getColumn(0).getString()),
                           QString::fromStdString(bySubject.getColumn(1).getString()),
                           QString::fromStdString(bySubject.getColumn(2).getString())};
        return signInResponse(user, 200);
    }
    if (!email.isEmpty() && emailVerified) {
        SQLite::Statement byEmail(m_ctx.db, "SELECT id, display_name FROM users WHERE email = ?");
        byEmail.bind(1, text(email));
        if (byEmail.executeStep()) {
            const UserRow user{QString::fromStdString(byEmail.getColumn(0).getString()), email,
                               QString::fromStdString(byEmail.getColumn(1).getString())};
            SQLite::Statement link(m_ctx.db, "UPDATE users SET google_subject = ? WHERE id = ?");
            link.bind(1, text(subject));
            link.bind(2, text(user.id));
            link.exec();
            return signInResponse(user, 200);
        }
    }
    // A name that is too long is cut to 100 here, where registerUser() refuses it: the user did
    // not type it and could not correct it. An unverified email is left out.
    const UserRow user{newId(), emailVerified ? email : QString(), name.left(kMaxDisplayNameLength)};
    SQLite::Statement insert(m_ctx.db,
                             "INSERT INTO users(id, email, display_name, google_subject, created_at) "
                             "VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, text(user.id));
    // Binds NULL instead of an empty string: the UNIQUE column allows many NULLs but only one
    // empty string, so a second account without an email would fail.
    if (user.email.isEmpty())
        insert.bind(2);
    else
        insert.bind(2, text(user.email));
    insert.bind(3, text(user.displayName));
    insert.bind(4, text(subject));
    insert.bind(5, nowSeconds());
    insert.exec();
    return signInResponse(user, 200);
}

} // namespace devservice
