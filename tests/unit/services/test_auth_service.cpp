/*
 * Drives AuthService from sign-in to sign-out against a loopback HTTP server, in-memory stores and
 * a scripted Google component, and checks what it sends, stores, logs and reports. A test seeds
 * the stores or sets a canned reply, runs a service coroutine to its end with blockingWait, then
 * compares the service's state with what the doubles recorded. Service and test share those
 * doubles, so values put in m_secure or m_prefs are what the service's init() reads. They must be
 * seeded before service().init(), and a reply must be set before the call that needs it.
 */
#include <QtTest>

#include "recording_http_server.h"
#include "services/auth_service.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

using namespace std::chrono_literals;
using testsupport::CannedReply;
using testsupport::RecordedRequest;
using testsupport::RecordingHttpServer;

namespace {
QString b64url(const QByteArray &data)
{
    // JWT parts use the URL-safe alphabet ('-' and '_' for '+' and '/') and carry no '=' padding,
    // so plain toBase64() would build tokens of the wrong form.
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Joins header, payload and a constant third part with dots. The third part is not computed from
// the other two, so these tokens suit code that reads the payload without checking a signature.
QString jwt(const QByteArray &payloadJson)
{
    return b64url(R"({"alg":"HS256","typ":"JWT"})") + "." + b64url(payloadJson) + ".c2lnbmF0dXJl";
}

// An absent optional leaves its key out of the JSON, while an engaged empty string writes the key
// with the value "". The refresh token tests rely on that difference.
QByteArray signInBody(const QString &token, const std::optional<QString> &displayName,
                      const std::optional<QString> &refreshToken = std::nullopt)
{
    QJsonObject o{{"token", token}};
    if (displayName)
        o.insert("displayName", *displayName);
    if (refreshToken)
        o.insert("refreshToken", *refreshToken);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject jsonOf(const RecordedRequest &r)
{
    // A body that is not a JSON object gives an empty object here, so a malformed request shows up
    // as a failed comparison in the test.
    return QJsonDocument::fromJson(r.body).object();
}

// A Google component whose outcome the test scripts.
struct GoogleScript {
    // Empty stands for a user who cancels the sign-in, which is the state a fresh script starts
    // in.
    std::optional<GoogleCredentials> result;
    int signInCalls = 0;
    int signOutCalls = 0;
};

// The factory hands the component itself to the service, so the outcome and the counters live in a
// GoogleScript that the test keeps and can read afterwards. The pointer is borrowed: the script
// must outlive the component.
class ScriptedGoogle : public GoogleSignInComponent {
public:
    explicit ScriptedGoogle(GoogleScript *script) : m_script(script) {}
    QCoro::Task<std::optional<GoogleCredentials>> signIn() override
    {
        ++m_script->signInCalls;
        co_return m_script->result;
    }
    QCoro::Task<void> signOut() override
    {
        ++m_script->signOutCalls;
        co_return;
    }

private:
    GoogleScript *m_script;
};

// The "sub" value user-42 is what the error reporter is expected to hold as its user after a
// sign-in with this token.
const QString kAnnToken = jwt(R"({"sub":"user-42","name":"Ann"})");

// Runs the action and turns an AuthError into its message, so a test can compare text. Other
// exception types pass through and fail the test. The marker returned when nothing is thrown is
// not empty, because an empty message is a valid expected result in loginFailures.
template <typename F>
QString authErrorOf(F &&action)
{
    try {
        action();
    } catch (const AuthError &e) {
        return e.message();
    }
    return QStringLiteral("<no AuthError>");
}
} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each data row,
// so every row gets a new service, server and stores. A slot whose name ends in _data fills the
// table for the slot of the same name without that ending.
class TestAuthService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void initWithoutStoredTokens();
    void initReadsStoredTokensOnce();
    void initMovesKeysOutOfPreferences();
    void initPrefersSecureStoreAndDropsStaleCopies();

    void loginStoresTokens();
    void loginFailures_data();
    void loginFailures();
    void registerStatuses_data();
    void registerStatuses();
    void missingRefreshTokenKeepsPrevious();
    void incompleteSignInResponse_data();
    void incompleteSignInResponse();
    void nonJsonSuccessIsNotAuthError();
    void tokenWithoutSubjectStillSignsIn();
    void extractJwtSubject_data();
    void extractJwtSubject();
    void authHeaders();

    void requestPasswordReset();
    void deleteAccount();
    void deleteAccountFailures_data();
    void deleteAccountFailures();
    void signOutClearsEverything();
    void failedTokenDeletionIsRetriedAtStart();
    void newSignInReplacesTokensPendingDeletion();

    void googleOutcomes_data();
    void googleOutcomes();

    void timeoutAndNetworkFailureReachCaller();
    void authErrorTextForm();
    void keychainFallbackKeepsTokensInMemory();

private:
    AuthService &service();

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<RecordingHttpServer> m_server;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<InMemorySecureStore> m_secure;
    std::unique_ptr<InMemoryPreferenceStore> m_prefs;
    std::unique_ptr<GoogleScript> m_google;
    // The service works on the client and stores above through references. Being declared after
    // them, it is destroyed before them.
    std::unique_ptr<AuthService> m_service;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<RecordingErrorReporter> m_reporter;
};

void TestAuthService::init()
{
    m_network = std::make_unique<QNetworkAccessManager>();
    m_server = std::make_unique<RecordingHttpServer>();
    // The server has to be listening before the client is built, since the client takes its base
    // URL from it.
    QVERIFY(m_server->start());
    m_client = std::make_unique<ServiceClient>(m_network.get(), m_server->baseUrl());
    m_secure = std::make_unique<InMemorySecureStore>();
    m_prefs = std::make_unique<InMemoryPreferenceStore>();
    m_google = std::make_unique<GoogleScript>();
    // The log capture and the error reporter are not passed to the service. Creating them is
    // enough for them to see its log lines and its user, so they must exist before the service
    // runs.
    m_log = std::make_unique<LogCapture>();
    m_reporter = std::make_unique<RecordingErrorReporter>();
    // The factory captures the plain script pointer and builds a new component on each call, so
    // the call counts add up in the one script. The last constructor argument, 2s, is the time
    // limit for requests.
    GoogleScript *script = m_google.get();
    m_service = std::make_unique<AuthService>(
        *m_client, *m_secure, *m_prefs, [script] { return std::make_unique<ScriptedGoogle>(script); }, 2s);
}

// Runs after each test and row, so the token check covers them all without a line in the tests. It
// looks for kAnnToken and for text containing "secret-refresh", so a new test should use those two
// values as its tokens to be covered.
void TestAuthService::cleanup()
{
    // Whatever a test did, no token may reach a log line.
    for (const QString &line : m_log->lines())
        QVERIFY2(!line.contains(kAnnToken) && !line.contains("secret-refresh"), qPrintable(line));
    // The service goes first so that the reporter and the log capture outlive it. The other
    // members stay until the next init() replaces them.
    m_service.reset();
    m_reporter.reset();
    m_log.reset();
}

AuthService &TestAuthService::service()
{
    return *m_service;
}

void TestAuthService::initWithoutStoredTokens()
{
    blockingWait(service().init());
    QVERIFY(service().isInitialized());
    // A default AuthState is the signed-out state, and the tests below compare with it for that
    // purpose.
    QCOMPARE(service().authState(), AuthState{});
    QVERIFY(m_log->contains(LogLevel::Info, "AuthService", "Initialized, loggedIn=false"));
    QVERIFY(!m_reporter->user);
}

void TestAuthService::initReadsStoredTokensOnce()
{
    m_secure->set("auth_jwt_token", kAnnToken);
    m_secure->set("auth_refresh_token", "secret-refresh");
    m_secure->set("auth_display_name", "Ann");
    blockingWait(service().init());
    // The repeated call is the point of the test: it must neither read the store nor log again.
    blockingWait(service().init());
    // One read for each of the three keys. A second init() that read the store again would make it
    // 6.
    QCOMPARE(m_secure->readCount, 3);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces, which the preprocessor does not treat as grouping.
    QCOMPARE(service().authState(), (AuthState{kAnnToken, "Ann"}));
    QCOMPARE(service().refreshToken().value(), QStringLiteral("secret-refresh"));
    QCOMPARE(m_reporter->user.value(), QStringLiteral("user-42"));
    // Comparing the whole list, not just looking for the line, shows that two init() calls logged
    // it once.
    QCOMPARE(m_log->messages(LogLevel::Info, "AuthService"), QStringList{"Initialized, loggedIn=true"});
}

// Sign-in values found in the plain preferences are copied to the secure store and then removed
// from the preferences. The session they describe is usable at once, in the same init().
void TestAuthService::initMovesKeysOutOfPreferences()
{
    m_prefs->setString("auth_jwt_token", kAnnToken);
    m_prefs->setString("auth_refresh_token", "secret-refresh");
    m_prefs->setString("auth_display_name", "Ann");
    m_prefs->setString("home_country", "IE");
    blockingWait(service().init());

    QCOMPARE(service().authState(), (AuthState{kAnnToken, "Ann"}));
    QCOMPARE(m_secure->value("auth_jwt_token").value(), kAnnToken);
    QCOMPARE(m_secure->value("auth_refresh_token").value(), QStringLiteral("secret-refresh"));
    QCOMPARE(m_secure->value("auth_display_name").value(), QStringLiteral("Ann"));
    for (const char *key : {"auth_jwt_token", "auth_refresh_token", "auth_display_name"})
        QVERIFY2(!m_prefs->contains(key), key);
    QVERIFY(m_prefs->contains("home_country")); // other preferences stay
    QVERIFY(m_log->contains(LogLevel::Info, "AuthService", "Initialized, loggedIn=true"));
}

// When both stores hold a key, the secure store's value wins and the preference copy is dropped.
// Here "old-token" must neither become the session nor overwrite kAnnToken.
void TestAuthService::initPrefersSecureStoreAndDropsStaleCopies()
{
    m_secure->set("auth_jwt_token", kAnnToken);
    m_secure->set("auth_display_name", "Ann");
    m_prefs->setString("auth_jwt_token", "old-token");
    m_prefs->setString("auth_display_name", "Old Ann");
    blockingWait(service().init());
    QCOMPARE(service().authState(), (AuthState{kAnnToken, "Ann"}));
    // Seeding through set() does not count as a write, so 0 means that init() itself wrote nothing
    // back.
    QCOMPARE(m_secure->writeCount, 0);
    QVERIFY(!m_prefs->contains("auth_jwt_token"));
    QVERIFY(!m_prefs->contains("auth_display_name"));
}

void TestAuthService::loginStoresTokens()
{
    blockingWait(service().init());
    m_server->reply({200, signInBody(kAnnToken, "Ann", "secret-refresh")});
    // The leading space in the address is deliberate: it shows that the service does not trim what
    // the user typed.
    const AuthState state = blockingWait(service().loginWithEmailPassword(" ann@example.ie", "pw"));
    QCOMPARE(state, (AuthState{kAnnToken, "Ann"}));
    QCOMPARE(service().authState(), state);

    const RecordedRequest &request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/auth/login"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(jsonOf(request), (QJsonObject{{"email", " ann@example.ie"}, {"password", "pw"}})); // sent unchanged
    // Nobody is signed in yet, so the login request must carry no bearer token.
    QVERIFY(request.header("Authorization").isEmpty());

    QCOMPARE(m_secure->value("auth_jwt_token").value(), kAnnToken);
    QCOMPARE(m_secure->value("auth_display_name").value(), QStringLiteral("Ann"));
    QCOMPARE(m_secure->value("auth_refresh_token").value(), QStringLiteral("secret-refresh"));
    // The reporter gets the subject read from the token's payload, not the display name or the
    // email address.
    QCOMPARE(m_reporter->user.value(), QStringLiteral("user-42"));
    QVERIFY(m_log->contains(LogLevel::Info, "AuthService", "Authenticated as Ann"));
}

// The expected text follows one order: a string "message", then a string "error", then "Login
// failed (status)". A string counts even when it is empty, while another JSON type is passed over:
// {"message":5,"error":"E"} gives "E". A body that is not a JSON object, such as ["message"] with
// status 422, gives "Login failed (422)".
void TestAuthService::loginFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("401 with message") << 401 << QByteArray(R"({"message":"Invalid email or password"})")
                                      << "Invalid email or password";
    QTest::newRow("401 empty") << 401 << QByteArray() << "Login failed (401)";
    QTest::newRow("400 with error") << 400 << QByteArray(R"({"error":"Email required"})") << "Email required";
    QTest::newRow("message wins over error") << 400 << QByteArray(R"({"message":"M","error":"E"})") << "M";
    QTest::newRow("message not a string") << 400 << QByteArray(R"({"message":5,"error":"E"})") << "E";
    QTest::newRow("empty message used as is") << 400 << QByteArray(R"({"message":"","error":"E"})") << "";
    QTest::newRow("empty error used as is") << 400 << QByteArray(R"({"error":""})") << "";
    QTest::newRow("429 shows the service's text")
        << 429 << QByteArray(R"({"message":"Too many failed sign-in attempts. Try again in 2 seconds."})")
        << "Too many failed sign-in attempts. Try again in 2 seconds.";
    QTest::newRow("array body") << 422 << QByteArray(R"(["message"])") << "Login failed (422)";
    QTest::newRow("text body") << 500 << QByteArray("Internal Server Error") << "Login failed (500)";
    // The body here is a complete sign-in answer, so it is the status alone that makes the login
    // fail. Registration accepts the same 201.
    QTest::newRow("201 is not success") << 201 << signInBody(kAnnToken, "Ann") << "Login failed (201)";
}

void TestAuthService::loginFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    blockingWait(service().init());
    m_server->reply({status, body});
    QCOMPARE(authErrorOf([&] { blockingWait(service().loginWithEmailPassword("a@b.ie", "pw")); }), message);
    QCOMPARE(service().authState(), AuthState{});
    // A refused login must leave storage alone as well as memory, or the next start would find a
    // session that was not granted.
    QCOMPARE(m_secure->writeCount, 0);
}

void TestAuthService::registerStatuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // empty: success
    // Both 201 and 200 count as a successful registration, unlike login, which refuses 201.
    QTest::newRow("201") << 201 << signInBody(kAnnToken, "Ann") << QString();
    QTest::newRow("200") << 200 << signInBody(kAnnToken, "Ann") << QString();
    QTest::newRow("409 with message") << 409 << QByteArray(R"({"message":"Email already registered"})")
                                      << "Email already registered";
    QTest::newRow("500 empty") << 500 << QByteArray() << "Registration failed (500)";
}

void TestAuthService::registerStatuses()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    blockingWait(service().init());
    m_server->reply({status, body});
    // One lambda serves both outcomes: the success branch compares its result, and authErrorOf()
    // ignores the result and looks at the exception.
    auto run = [&] { return blockingWait(service().registerWithEmailPassword("a@b.ie", "pw", "Ann")); };
    // An empty expected message marks success, so this table cannot hold a row that expects an
    // error with empty text.
    if (message.isEmpty()) {
        QCOMPARE(run(), (AuthState{kAnnToken, "Ann"}));
        // The reply had no refreshToken, so the key must be absent, not stored as an empty string.
        QVERIFY(!m_secure->contains("auth_refresh_token"));
    } else {
        QCOMPARE(authErrorOf(run), message);
        QCOMPARE(service().authState(), AuthState{});
    }
    // The request is checked for refused registrations too, since what is sent does not depend on
    // the answer.
    const RecordedRequest &request = m_server->requests().first();
    QCOMPARE(request.path, QStringLiteral("/api/auth/register"));
    QCOMPARE(jsonOf(request), (QJsonObject{{"email", "a@b.ie"}, {"password", "pw"}, {"displayName", "Ann"}}));
}

// Three logins in a row separate an absent refresh token from an empty one. Absent keeps the
// earlier token in memory and in the store. Empty replaces the one in memory but leaves the stored
// one as it was.
void TestAuthService::missingRefreshTokenKeepsPrevious()
{
    blockingWait(service().init());
    m_server->reply({200, signInBody(kAnnToken, "Ann", "secret-refresh")});
    blockingWait(service().loginWithEmailPassword("a@b.ie", "pw"));
    // Taken after the first login, so the later check counts just the writes of the second one.
    const int writes = m_secure->writeCount;

    m_server->reply({200, signInBody("second", "Ann B")});
    QCOMPARE(blockingWait(service().loginWithEmailPassword("a@b.ie", "pw")), (AuthState{"second", "Ann B"}));
    QCOMPARE(service().refreshToken().value(), QStringLiteral("secret-refresh"));
    QCOMPARE(m_secure->value("auth_refresh_token").value(), QStringLiteral("secret-refresh"));
    QCOMPARE(m_secure->writeCount, writes + 2); // token and display name only

    // An empty refresh token replaces the one in memory but is not stored.
    m_server->reply({200, signInBody("third", "Ann C", "")});
    blockingWait(service().loginWithEmailPassword("a@b.ie", "pw"));
    // value() needs the token to be present, so this expects an empty string and not a missing
    // token. A null QString compares equal to an empty one.
    QCOMPARE(service().refreshToken().value(), QString());
    QCOMPARE(m_secure->value("auth_refresh_token").value(), QStringLiteral("secret-refresh"));
}

// The token is checked before the display name, so a body lacking both names the token. A value of
// the wrong type, such as the number 7, counts as missing.
void TestAuthService::incompleteSignInResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("no displayName") << signInBody(kAnnToken, std::nullopt) << "Invalid auth response: missing displayName";
    QTest::newRow("no token") << QByteArray(R"({"displayName":"Ann"})") << "Invalid auth response: missing token";
    QTest::newRow("neither") << QByteArray("{}") << "Invalid auth response: missing token";
    QTest::newRow("token not a string") << QByteArray(R"({"token":7,"displayName":"Ann"})")
                                        << "Invalid auth response: missing token";
}

void TestAuthService::incompleteSignInResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    blockingWait(service().init());
    m_server->reply({200, body});
    QCOMPARE(authErrorOf([&] { blockingWait(service().loginWithEmailPassword("a@b.ie", "pw")); }), message);
    // Both fields have to be checked before anything is kept. In the "no displayName" row the
    // token is good, yet it must not reach the state, the store or the reporter.
    QCOMPARE(service().authState(), AuthState{});
    QCOMPARE(m_secure->writeCount, 0);
    QVERIFY(!m_reporter->user);
}

void TestAuthService::nonJsonSuccessIsNotAuthError()
{
    blockingWait(service().init());
    // A 200 whose body is not JSON, as a proxy page might be, raises InvalidServiceResponse, so
    // callers can tell it from a refusal meant for the user. With an error status the same kind of
    // body just leads to the status text, as in the "text body" row of loginFailures.
    m_server->reply({200, "<html>proxy</html>", "text/html"});
    QVERIFY_THROWS_EXCEPTION(InvalidServiceResponse, blockingWait(service().loginWithEmailPassword("a@b.ie", "pw")));
    QCOMPARE(service().authState(), AuthState{});
}

// The subject serves the error reporter alone. A token without dots has no payload to read, so the
// sign-in succeeds and the reporter is left without a user.
void TestAuthService::tokenWithoutSubjectStillSignsIn()
{
    blockingWait(service().init());
    m_server->reply({200, signInBody("opaque-token", "Ann")});
    QCOMPARE(blockingWait(service().loginWithEmailPassword("a@b.ie", "pw")), (AuthState{"opaque-token", "Ann"}));
    QVERIFY(!m_reporter->user);
}

void TestAuthService::extractJwtSubject_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("subject"); // "<none>" for none
    QTest::newRow("subject") << kAnnToken << "user-42";
    // 17 bytes of payload: base64url without "=" needs padding to decode.
    QTest::newRow("needs padding") << jwt(R"({"sub":"abcdefg"})") << "abcdefg";
    // The payload is UTF-8 before encoding, so the two-byte "á" must come back as one character.
    QTest::newRow("unicode subject") << jwt(R"({"sub":"seán"})") << "seán";
    // The bytes :"~ are 3A 22 7E, and their last six bits are 111110, which is 62. That is '-' in
    // the URL-safe alphabet and '+' in the standard one, so a standard decoder would not accept
    // it.
    QTest::newRow("url-safe minus") << jwt(R"({"sub":"~~~"})") << "~~~";       // payload has '-'
    // Each ÿ is C3 BF in UTF-8. The group BF C3 BF ends in the six bits 111111, which is 63: '_'
    // here and '/' in the standard alphabet.
    QTest::newRow("url-safe underscore") << jwt(R"({"sub":"ÿÿÿ"})") << "ÿÿÿ"; // payload has '_'
    // A token must have exactly three parts; the next row adds a fourth to an otherwise good token
    // and must fail as well.
    QTest::newRow("two parts") << "a.b" << "<none>";
    QTest::newRow("four parts") << kAnnToken + ".x" << "<none>";
    // '%' is in neither alphabet, so the decoder must reject the part and not skip the characters.
    QTest::newRow("not base64") << "a.%%%.c" << "<none>";
    QTest::newRow("payload not json") << "a." + b64url("hello") + ".c" << "<none>";
    QTest::newRow("payload an array") << "a." + b64url(R"(["sub"])") + ".c" << "<none>";
    // A numeric subject is not turned into the text "42"; it counts as no subject.
    QTest::newRow("sub a number") << jwt(R"({"sub":42})") << "<none>";
    QTest::newRow("no sub") << jwt(R"({"name":"Ann"})") << "<none>";
    // Written with escapes because a raw string literal would keep \xff as four plain characters.
    // The bytes FF FE are not valid UTF-8, and the result must be no subject, not replacement
    // characters.
    QTest::newRow("bad utf-8") << "a." + b64url("{\"sub\":\"\xff\xfe\"}") + ".c" << "<none>";
    QTest::newRow("empty") << "" << "<none>";
}

void TestAuthService::extractJwtSubject()
{
    QFETCH(QString, token);
    QFETCH(QString, subject);
    QCOMPARE(AuthService::_extractJwtSubject(token).value_or("<none>"), subject);
}

void TestAuthService::authHeaders()
{
    blockingWait(service().init());
    // The content type is present even when signed out; the bearer header joins it once there is a
    // token.
    QCOMPARE(service().authHeaders(), (HeaderList{{"Content-Type", "application/json"}}));
    m_server->reply({200, signInBody(kAnnToken, "Ann")});
    blockingWait(service().loginWithEmailPassword("a@b.ie", "pw"));
    QCOMPARE(service().authHeaders(),
             (HeaderList{{"Authorization", "Bearer " + kAnnToken.toUtf8()}, {"Content-Type", "application/json"}}));
}

void TestAuthService::requestPasswordReset()
{
    blockingWait(service().init());
    // A body that would break a login is fine here, because a reset succeeds on the status alone.
    // The call also works while signed out.
    m_server->reply({200, "ignored, not JSON"});
    blockingWait(service().requestPasswordReset("a@b.ie"));
    QCOMPARE(m_server->requests().first().path, QStringLiteral("/api/auth/forgot-password"));
    QCOMPARE(jsonOf(m_server->requests().first()), (QJsonObject{{"email", "a@b.ie"}}));

    // The error body is not consulted.
    m_server->reply({404, R"({"message":"No such user"})"});
    QCOMPARE(authErrorOf([&] { blockingWait(service().requestPasswordReset("x@b.ie")); }),
             QStringLiteral("Request failed (404)"));
    // Just as for login, 201 is refused: this request expects 200.
    m_server->reply({201, {}});
    QCOMPARE(authErrorOf([&] { blockingWait(service().requestPasswordReset("x@b.ie")); }),
             QStringLiteral("Request failed (201)"));
}

void TestAuthService::deleteAccount()
{
    blockingWait(service().init());
    // The check for a session comes before the request, so a signed-out call fails locally and the
    // server sees nothing.
    QCOMPARE(authErrorOf([&] { blockingWait(service().deleteAccount()); }), QStringLiteral("Not signed in"));
    QVERIFY(m_server->requests().isEmpty());

    m_server->reply({200, signInBody(kAnnToken, "Ann", "secret-refresh")});
    blockingWait(service().loginWithEmailPassword("a@b.ie", "pw"));
    // Drops the recorded login so that first() below is the DELETE request.
    m_server->clear();
    m_server->reply({204, {}});
    blockingWait(service().deleteAccount());

    const RecordedRequest &request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.path, QStringLiteral("/api/users/me"));
    QCOMPARE(request.header("Authorization"), "Bearer " + kAnnToken.toUtf8());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));

    // After the server confirms, the service signs out locally as well: state, refresh token,
    // stored keys and reported user all go.
    QCOMPARE(service().authState(), AuthState{});
    QVERIFY(!service().refreshToken());
    for (const char *key : {"auth_jwt_token", "auth_refresh_token", "auth_display_name"})
        QVERIFY2(!m_secure->contains(key), key);
    QVERIFY(m_log->contains(LogLevel::Info, "AuthService", "Signed out"));
    QVERIFY(!m_reporter->user);
}

// 200 succeeds here and 204 in deleteAccount(). 202 is refused, so an answer that merely accepts
// the request does not sign the user out.
void TestAuthService::deleteAccountFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // empty: success
    QTest::newRow("200 succeeds") << 200 << QByteArray() << QString();
    QTest::newRow("403 with message") << 403 << QByteArray(R"({"message":"Forbidden"})") << "Forbidden";
    QTest::newRow("500 empty") << 500 << QByteArray() << "Account deletion failed (500)";
    QTest::newRow("202 is not success") << 202 << QByteArray() << "Account deletion failed (202)";
}

void TestAuthService::deleteAccountFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // The session comes from the store and not from a login, so the one canned reply is free for
    // the deletion.
    m_secure->set("auth_jwt_token", kAnnToken);
    m_secure->set("auth_display_name", "Ann");
    blockingWait(service().init());
    m_server->reply({status, body});
    if (message.isEmpty()) {
        blockingWait(service().deleteAccount());
        QCOMPARE(service().authState(), AuthState{});
    } else {
        QCOMPARE(authErrorOf([&] { blockingWait(service().deleteAccount()); }), message);
        // The account may still exist after a failure, so the user must stay signed in, in memory
        // and in the store.
        QCOMPARE(service().authState(), (AuthState{kAnnToken, "Ann"}));
        QVERIFY(m_secure->contains("auth_jwt_token"));
    }
}

void TestAuthService::signOutClearsEverything()
{
    blockingWait(service().init());
    m_server->reply({200, signInBody(kAnnToken, "Ann", "secret-refresh")});
    blockingWait(service().loginWithEmailPassword("a@b.ie", "pw"));
    m_server->clear();

    blockingWait(service().signOut());
    // The Google component is asked to sign out even though this session began with an email
    // login.
    QCOMPARE(m_google->signOutCalls, 1);
    QCOMPARE(service().authState(), AuthState{});
    QVERIFY(!service().refreshToken());
    QVERIFY(!m_reporter->user);
    // One removal for each of the three keys.
    QCOMPARE(m_secure->removeCount, 3);
    QVERIFY(!m_secure->contains("auth_jwt_token") && !m_secure->contains("auth_refresh_token") &&
            !m_secure->contains("auth_display_name"));
    // With the login cleared from the record above, an empty list shows that signing out sends the
    // service no request.
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(m_log->messages(LogLevel::Info, "AuthService").last(), QStringLiteral("Signed out"));
}

void TestAuthService::failedTokenDeletionIsRetriedAtStart()
{
    blockingWait(service().init());
    m_server->reply({200, signInBody(kAnnToken, "Ann", "secret-refresh")});
    blockingWait(service().loginWithEmailPassword("a@b.ie", "pw"));

    // The keychain refuses the deletion: the user is signed out for this run and told so, and a
    // marker (never the tokens) is left for the next start.
    m_secure->failRemovals = true;
    // The refused deletion does not surface as an exception. signOut() completes, and the failure
    // is reported through warning(), the log and the marker.
    blockingWait(service().signOut());
    QCOMPARE(service().authState(), AuthState{});
    QVERIFY(service().warning().contains("could not be removed from the system keychain"));
    QVERIFY(m_log->contains(LogLevel::Warning, "AuthService",
                            "Could not remove the stored sign-in; will retry at the next start"));
    // The marker is a boolean, and getString() on the same key must find nothing, which confirms
    // that no text such as a token was saved there.
    QCOMPARE(m_prefs->getBool("auth_tokens_pending_deletion"), std::optional<bool>(true));
    QVERIFY(!m_prefs->getString("auth_tokens_pending_deletion"));
    QVERIFY(m_secure->contains("auth_jwt_token")); // still there

    // Stands for a new run of the program: a new service over the same client and stores. The
    // empty Google factory is enough because no Google call is made here.
    auto restart = [&] {
        return std::make_unique<AuthService>(*m_client, *m_secure, *m_prefs, AuthService::GoogleFactory{}, 2s);
    };
    // Next start, deletion refused again: the stale tokens are not read.
    {
        auto next = restart();
        blockingWait(next->init());
        QCOMPARE(next->authState(), AuthState{});
        QVERIFY(!next->warning().isEmpty());
        // The marker has to survive a failed retry. Without it the following start would read the
        // old tokens and sign the user back in.
        QCOMPARE(m_prefs->getBool("auth_tokens_pending_deletion"), std::optional<bool>(true));
    }
    // Next start, the keychain works again: the tokens go before anything is read.
    m_secure->failRemovals = false;
    {
        auto next = restart();
        blockingWait(next->init());
        QCOMPARE(next->authState(), AuthState{});
        QVERIFY(next->warning().isEmpty());
        // The whole store must be empty, so the refresh token and display name went together with
        // the token. After that the marker has done its work and is removed.
        QVERIFY(m_secure->values().isEmpty());
        QVERIFY(!m_prefs->contains("auth_tokens_pending_deletion"));
    }
}

// Starts from the state that a refused deletion leaves behind: old values in the store and the
// marker set. A new login must both store its own values and finish the outstanding deletion.
void TestAuthService::newSignInReplacesTokensPendingDeletion()
{
    m_secure->set("auth_jwt_token", "stale.token.x");
    m_secure->set("auth_refresh_token", "stale-refresh");
    m_secure->set("auth_display_name", "Old");
    m_prefs->setBool("auth_tokens_pending_deletion", true);
    m_secure->failRemovals = true;
    blockingWait(service().init());
    // The old token is still stored, but the marker keeps init() from using it.
    QCOMPARE(service().authState(), AuthState{});

    m_secure->failRemovals = false;
    // The reply has no refresh token. In missingRefreshTokenKeepsPrevious() that keeps the earlier
    // one, but here the earlier one belongs to a session that was signed out, so "stale-refresh"
    // must be removed.
    m_server->reply({200, signInBody(kAnnToken, "Ann")});
    blockingWait(service().loginWithEmailPassword("a@b.ie", "pw"));
    QVERIFY(service().warning().isEmpty());
    QVERIFY(!m_prefs->contains("auth_tokens_pending_deletion"));
    QCOMPARE(m_secure->value("auth_jwt_token").value(), kAnnToken);
    QVERIFY(!m_secure->contains("auth_refresh_token")); // the ended session's refresh token is gone
}

void TestAuthService::googleOutcomes_data()
{
    // False leaves the script's result empty, which the service must report as a cancelled
    // sign-in.
    QTest::addColumn<bool>("gives");
    QTest::addColumn<QString>("idToken"); // "<none>": missing
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // empty: success
    QTest::newRow("cancelled") << false << QString() << 200 << "Sign-in cancelled";
    const QString noId =
        "Google did not return an ID token. Check that clientId and clientSecret are correctly set in config";
    QTest::newRow("no id token") << true << "<none>" << 200 << noId;
    QTest::newRow("empty id token") << true << "" << 200 << noId;
    QTest::newRow("exchanged") << true << "google-id-token" << 200 << QString();
    // The message holds the status and the raw reply body, unlike login, which picks the text out
    // of the JSON.
    QTest::newRow("exchange refused") << true << "google-id-token" << 401
                                      << R"(Token exchange failed: 401 {"message":"Invalid Google token"})";
}

void TestAuthService::googleOutcomes()
{
    QFETCH(bool, gives);
    QFETCH(QString, idToken);
    QFETCH(int, status);
    QFETCH(QString, message);
    blockingWait(service().init());
    if (gives) {
        GoogleCredentials credentials;
        credentials.accessToken = "google-access";
        if (idToken != "<none>")
            credentials.idToken = idToken;
        m_google->result = credentials;
    }
    // Set for every row, although the rows that stop before the exchange do not use it.
    m_server->reply({status, status == 200 ? signInBody(kAnnToken, "Ann") : R"({"message":"Invalid Google token"})"});

    auto run = [&] { return blockingWait(service().signInWithGoogle()); };
    if (message.isEmpty()) {
        QCOMPARE(run(), (AuthState{kAnnToken, "Ann"}));
        QCOMPARE(m_secure->value("auth_jwt_token").value(), kAnnToken);
    } else {
        QCOMPARE(authErrorOf(run), message);
        QCOMPARE(service().authState(), AuthState{});
    }
    QCOMPARE(m_google->signInCalls, 1);
    // The status picks the one row whose exchange is refused. Rows that stop earlier keep 200 in
    // the table and so expect 0 calls.
    QCOMPARE(m_google->signOutCalls, status == 200 ? 0 : 1); // a refused exchange forgets the credentials
    // The cancelled row has an empty idToken, so it counts as not exchanged too. The first three
    // rows expect 0 requests and the last two expect 1.
    const bool exchanged = gives && !idToken.isEmpty() && idToken != "<none>";
    QCOMPARE(m_server->requests().size(), exchanged ? 1 : 0);
    if (exchanged) {
        QCOMPARE(m_server->requests().first().path, QStringLiteral("/api/auth/google"));
        // The whole body is compared, so the access token set above must not be sent along.
        QCOMPARE(jsonOf(m_server->requests().first()), (QJsonObject{{"idToken", idToken}}));
    }
}

// Transport failures must arrive as ServiceRequestError with their kind intact, not as AuthError,
// so the caller can tell a lost connection from a refusal.
void TestAuthService::timeoutAndNetworkFailureReachCaller()
{
    QTcpServer silent;
    // Port 0 lets the system pick a free port. The server then accepts connections and says
    // nothing, so only the client's time limit can end a request.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held.append(s);
    });
    ServiceClient slowClient(m_network.get(), QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    AuthService slow(slowClient, *m_secure, *m_prefs, {}, 200ms);
    blockingWait(slow.init());

    QElapsedTimer timer;
    timer.start();
    try {
        blockingWait(slow.loginWithEmailPassword("a@b.ie", "pw"));
        QFAIL("expected a time-out");
    } catch (const ServiceRequestError &e) {
        QCOMPARE(e.failure(), ServiceResponse::Failure::Timeout);
    }
    // The limit is 200 ms. The wide margin up to 3000 ms allows for a slow machine while still
    // failing if the limit were ignored.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(slow.authState(), AuthState{});
    QVERIFY_THROWS_EXCEPTION(ServiceRequestError, blockingWait(slow.requestPasswordReset("a@b.ie")));

    // Read before close(), because serverPort() returns 0 once the server stops listening.
    const quint16 port = silent.serverPort();
    silent.close();
    // close() stops listening but leaves accepted sockets open, so they are deleted here. Deleting
    // them also takes them out of their parent server, which then does not delete them again.
    qDeleteAll(held);
    ServiceClient deadClient(m_network.get(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    AuthService dead(deadClient, *m_secure, *m_prefs, {}, 2s);
    try {
        blockingWait(dead.registerWithEmailPassword("a@b.ie", "pw", "Ann"));
        QFAIL("expected a network failure");
    } catch (const ServiceRequestError &e) {
        QCOMPARE(e.failure(), ServiceResponse::Failure::Network);
    }
}

void TestAuthService::authErrorTextForm()
{
    const AuthError error("Sign-in cancelled");
    QCOMPARE(error.message(), QStringLiteral("Sign-in cancelled"));
    // message() is the bare text for the user, while errorText() puts the type name in front.
    QCOMPARE(errorText(error), QStringLiteral("AuthError: Sign-in cancelled"));
}

void TestAuthService::keychainFallbackKeepsTokensInMemory()
{
    // A session bus that cannot be reached: the keychain has no back-end to answer.
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lunkerlog-test-bus");
    // The variable belongs to the whole process, so it is put back on every way out, including the
    // early return of a failed check. An empty saved value is restored by unsetting the variable.
    auto restore = qScopeGuard([&] {
        if (savedBus.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    });

    KeychainSecureStore keychain(QStringLiteral("LunkerlogTest"), 500ms, 500ms);
    m_server->reply({200, signInBody(kAnnToken, "Ann", "secret-refresh")});
    // Declared after the keychain it uses, so it is destroyed first.
    AuthService withKeychain(*m_client, keychain, *m_prefs, {}, 2s);
    QElapsedTimer timer;
    timer.start();
    blockingWait(withKeychain.init()); // three reads in parallel share one probe
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(keychain.usingMemoryFallback());
    QCOMPARE(m_log->messages(LogLevel::Warning, "AuthService").size(), 1);
    QVERIFY(m_log->messages(LogLevel::Warning, "AuthService").first().startsWith("No keychain available"));

    blockingWait(withKeychain.loginWithEmailPassword("a@b.ie", "pw"));
    // Reading through the store itself shows that the login's values went into its memory and can
    // be read back without a keychain.
    QCOMPARE(blockingWait(keychain.read("auth_jwt_token")).value(), kAnnToken);
    QCOMPARE(blockingWait(keychain.read("auth_refresh_token")).value(), QStringLiteral("secret-refresh"));
    blockingWait(withKeychain.signOut());
    QVERIFY(!blockingWait(keychain.read("auth_jwt_token")));
    QCOMPARE(m_log->messages(LogLevel::Warning, "AuthService").size(), 1); // warned once
}

// Runs the tests with a QCoreApplication and no GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAuthService)
#include "test_auth_service.moc"
