/*
 * Signs the user in and out against the service and keeps the session both in memory and in the
 * secure store. The sign-in methods post their data and hand an accepted answer to
 * _saveAuthResponse, which checks it, stores it and then updates the members. init restores a
 * stored session at start. A sign-out that cannot delete the stored keys leaves a flag in the
 * preferences, and init and _saveAuthResponse both act on that flag, so the ended session does not
 * come back.
 */
#include "services/auth_service.h"

#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {
const QString kTag = QStringLiteral("AuthService");

// Request bodies are flat objects of texts: key, value, key, value, ...
QByteArray jsonBody(const QStringList &keysAndValues)
{
    QJsonObject o;
    // Stops before a key without a value: email, x, password gives an object with email alone.
    for (qsizetype i = 0; i + 1 < keysAndValues.size(); i += 2)
        o.insert(keysAndValues[i], keysAndValues[i + 1]);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void throwIfUnanswered(const ServiceResponse &response)
{
    // Covers requests that got no answer at all. An answer with an error status passes, and the
    // caller judges it by its status.
    if (!response.answered())
        throw ServiceRequestError(response.failure, response.errorText);
}

const QString kSignOutIncomplete = QStringLiteral(
    "You are signed out, but your saved sign-in could not be removed from the system keychain. "
    "Lunkerlog will remove it at the next start.");
const QString kStaleSignInKept = QStringLiteral(
    "The sign-in saved before you last signed out could not be removed from the system keychain, so you "
    "stay signed out. Lunkerlog will try again at the next start; you can also remove the Lunkerlog "
    "entries from your keychain yourself.");

void setReporterUser(const QString &token)
{
    const std::optional<QString> subject = AuthService::_extractJwtSubject(token);
    // Without a readable subject the reporter keeps the user it had.
    if (subject && !subject->isEmpty())
        Log::errorReporter().setUser(subject);
}
} // namespace

AuthService::AuthService(const ServiceClient &client, SecureStore &secureStore, PreferenceStore &preferences,
                         GoogleFactory googleFactory, Duration requestLimit)
    : m_client(client), m_secure(secureStore), m_preferences(preferences), m_googleFactory(std::move(googleFactory)),
      m_requestLimit(requestLimit)
{
}

HeaderList AuthService::authHeaders() const
{
    HeaderList headers;
    // Signed out, the list holds just the content type.
    if (m_token)
        headers.append({QByteArray("Authorization"), QByteArray("Bearer ") + m_token->toUtf8()});
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    return headers;
}

GoogleSignInComponent *AuthService::google()
{
    // Made on first use and kept. Without a factory the result is null, which signInWithGoogle
    // reports as not available.
    if (!m_google && m_googleFactory)
        m_google = m_googleFactory();
    return m_google.get();
}

QCoro::Task<std::optional<QString>> AuthService::readStoredKey(QString key)
{
    std::optional<QString> value = co_await m_secure.read(key);
    const std::optional<QString> legacy = m_preferences.getString(key);
    // The secure store wins; the plain value is used when the secure one is missing. It is written
    // there before the plain copy is removed below, so a write that throws does not lose the
    // token.
    if (!value && legacy) {
        co_await m_secure.write(key, *legacy);
        value = legacy;
    }
    // A token left in the plain preference store is a secret in clear: it goes either way.
    if (m_preferences.contains(key))
        m_preferences.remove(key);
    co_return value;
}

QCoro::Task<void> AuthService::init()
{
    if (m_initialized)
        co_return;
    // Set before the first wait, so a second call made while this one is suspended does not read
    // and migrate the keys again. That call returns at once, without waiting for the tokens.
    m_initialized = true;
    // signOut looks at the existing component and does not make one, so it is created here for
    // sessions restored from the store.
    google();

    // A sign-out whose deletion failed last time: the tokens still stored belong to a session the
    // user ended, so they are deleted before anything is read, and never read while they remain.
    if (m_preferences.getBool(QString::fromLatin1(kPendingDeletionKey)).value_or(false)) {
        if (co_await removeStoredKeys()) {
            m_preferences.remove(QString::fromLatin1(kPendingDeletionKey));
            Log::info(kTag, QStringLiteral("Removed the stored sign-in left by the last sign-out"));
        } else {
            // The flag stays set, so the next start tries again, and the return below leaves the
            // members empty: the user counts as signed out.
            m_warning = kStaleSignInKept;
            Log::warn(kTag, QStringLiteral("Could not remove the stored sign-in left by the last sign-out; "
                                           "staying signed out"));
            Log::info(kTag, QStringLiteral("Initialized, loggedIn=false"));
            co_return;
        }
    }

    // QCoro tasks start when called, so the three reads overlap and the waits below collect their
    // results.
    auto token = readStoredKey(QString::fromLatin1(kTokenKey));
    auto refresh = readStoredKey(QString::fromLatin1(kRefreshTokenKey));
    auto name = readStoredKey(QString::fromLatin1(kDisplayNameKey));
    m_token = co_await token;
    m_refreshToken = co_await refresh;
    m_displayName = co_await name;

    if (m_token)
        setReporterUser(*m_token);
    Log::info(kTag, QStringLiteral("Initialized, loggedIn=") +
                        (m_token ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<ServiceResponse> AuthService::post(QString path, QByteArray json)
{
    // Sent without an Authorization header, as the callers are not signed in yet or need no
    // session. Callers get answered responses; the rest leave as exceptions.
    ServiceResponse response = co_await m_client.postJson(path, json, {}, m_requestLimit);
    throwIfUnanswered(response);
    co_return response;
}

std::optional<QString> AuthService::_extractError(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A "message" string is the text even when it is empty; "error" only stands in for a
    // missing one.
    for (const char *key : {"message", "error"}) {
        // A value that is not a string is passed over: a message of 5 with an error of "taken"
        // gives "taken". With neither, the caller falls back to its own text with the status.
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString())
            return v.toString();
    }
    return std::nullopt;
}

std::optional<QString> AuthService::_extractJwtSubject(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // A signed JWT is header, payload and signature joined by dots; the subject is in the middle
    // part.
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray payload = parts[1].toLatin1();
    // JWTs leave out the base64 padding. A payload of 10 characters gets two signs and becomes 12,
    // a multiple of 4.
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(decoded.decoded);
    // The decoder puts replacement characters in place of bad bytes, so without this check a
    // damaged subject could pass as a real one.
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue sub = doc.object().value(QStringLiteral("sub"));
    if (!sub.isString())
        return std::nullopt;
    return sub.toString();
}

QCoro::Task<AuthState> AuthService::_saveAuthResponse(QByteArray body)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // All checks come before the first write, so a malformed answer leaves the stored and the
    // current session untouched.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw InvalidServiceResponse("The sign-in response is not a JSON object");
    const QJsonObject o = doc.object();
    auto stringField = [&o](const char *key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    const std::optional<QString> token = stringField("token");
    const std::optional<QString> refreshToken = stringField("refreshToken");
    const std::optional<QString> displayName = stringField("displayName");
    // The token and the display name are required; a missing refresh token is accepted.
    if (!token)
        throw AuthError(QStringLiteral("Invalid auth response: missing token"));
    if (!displayName)
        throw AuthError(QStringLiteral("Invalid auth response: missing displayName"));

    // Both writes are started here and waited for after the refresh token's, so they can overlap.
    auto writeToken = m_secure.write(QString::fromLatin1(kTokenKey), *token);
    auto writeName = m_secure.write(QString::fromLatin1(kDisplayNameKey), *displayName);
    if (refreshToken && !refreshToken->isEmpty())
        co_await m_secure.write(QString::fromLatin1(kRefreshTokenKey), *refreshToken);
    co_await writeToken;
    co_await writeName;

    // Members change after the writes have ended, so a write that throws leaves the session in
    // memory as it was.
    m_token = token;
    m_displayName = displayName;
    if (refreshToken)
        m_refreshToken = refreshToken;
    // The new tokens replaced those a failed sign-out left behind; a refresh token of that session
    // that this answer did not replace is removed as far as the store lets us.
    if (m_preferences.getBool(QString::fromLatin1(kPendingDeletionKey)).value_or(false)) {
        if (!refreshToken || refreshToken->isEmpty())
            co_await m_secure.remove(QString::fromLatin1(kRefreshTokenKey));
        // Left set, the flag would make the next init delete the sign-in just stored.
        m_preferences.remove(QString::fromLatin1(kPendingDeletionKey));
    }
    // The warning may say that the user stays signed out, which no longer holds.
    m_warning.clear();
    setReporterUser(*token);
    Log::info(kTag, QStringLiteral("Authenticated as ") + *displayName);
    co_return authState();
}

QCoro::Task<AuthState> AuthService::registerWithEmailPassword(QString email, QString password, QString displayName)
{
    const ServiceResponse response = co_await post(
        QStringLiteral("/api/auth/register"),
        jsonBody(QStringList() << QStringLiteral("email") << email << QStringLiteral("password") << password
                                << QStringLiteral("displayName") << displayName));
    // Registration accepts 201 (created) as well as 200; the other sign-in calls accept 200 alone.
    if (response.status == 200 || response.status == 201)
        co_return co_await _saveAuthResponse(response.body);
    throw AuthError(_extractError(response.body)
                        .value_or(QStringLiteral("Registration failed (%1)").arg(response.status)));
}

QCoro::Task<AuthState> AuthService::loginWithEmailPassword(QString email, QString password)
{
    const ServiceResponse response =
        co_await post(QStringLiteral("/api/auth/login"), jsonBody(QStringList() << QStringLiteral("email") << email << QStringLiteral("password") << password));
    if (response.status == 200)
        co_return co_await _saveAuthResponse(response.body);
    throw AuthError(_extractError(response.body).value_or(QStringLiteral("Login failed (%1)").arg(response.status)));
}

QCoro::Task<AuthState> AuthService::signInWithGoogle()
{
    GoogleSignInComponent *component = google();
    if (!component)
        throw GoogleSignInError("Google sign-in is not available in this build");
    const std::optional<GoogleCredentials> credentials = co_await component->signIn();
    // No credentials means that the user gave up, which is told apart from credentials without an
    // ID token below.
    if (!credentials)
        throw AuthError(QStringLiteral("Sign-in cancelled"));
    if (!credentials->idToken || credentials->idToken->isEmpty())
        throw AuthError(QStringLiteral(
            "Google did not return an ID token. Check that clientId and clientSecret are correctly set in config"));

    const ServiceResponse response =
        co_await post(QStringLiteral("/api/auth/google"), jsonBody(QStringList() << QStringLiteral("idToken") << *credentials->idToken));
    if (response.status == 200)
        co_return co_await _saveAuthResponse(response.body);
    // Cached credentials the service refused would be refused again on the next try.
    co_await component->signOut();
    // The body is joined after arg has filled in the status, so a percent sequence in it is not
    // taken for a placeholder.
    throw AuthError(QStringLiteral("Token exchange failed: %1 ").arg(response.status) + QString::fromUtf8(response.body));
}

QCoro::Task<void> AuthService::requestPasswordReset(QString email)
{
    const ServiceResponse response =
        co_await post(QStringLiteral("/api/auth/forgot-password"), jsonBody(QStringList() << QStringLiteral("email") << email));
    // Success carries no data for the caller, so the body is not read and the session stays as it
    // is.
    if (response.status != 200)
        throw AuthError(QStringLiteral("Request failed (%1)").arg(response.status));
}

QCoro::Task<void> AuthService::signOut()
{
    if (m_google)
        co_await m_google->signOut();
    // Memory is cleared before the stored keys, so authHeaders stops sending the token even while
    // the removal is pending or when it fails.
    m_token.reset();
    m_refreshToken.reset();
    m_displayName.reset();
    Log::errorReporter().setUser(std::nullopt);
    if (co_await removeStoredKeys()) {
        // Also drops a flag left by an earlier sign-out, as nothing of that session remains
        // stored.
        m_preferences.remove(QString::fromLatin1(kPendingDeletionKey));
    } else {
        // Otherwise the next start would read the tokens and sign the user in again.
        m_preferences.setBool(QString::fromLatin1(kPendingDeletionKey), true);
        m_warning = kSignOutIncomplete;
        Log::warn(kTag, QStringLiteral("Could not remove the stored sign-in; will retry at the next start"));
    }
    Log::info(kTag, QStringLiteral("Signed out"));
}

QCoro::Task<bool> AuthService::removeStoredKeys()
{
    auto removeToken = m_secure.remove(QString::fromLatin1(kTokenKey));
    auto removeRefresh = m_secure.remove(QString::fromLatin1(kRefreshTokenKey));
    auto removeName = m_secure.remove(QString::fromLatin1(kDisplayNameKey));
    // Each result is waited for by itself; waiting inside the && would skip the later ones after a
    // failure. If the token and name go but the refresh token stays, the result is false and the
    // caller treats the whole removal as incomplete.
    const bool token = co_await removeToken;
    const bool refresh = co_await removeRefresh;
    const bool name = co_await removeName;
    co_return token && refresh && name;
}

QCoro::Task<void> AuthService::deleteAccount()
{
    // Checked first, since authHeaders would otherwise build a request without a token.
    if (!m_token)
        throw AuthError(QStringLiteral("Not signed in"));
    // Goes to the client directly, not through post, because it needs the session's headers and
    // runs without the request limit.
    const ServiceResponse response =
        co_await m_client.deleteResource(QStringLiteral("/api/users/me"), authHeaders(), ServiceClient::kNoLimit);
    throwIfUnanswered(response);
    if (response.status == 204 || response.status == 200) {
        // The local session ends after the service has confirmed the deletion. On a refusal the
        // user stays signed in and can try again.
        co_await signOut();
        co_return;
    }
    throw AuthError(_extractError(response.body)
                        .value_or(QStringLiteral("Account deletion failed (%1)").arg(response.status)));
}
