/*
 * Drives the sign-in notifier and the screen state behind the login, registration, reset and
 * Google forms, end to end against a local HTTP server. A test that sends something queues a
 * canned reply, builds a fresh harness, puts a notifier on its account service and usually a
 * screen state on the notifier, then submits and checks banner, signed-in state and recorded
 * request. The server is shared by all tests, so those that look at requests clear it first.
 * Replies, stored keys and the Google outcome must be set before the call that uses them.
 */
#include <QtTest>

#include <QNetworkAccessManager>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include "auth_screen_state.h"
#include "providers/auth_notifier.h"
#include "recording_http_server.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"

using testsupport::CannedReply;
using testsupport::RecordedRequest;
using testsupport::RecordingHttpServer;

namespace {
// A Google sign-in component whose outcome the test chooses.
class ScriptedGoogle : public GoogleSignInComponent {
public:
    enum class Outcome { Cancel, NoIdToken, IdToken, Failure };
    // Keeps a pointer, not a value, so a test can pick the outcome after the harness is built. The
    // pointee must outlive this object.
    explicit ScriptedGoogle(Outcome *outcome) : m_outcome(outcome) {}
    QCoro::Task<std::optional<GoogleCredentials>> signIn() override
    {
        switch (*m_outcome) {
        case Outcome::Cancel:
            co_return std::nullopt;
        case Outcome::NoIdToken:
            co_return GoogleCredentials{QStringLiteral("access"), std::nullopt, std::nullopt, std::nullopt};
        case Outcome::IdToken:
            co_return GoogleCredentials{QStringLiteral("access"), QStringLiteral("google-id-token"), std::nullopt,
                                        std::nullopt};
        case Outcome::Failure:
            // Thrown inside a coroutine, so the exception is held in the task and reaches the
            // caller when it awaits the result.
            throw GoogleSignInError("Port 8000 is in use");
        }
        // Reached only if the value matches no enumerator, which the cast from int in
        // googleOutcomes() would allow. It then counts as a cancel.
        co_return std::nullopt;
    }
    QCoro::Task<void> signOut() override { co_return; }

private:
    Outcome *m_outcome;
};

// One account service over an in-test server (or an address where nothing listens).
struct Harness {
    // The factory lambda captures this and reads googleOutcome through it, so the harness must
    // stay at one address while the service lives. The QNetworkAccessManager member already makes
    // it non-copyable.
    explicit Harness(const QString &baseUrl)
        : client(&network, baseUrl),
          service(client, secure, preferences,
                  [this] { return std::make_unique<ScriptedGoogle>(&googleOutcome); }, std::chrono::seconds(5))
    {
    }
    // Members are built in declaration order and destroyed in reverse. The network must come
    // before the client that takes its address, and the service stays last so that it goes away
    // before the client, stores and outcome it was given.
    QNetworkAccessManager network;
    ServiceClient client;
    InMemorySecureStore secure;
    InMemoryPreferenceStore preferences;
    ScriptedGoogle::Outcome googleOutcome = ScriptedGoogle::Outcome::Cancel;
    AuthService service;
};

// Gives a URL that refuses connections: listening on port 0 makes the system pick a free port,
// which is then released.
QString closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Must be read before close(), because a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A success body needs both keys; the "success without displayName" row shows that a token alone
// is rejected.
const QByteArray kSignedIn = R"({"token":"a.eyJzdWIiOiJ1LTEifQ.c","displayName":"Ann"})";

// Bodies are compared as parsed objects, so key order and spacing don't matter. Invalid JSON or a
// non-object gives an empty object.
QJsonObject jsonOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// Keeps the event loop running while it polls, which lets the network reply arrive. If 10 seconds
// pass, the macro records a failure and returns from this helper, not from the calling test.
void waitIdle(AuthScreenState &screen)
{
    QTRY_VERIFY_WITH_TIMEOUT(!screen.loading(), 10000);
}
} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase() first, and calls a test
// once per row of its matching _data slot.
class TestAuthNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void publishesStoredSignInAndSignOut();
    void failedTokenDeletionWarns();
    void validators_data();
    void validators();
    void invalidFieldsSendNothing();
    void loginOutcomes_data();
    void loginOutcomes();
    void registrationSendsTrimmedTexts();
    void resetPanel();
    void googleOutcomes_data();
    void googleOutcomes();

private:
    RecordingHttpServer m_server;
};

void TestAuthNotifier::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, since they take their base URL
    // from this server.
    QVERIFY(m_server.start());
}

void TestAuthNotifier::publishesStoredSignInAndSignOut()
{
    Harness h(m_server.baseUrl());
    h.secure.set("auth_jwt_token", "stored.token.x");
    h.secure.set("auth_display_name", "Ann");
    blockingWait(h.service.init()); // start-up runs it before the window
    AuthNotifier notifier(h.service);
    QVERIFY(notifier.signedIn()); // the service's record, published at once
    QCOMPARE(notifier.displayNameText(), QStringLiteral("Ann"));

    // Created after the notifier, so the count below covers the sign-out alone.
    QSignalSpy changed(&notifier, &AuthNotifier::stateChanged);
    blockingWait(notifier.signOut());
    QVERIFY(notifier.state() == AuthState{});
    // Token and name disappear together in one state change, so one signal is expected, not two.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!h.secure.contains("auth_jwt_token"));
}

// A keychain that refuses the deletion must not keep the user signed in: the state is still
// cleared, and the leftover token is reported as a warning.
void TestAuthNotifier::failedTokenDeletionWarns()
{
    Harness h(m_server.baseUrl());
    h.secure.set("auth_jwt_token", "stored.token.x");
    h.secure.set("auth_display_name", "Ann");
    blockingWait(h.service.init());
    AuthNotifier notifier(h.service);
    QVERIFY(notifier.warning().isEmpty());

    h.secure.failRemovals = true;
    QSignalSpy warned(&notifier, &AuthNotifier::warningChanged);
    blockingWait(notifier.signOut());
    QVERIFY(!notifier.signedIn());
    QCOMPARE(warned.count(), 1);
    QVERIFY(notifier.warning().contains("could not be removed from the system keychain"));
    // Reads the warning by name through the meta-object system, as a property binding would, and
    // expects the same text as the getter.
    QCOMPARE(notifier.property("warning").toString(), notifier.warning());

    notifier.clearWarning();
    QVERIFY(notifier.warning().isEmpty());
    QVERIFY(h.service.warning().isEmpty());
    // One signal for raising the warning and one for clearing it. The clear must also reach the
    // service's own copy, checked just above.
    QCOMPARE(warned.count(), 2);
}

// An empty expected text means the value is valid. The registering column matters for password
// rows only.
void TestAuthNotifier::validators_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("registering");
    QTest::addColumn<QString>("expected");
    QTest::newRow("email empty") << "email" << "" << false << "Required";
    QTest::newRow("email blank") << "email" << "   " << false << "Required";
    QTest::newRow("email without at") << "email" << "ann.example.com" << false << "Enter a valid email";
    // An at sign is enough here; no dot is needed in the domain.
    QTest::newRow("email ok") << "email" << "a@b" << false << "";
    QTest::newRow("password empty") << "password" << "" << false << "Required";
    QTest::newRow("password 7 login") << "password" << "1234567" << false << "";
    QTest::newRow("password 7 register") << "password" << "1234567" << true << "Password must be at least 8 characters";
    QTest::newRow("password 8 register") << "password" << "12345678" << true << "";
    // Eight blanks pass because passwords are not trimmed, while a blank email or name counts as
    // missing.
    QTest::newRow("password blanks register") << "password" << "        " << true << "";
    QTest::newRow("name blank") << "name" << "  " << true << "Required";
    QTest::newRow("name ok") << "name" << " Ann " << true << "";
}

void TestAuthNotifier::validators()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, registering);
    QFETCH(QString, expected);
    QString actual;
    if (field == "email")
        actual = AuthScreenState::validateEmail(value);
    else if (field == "password")
        actual = AuthScreenState::validatePassword(value, registering);
    else
        actual = AuthScreenState::validateDisplayName(value);
    QCOMPARE(actual, expected);
    // These two checks don't depend on the row, so they simply repeat for each one.
    QCOMPARE(AuthScreenState::validateConfirmPassword("secret12", "secret12"), QString());
    QCOMPARE(AuthScreenState::validateConfirmPassword("secret1", "secret12"), QStringLiteral("Passwords do not match"));
}

void TestAuthNotifier::invalidFieldsSendNothing()
{
    // The empty-request check at the end relies on this, as earlier tests use the same server.
    m_server.clear();
    Harness h(m_server.baseUrl());
    AuthNotifier notifier(h.service);
    AuthScreenState screen(notifier);
    screen.setMode("login");
    screen.setEmail("ann.example.com");
    screen.setPassword("1234567");
    blockingWait(screen.submitLogin());
    QCOMPARE(screen.emailError(), QStringLiteral("Enter a valid email"));
    QCOMPARE(screen.passwordError(), QString()); // seven characters are fine for signing in

    // The password is not set again, so "1234567" has to survive the mode switch. Its seven
    // characters passed for login but now fail the minimum of eight; had the switch emptied it,
    // the error would be "Required".
    screen.setMode("register");
    screen.setEmail("ann@example.com");
    screen.setDisplayName("Ann");
    // Differs from the password in the last digit, so one submit must report both the length and
    // the mismatch.
    screen.setConfirmPassword("1234568");
    blockingWait(screen.submitRegistration());
    QCOMPARE(screen.passwordError(), QStringLiteral("Password must be at least 8 characters"));
    QCOMPARE(screen.confirmPasswordError(), QStringLiteral("Passwords do not match"));
    QVERIFY(m_server.requests().isEmpty());
    QVERIFY(!screen.loading());
}

void TestAuthNotifier::loginOutcomes_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("banner");
    QTest::newRow("success") << true << 200 << kSignedIn << true << "";
    QTest::newRow("refused with message") << true << 401 << QByteArray(R"({"message":"Wrong password"})") << false
                                          << "Wrong password";
    // Without a message in the body, the banner falls back to a fixed text with the status, here
    // 401.
    QTest::newRow("refused without body") << true << 401 << QByteArray() << false << "Login failed (401)";
    QTest::newRow("throttled") << true << 429
                               << QByteArray(R"({"message":"Too many failed sign-in attempts. Try again in 4 seconds."})")
                               << false << "Too many failed sign-in attempts. Try again in 4 seconds.";
    QTest::newRow("success without displayName") << true << 200 << QByteArray(R"({"token":"t"})") << false
                                                 << "Invalid auth response: missing displayName";
    // The status and body are placeholders: the request goes to a closed port, so the queued reply
    // is not used.
    QTest::newRow("no answer") << false << 0 << QByteArray() << false
                               << "Login failed. Check your connection and try again.";
}

void TestAuthNotifier::loginOutcomes()
{
    QFETCH(bool, reachable);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(QString, banner);
    m_server.clear();
    m_server.reply(CannedReply{status, body});
    Harness h(reachable ? m_server.baseUrl() : closedPortUrl());
    AuthNotifier notifier(h.service);
    AuthScreenState screen(notifier);
    screen.setMode("login");
    // The outer blanks show the different handling: the email is trimmed in the request, the
    // password is sent exactly as typed.
    screen.setEmail("  ann@example.com ");
    screen.setPassword(" pass word ");
    LogCapture log;
    // Starts the login without waiting, unlike the blockingWait() calls elsewhere, so loading can
    // be seen as true before the event loop delivers an answer.
    screen.login();
    QVERIFY(screen.loading());
    waitIdle(screen);
    QCOMPARE(notifier.signedIn(), signedIn);
    QCOMPARE(screen.errorMessage(), banner);
    QCOMPARE(screen.email(), QStringLiteral("  ann@example.com ")); // fields keep their text
    if (reachable) {
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(jsonOf(m_server.requests().first().body),
                 jsonOf(R"({"email":"ann@example.com","password":" pass word "})"));
    }
    // A refusal from the server is an ordinary result and only fills the banner; the warning is
    // logged when no answer came at all.
    QCOMPARE(log.messages(LogLevel::Warning, "AuthScreen").contains("Password login failed"), !reachable);
}

void TestAuthNotifier::registrationSendsTrimmedTexts()
{
    m_server.clear();
    // Registration has to accept 201 as success, where the login rows use 200.
    m_server.reply(CannedReply{201, kSignedIn});
    Harness h(m_server.baseUrl());
    AuthNotifier notifier(h.service);
    AuthScreenState screen(notifier);
    screen.setMode("register");
    screen.setDisplayName("  Ann Angler ");
    screen.setEmail(" ann@example.com");
    // The trailing blank belongs to the password: nine characters are typed and nine must arrive,
    // while name and email lose their outer blanks.
    screen.setPassword("12345678 ");
    screen.setConfirmPassword("12345678 ");
    blockingWait(screen.submitRegistration());
    QVERIFY(notifier.signedIn());
    QCOMPARE(m_server.requests().size(), 1);
    const RecordedRequest &r = m_server.requests().first();
    QCOMPARE(r.path, QStringLiteral("/api/auth/register"));
    QCOMPARE(jsonOf(r.body), jsonOf(R"({"email":"ann@example.com","password":"12345678 ","displayName":"Ann Angler"})"));
}

void TestAuthNotifier::resetPanel()
{
    m_server.clear();
    m_server.reply(CannedReply{200, "{}"});
    Harness h(m_server.baseUrl());
    AuthNotifier notifier(h.service);
    AuthScreenState screen(notifier);
    screen.setMode("login");
    screen.setEmail("ann@example.com");
    screen.forgotPassword();
    QCOMPARE(screen.mode(), QStringLiteral("forgotPassword"));
    QCOMPARE(screen.email(), QString()); // emptied before the panel shows
    blockingWait(screen.submitReset());
    QCOMPARE(screen.emailError(), QStringLiteral("Required"));
    // The emptied email stopped the first submit, so the request read below with first() comes
    // from the second one.
    QVERIFY(m_server.requests().isEmpty());

    screen.setEmail(" ann@example.com ");
    blockingWait(screen.submitReset());
    QCOMPARE(screen.resetConfirmation(), QStringLiteral("If that email is registered, a reset link has been sent."));
    QCOMPARE(jsonOf(m_server.requests().first().body), jsonOf(R"({"email":"ann@example.com"})"));

    screen.setMode("login"); // switching clears the confirmation and the banner
    QCOMPARE(screen.resetConfirmation(), QString());
    // Changing the mode directly keeps the email, unlike forgotPassword(), which empties it. The
    // last submit needs it to pass validation and reach the server.
    screen.setMode("forgotPassword");
    QCOMPARE(screen.resetConfirmation(), QString());

    m_server.reply(CannedReply{500, R"({"message":"ignored"})"});
    blockingWait(screen.submitReset());
    // The server's own message is not shown for a failed reset, whereas a refused login does show
    // it.
    QCOMPARE(screen.errorMessage(), QStringLiteral("Request failed (500)"));
    QVERIFY(!screen.loading());
}

void TestAuthNotifier::googleOutcomes_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("exchangeStatus");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("banner");
    using O = ScriptedGoogle::Outcome;
    // Rows that should stop before the exchange still queue a successful reply, so an exchange
    // made by mistake would sign in and fail the row.
    QTest::newRow("cancelled") << int(O::Cancel) << 200 << false << "";
    QTest::newRow("no id token") << int(O::NoIdToken) << 200 << false
                                 << "Google did not return an ID token. Check that clientId and clientSecret are correctly set in config";
    QTest::newRow("exchanged") << int(O::IdToken) << 200 << true << "";
    // The banner joins status and raw body, here 403 and "nope".
    QTest::newRow("exchange refused") << int(O::IdToken) << 403 << false << "Token exchange failed: 403 nope";
    QTest::newRow("component failure") << int(O::Failure) << 200 << false
                                       << "Sign-in failed. Check your connection and try again.";
}

void TestAuthNotifier::googleOutcomes()
{
    QFETCH(int, outcome);
    QFETCH(int, exchangeStatus);
    QFETCH(bool, signedIn);
    QFETCH(QString, banner);
    m_server.clear();
    m_server.reply(CannedReply{exchangeStatus, exchangeStatus == 200 ? kSignedIn : QByteArray("nope"), "text/plain"});
    Harness h(m_server.baseUrl());
    // Takes effect although the service already exists, because the component reads the value
    // through its pointer when signIn() runs.
    h.googleOutcome = ScriptedGoogle::Outcome(outcome);
    AuthNotifier notifier(h.service);
    AuthScreenState screen(notifier);
    LogCapture log;
    blockingWait(screen.signInWithGoogle());
    // Loading must end on every path, including the one where the component throws.
    QVERIFY(!screen.loading());
    QCOMPARE(notifier.signedIn(), signedIn);
    QCOMPARE(screen.errorMessage(), banner);
    // A failure other than the account's own writes the warning and then the "stack" line.
    const QStringList expected = outcome == int(ScriptedGoogle::Outcome::Failure)
                                     ? QStringList({"Google sign-in failed", "stack"})
                                     : QStringList();
    // Compares the whole list, so order counts and an extra warning fails the row. A refused
    // exchange or a missing ID token must log none.
    QCOMPARE(log.messages(LogLevel::Warning, "AuthScreen"), expected);
}

// Runs the tests under a QCoreApplication, so no display is needed while networking still has an
// event loop.
QTEST_GUILESS_MAIN(TestAuthNotifier)
#include "test_auth_screen.moc"
