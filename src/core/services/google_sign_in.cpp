/*
 * Runs one Google sign-in in the browser and keeps its result for reuse. signIn first asks
 * cachedCredentials for a stored entry that is still fresh, and starts runBrowserFlow only when
 * there is none; new credentials are written to the secure store as JSON before they are returned.
 * Inside the browser flow, the signal handlers report to one SignInOutcome, which keeps the first
 * report and wakes the waiting coroutine. That outcome, or the time limit, then decides between
 * credentials, an empty result and a GoogleSignInError.
 */
#include "services/google_sign_in.h"

#include "services/secure_store.h"
#include "utils/log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QPointer>
#include <QRandomGenerator>

#include <QCoro/QCoroSignal>

#include <lunkerlog/build_settings.h>

namespace {
const QString kTag = QStringLiteral("AuthService");

// Gives `bytes` random bytes as URL-safe base64 text, 4 characters for every 3 bytes: 24 bytes
// give 32 characters, 48 give 64. The system generator is used because the results serve as the
// OAuth state and the PKCE verifier, which must not be predictable.
QString randomUrlSafe(int bytes)
{
    // The buffer starts uninitialised, so the loop below must fill every byte; bounded(256) gives
    // 0 to 255.
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &c : data)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Collects the first outcome of one browser sign-in. Every outcome is reported through a queued
// call, so the coroutine resumes outside the signal handlers of the flow and its reply handler.
class SignInOutcome : public QObject {
    Q_OBJECT
public:
    // Pending is the only state that can change; the other four are final. After the wait,
    // Cancelled gives an empty result, while Refused and Failed become exceptions.
    enum class Kind { Pending, Granted, Cancelled, Refused, Failed };
    Kind kind = Kind::Pending;
    QString detail;

    // First report wins. One failed token request can reach this through both the network manager
    // and the flow's own signals, and later calls must not replace the first detail or emit
    // settled again.
    void settle(Kind k, const QString &text = {})
    {
        if (kind != Kind::Pending)
            return;
        kind = k;
        detail = text;
        QMetaObject::invokeMethod(this, &SignInOutcome::settled, Qt::QueuedConnection);
    }

Q_SIGNALS:
    void settled();
};

// Deleter for the Qt objects of one sign-in. The coroutine may end while events for these objects
// are still pending, so their destruction is left to the event loop rather than done on the spot.
struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

// Reads what credentialsToJson wrote. Text that is not a JSON object gives nothing. An optional
// field of the wrong type stays absent, but a missing access token becomes an empty string, so
// callers must check the fields they depend on.
std::optional<GoogleCredentials> credentialsFromJson(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    GoogleCredentials c;
    c.accessToken = o.value(QStringLiteral("accessToken")).toString();
    if (o.value(QStringLiteral("idToken")).isString())
        c.idToken = o.value(QStringLiteral("idToken")).toString();
    if (o.value(QStringLiteral("refreshToken")).isString())
        c.refreshToken = o.value(QStringLiteral("refreshToken")).toString();
    if (o.value(QStringLiteral("expiresAt")).isDouble())
        c.expiresAtEpochSeconds = qint64(o.value(QStringLiteral("expiresAt")).toDouble());
    return c;
}

// Absent optionals are left out rather than written as null or empty, so credentialsFromJson
// restores them as absent. The expiry travels as a double, which holds whole seconds exactly up to
// 2^53.
QString credentialsToJson(const GoogleCredentials &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("accessToken"), c.accessToken);
    if (c.idToken)
        o.insert(QStringLiteral("idToken"), *c.idToken);
    if (c.refreshToken)
        o.insert(QStringLiteral("refreshToken"), *c.refreshToken);
    if (c.expiresAtEpochSeconds)
        o.insert(QStringLiteral("expiresAt"), double(*c.expiresAtEpochSeconds));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

// clientSecret stays empty here, so runBrowserFlow sets no shared key on the flow.
GoogleSignInConfig GoogleSignInConfig::fromBuildSettings(UrlOpener opener)
{
    GoogleSignInConfig config;
    config.authorizationEndpoint = QUrl(QString::fromUtf8(lunkerlog::build::kGoogleAuthEndpoint));
    config.tokenEndpoint = QUrl(QString::fromUtf8(lunkerlog::build::kGoogleTokenEndpoint));
    config.clientId = QString::fromUtf8(lunkerlog::build::kGoogleClientId);
    config.openUrl = std::move(opener);
    return config;
}

QString makePkceVerifier()
{
    return randomUrlSafe(48); // 64 characters of [A-Za-z0-9_-]
}

// The hash is taken over the verifier's characters, not over the bytes they encode. The 32-byte
// digest would end in one "=" in plain base64; dropping it leaves the 43 characters that PKCE
// expects.
QString pkceS256Challenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

GoogleOAuthSignIn::GoogleOAuthSignIn(GoogleSignInConfig config, QNetworkAccessManager *network, SecureStore *store)
    : m_config(std::move(config)), m_network(network), m_store(store)
{
}

GoogleOAuthSignIn::~GoogleOAuthSignIn() = default;

// Each call of the returned function builds a new component with its own copy of the
// configuration, while all of them share the same two pointers.
GoogleSignInFactory GoogleOAuthSignIn::factory(GoogleSignInConfig config, QNetworkAccessManager *network,
                                               SecureStore *store)
{
    return [config = std::move(config), network, store]() -> std::unique_ptr<GoogleSignInComponent> {
        return std::make_unique<GoogleOAuthSignIn>(config, network, store);
    };
}

QCoro::Task<std::optional<GoogleCredentials>> GoogleOAuthSignIn::cachedCredentials()
{
    const std::optional<QString> text = co_await m_store->read(QString::fromLatin1(kCredentialsKey));
    if (!text)
        co_return std::nullopt;
    std::optional<GoogleCredentials> cached = credentialsFromJson(*text);
    // An ID token is only worth sending while it is fresh; a minute of margin for the exchange.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // With now = 1000, an expiry of 1060 is rejected and 1061 is accepted. Credentials without an
    // ID token or an expiry are never reused, even though signIn stores them.
    if (!cached || !cached->idToken || cached->idToken->isEmpty() || !cached->expiresAtEpochSeconds ||
        *cached->expiresAtEpochSeconds <= now + 60)
        co_return std::nullopt;
    co_return cached;
}

QCoro::Task<std::optional<GoogleCredentials>> GoogleOAuthSignIn::signIn()
{
    if (auto cached = co_await cachedCredentials())
        co_return cached;
    // An empty result or an exception from the browser flow skips the write, so the stored entry
    // stays as it was.
    auto fresh = co_await runBrowserFlow();
    if (fresh)
        co_await m_store->write(QString::fromLatin1(kCredentialsKey), credentialsToJson(*fresh));
    co_return fresh;
}

// Removes only the stored entry; no request goes to Google. The next signIn finds no cached
// credentials and opens the browser.
QCoro::Task<void> GoogleOAuthSignIn::signOut()
{
    co_await m_store->remove(QString::fromLatin1(kCredentialsKey));
}

// Locals are destroyed in reverse order, so flow, network, outcome and handler are queued for
// deletion in that sequence, users before what they use. The lambdas below capture by value
// because those objects can briefly outlive this coroutine's locals.
QCoro::Task<std::optional<GoogleCredentials>> GoogleOAuthSignIn::runBrowserFlow()
{
    std::unique_ptr<QOAuthHttpServerReplyHandler, DeleteLater> handler(
        new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, m_config.redirectPort));
    // Checked before the browser opens, since without a listener on the redirect port the answer
    // could never arrive.
    if (!handler->isListening())
        throw GoogleSignInError(
            QStringLiteral("Could not listen on 127.0.0.1:%1 for the Google sign-in reply").arg(m_config.redirectPort)
                .toStdString());
    handler->setCallbackText(QStringLiteral("Lunkerlog has received the answer from Google. You can close this window."));

    std::unique_ptr<SignInOutcome, DeleteLater> outcome(new SignInOutcome);
    // A private network manager, so the token request's failure can be seen (the flow itself only
    // writes a warning for it).
    std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    std::unique_ptr<QOAuth2AuthorizationCodeFlow, DeleteLater> flow(new QOAuth2AuthorizationCodeFlow(network.get()));
    flow->setAuthorizationUrl(m_config.authorizationEndpoint);
    flow->setAccessTokenUrl(m_config.tokenEndpoint);
    flow->setClientIdentifier(m_config.clientId);
    if (!m_config.clientSecret.isEmpty())
        flow->setClientIdentifierSharedKey(m_config.clientSecret);
    flow->setScope(m_config.scopes.join(QLatin1Char(' ')));
    flow->setReplyHandler(handler.get());

    const QString state = randomUrlSafe(24);
    flow->setState(state);
    const QString verifier = makePkceVerifier();
    const QString challenge = pkceS256Challenge(verifier);
    // The two PKCE halves go out at different stages: the challenge with the browser request, the
    // verifier only with the token request. The server hashes the verifier and compares, so both
    // must come from the same sign-in.
    flow->setModifyParametersFunction(
        [challenge, verifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), challenge);
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), verifier);
            }
        });

    SignInOutcome *out = outcome.get();
    // Handles only a mismatch. With a matching state it does nothing, and the flow goes on to
    // request the token.
    QObject::connect(handler.get(), &QAbstractOAuthReplyHandler::callbackReceived, out,
                     [out, state](const QVariantMap &values) {
                         // The flow ignores a mismatched state silently; end the sign-in instead.
                         if (values.value(QStringLiteral("state")).toString() != state)
                             out->settle(SignInOutcome::Kind::Refused,
                                         QStringLiteral("the answer's state did not match the request"));
                     });
    // "access_denied" is how the server reports that the user declined, so it counts as
    // cancelling, not as a failure. Other errors keep their text, joined as "error: description"
    // when there is a description.
    QObject::connect(flow.get(), &QAbstractOAuth2::error, out,
                     [out](const QString &error, const QString &description, const QUrl &) {
                         if (error == QLatin1String("access_denied"))
                             out->settle(SignInOutcome::Kind::Cancelled);
                         else
                             out->settle(SignInOutcome::Kind::Failed,
                                         error + (description.isEmpty() ? QString() : QStringLiteral(": ") + description));
                     });
    QObject::connect(flow.get(), &QAbstractOAuth::requestFailed, out, [out](QAbstractOAuth::Error error) {
        out->settle(SignInOutcome::Kind::Failed, QStringLiteral("request failed (%1)").arg(int(error)));
    });
    QObject::connect(flow.get(), &QAbstractOAuth::granted, out, [out] { out->settle(SignInOutcome::Kind::Granted); });
    const QUrl tokenEndpoint = m_config.tokenEndpoint;
    QObject::connect(network.get(), &QNetworkAccessManager::finished, out, [out, tokenEndpoint](QNetworkReply *reply) {
        // Only failed replies from the token endpoint count, compared without their query. A
        // successful reply is ignored here because granted reports it once the flow has read the
        // tokens.
        if (reply->url().adjusted(QUrl::RemoveQuery) != tokenEndpoint.adjusted(QUrl::RemoveQuery) ||
            reply->error() == QNetworkReply::NoError)
            return;
        // A request that got no HTTP answer has no status attribute and is reported as 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out->settle(SignInOutcome::Kind::Failed,
                    QStringLiteral("token request failed (%1): %2").arg(status).arg(reply->errorString()));
    });
    UrlOpener opener = m_config.openUrl;
    // An empty opener and one that returns false end the sign-in at once instead of letting it run
    // into the time limit.
    QObject::connect(flow.get(), &QAbstractOAuth::authorizeWithBrowser, out, [out, opener](const QUrl &url) {
        if (!opener || !opener(url))
            out->settle(SignInOutcome::Kind::Failed, QStringLiteral("the browser could not be opened"));
    });

    // The wait is prepared before grant() starts the flow. An opener that fails inside grant() is
    // still noticed, because settled is queued and arrives only when the event loop runs again.
    auto settled = qCoro(out, &SignInOutcome::settled, m_config.timeLimit);
    flow->grant();
    const auto finished = co_await std::move(settled);

    // An empty value means the time limit passed. That is treated like a user who gave up: a
    // warning and no credentials, not an exception.
    if (!finished) {
        Log::warn(kTag, QStringLiteral("Google sign-in was not completed within %1 s").arg(m_config.timeLimit.count() / 1000.0));
        co_return std::nullopt;
    }
    switch (out->kind) {
    case SignInOutcome::Kind::Granted: {
        GoogleCredentials credentials;
        credentials.accessToken = flow->token();
        const QVariant idToken = flow->extraTokens().value(QStringLiteral("id_token"));
        // Without an ID token in the answer the field stays absent, and cachedCredentials will not
        // reuse the entry.
        if (idToken.isValid() && !idToken.isNull())
            credentials.idToken = idToken.toString();
        if (!flow->refreshToken().isEmpty())
            credentials.refreshToken = flow->refreshToken();
        if (flow->expirationAt().isValid())
            credentials.expiresAtEpochSeconds = flow->expirationAt().toSecsSinceEpoch();
        co_return credentials;
    }
    case SignInOutcome::Kind::Cancelled:
        Log::info(kTag, QStringLiteral("Google sign-in cancelled in the browser"));
        co_return std::nullopt;
    case SignInOutcome::Kind::Refused:
        Log::warn(kTag, QStringLiteral("Google sign-in answer refused"), out->detail);
        throw GoogleSignInError(("Google sign-in was refused: " + out->detail).toStdString());
    case SignInOutcome::Kind::Failed:
    // Pending is listed for completeness: settle leaves that state before it queues the signal, so
    // a finished wait does not see it.
    case SignInOutcome::Kind::Pending:
        break;
    }
    Log::warn(kTag, QStringLiteral("Google sign-in failed"), out->detail);
    throw GoogleSignInError(("Google sign-in failed: " + out->detail).toStdString());
}

#include "google_sign_in.moc"
