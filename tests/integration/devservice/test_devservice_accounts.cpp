// Accounts of the stand-in service: registration, log-in, password reset requests, deletion,
// and the body rules shared by every JSON endpoint.

#include "devservice_fixture.h"
#include "crypto.h"
#include "login_throttle.h"

#include <QtTest>
#include <QUrlQuery>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace devtest;

// Tests that speak HTTP start their own Service, usually on a fresh folder, so accounts, tokens
// and failure counts do not leak from one test to the next. Several also open devservice.db beside
// the running service to see what it stored or to fetch a reset link that no reply contains.
class TestDevServiceAccounts : public QObject {
    Q_OBJECT

private:
    // The defaults matter to the callers: later log-ins use "correct horse", and a log-in is
    // expected to return "Ann Angler".
    static Json registration(const std::string &email, const std::string &password = "correct horse",
                             const std::string &name = "Ann Angler")
    {
        return Json{{"email", email}, {"password", password}, {"displayName", name}};
    }

    // Reads the claims from the middle of a token's three dot-separated parts without checking the
    // signature. A wrong number of parts gives nullopt; a middle part that is not JSON gives a
    // discarded value, which is why the caller also asks is_object().
    static std::optional<Json> tokenPayload(const std::string &token)
    {
        const QList<QByteArray> parts = QByteArray::fromStdString(token).split('.');
        if (parts.size() != 3)
            return std::nullopt;
        const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
        return Json::parse(payload.constBegin(), payload.constEnd(), nullptr, false);
    }

private slots:
    void registerGivesSignInResponse()
    {
        Service service;
        QVERIFY(service.port() != 0);
        // The address is sent with capitals and looked up below in lower case, so the query finds
        // its row only if the service stored it lowered.
        const Answer answer = service.postJson("/api/auth/register", registration("Ann@Example.org"));
        QCOMPARE(answer.status, 201);
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        const Json body = answer.json();
        QVERIFY(body["token"].is_string());
        QCOMPARE(body["displayName"], "Ann Angler");
        QVERIFY(body["refreshToken"].is_string());
        QVERIFY(body["refreshToken"] != body["token"]);
        const auto claims = tokenPayload(body["token"].get<std::string>());
        QVERIFY(claims && claims->is_object());
        QCOMPARE((*claims)["sub"], body["userId"]);
        // Token times are in seconds, not milliseconds.
        QVERIFY((*claims)["exp"].get<qint64>() > QDateTime::currentSecsSinceEpoch());

        // The password is kept only as an argon2id hash.
        SQLite::Database db((service.dataDir() + "/devservice.db").toStdString());
        SQLite::Statement row(db, "SELECT password_hash FROM users WHERE email = 'ann@example.org'");
        QVERIFY(row.executeStep());
        const std::string hash = row.getColumn(0).getString();
        QVERIFY(hash.starts_with("$argon2id$"));
        QVERIFY(hash.find("correct horse") == std::string::npos);
    }

    void registerRejectsTakenEmailIgnoringCase()
    {
        Service service;
        QCOMPARE(service.postJson("/api/auth/register", registration("ann@example.org")).status, 201);
        // The password differs too, so the conflict comes from the address alone.
        const Answer again = service.postJson("/api/auth/register", registration("ANN@example.org", "another pass"));
        QCOMPARE(again.status, 409);
        QVERIFY(again.json()["message"].is_string());
    }

    void badBodies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Apart from the array and malformed rows, each registration row spoils one field and
        // keeps the others acceptable, so the 400 can only come from that field. The passwords
        // have 8 characters except in the row that tests 7.
        QTest::newRow("register: missing email") << "/api/auth/register"
                                                 << QByteArray(R"({"password":"12345678","displayName":"A"})") << 400;
        QTest::newRow("register: email without at sign") << "/api/auth/register"
            << QByteArray(R"({"email":"ann.example.org","password":"12345678","displayName":"A"})") << 400;
        QTest::newRow("register: 7-character password") << "/api/auth/register"
            << QByteArray(R"({"email":"a@b.org","password":"1234567","displayName":"A"})") << 400;
        QTest::newRow("register: blank display name") << "/api/auth/register"
            << QByteArray(R"({"email":"a@b.org","password":"12345678","displayName":"  "})") << 400;
        QTest::newRow("register: number as email") << "/api/auth/register"
            << QByteArray(R"({"email":5,"password":"12345678","displayName":"A"})") << 400;
        // This is valid JSON, but not an object.
        QTest::newRow("register: array body") << "/api/auth/register" << QByteArray("[]") << 400;
        QTest::newRow("register: malformed JSON") << "/api/auth/register" << QByteArray(R"({"email": )") << 400;
        QTest::newRow("login: missing password") << "/api/auth/login" << QByteArray(R"({"email":"a@b.org"})") << 400;
        QTest::newRow("login: malformed JSON") << "/api/auth/login" << QByteArray("not json") << 400;
        QTest::newRow("forgot: missing email") << "/api/auth/forgot-password" << QByteArray("{}") << 400;
        QTest::newRow("google: missing idToken") << "/api/auth/google" << QByteArray("{}") << 400;
        QTest::newRow("check-updates: malformed JSON") << "/api/venues/check-updates" << QByteArray("[{") << 400;
    }

    void badBodies()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // A new service for each row keeps the log-in and registration limits out of the result.
        Service service;
        const Answer answer = service.postJson(path, body);
        QCOMPARE(answer.status, status);
        // The error reply must itself be JSON with a text message, even when the request was not
        // JSON.
        QVERIFY2(answer.json()["message"].is_string(), answer.body.constData());
    }

    void oversizedBodyIs413()
    {
        Service service;
        // The text around the value adds 12 bytes, so the body has 1,048,576 + 10 + 12 = 1,048,598
        // bytes, 22 more than 1 MiB.
        const QByteArray big = "{\"email\":\"" + QByteArray(1024 * 1024 + 10, 'a') + "\"}";
        const Answer answer = service.postJson("/api/auth/login", big);
        QCOMPARE(answer.status, 413);
        QVERIFY(answer.json()["message"].is_string());
        // Just under the limit is read normally (and fails as a log-in).
        const QByteArray fits = "{\"email\":\"a@b\",\"password\":\"" + QByteArray(1000 * 1000, 'p') + "\"}";
        QCOMPARE(service.postJson("/api/auth/login", fits).status, 401);
    }

    void loginChecksThePassword()
    {
        Service service;
        QCOMPARE(service.postJson("/api/auth/register", registration("bob@example.org")).status, 201);

        // Capitals in the address do not matter at log-in. Capitals in the password do, as the
        // next attempt shows by changing only its first letter.
        const Answer ok = service.postJson("/api/auth/login",
                                           Json{{"email", "Bob@Example.org"}, {"password", "correct horse"}});
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.json()["displayName"], "Ann Angler");
        QVERIFY(ok.json()["token"].is_string());

        const Answer wrong = service.postJson("/api/auth/login",
                                              Json{{"email", "bob@example.org"}, {"password", "Correct horse"}});
        QCOMPARE(wrong.status, 401);
        const Answer unknown = service.postJson("/api/auth/login",
                                                Json{{"email", "nobody@example.org"}, {"password", "correct horse"}});
        QCOMPARE(unknown.status, 401);
        // Both failures read the same, so they do not tell which addresses have accounts.
        QCOMPARE(wrong.json()["message"], unknown.json()["message"]);
    }

    void throttleDelaysDoubleUpToTheCeiling()
    {
        // The throttle reads its time through the lambda, which returns this variable, so the test
        // moves the clock by adding to it and never has to wait.
        qint64 now = 0;
        devservice::LoginThrottle throttle(
            {.freeFailures = 3, .firstDelayMs = 1000, .maxDelayMs = 5000, .forgetAfterMs = 60000}, [&] { return now; });
        throttle.recordFailure("a");
        throttle.recordFailure("a");
        // Two failures are still below freeFailures = 3, so there is no lock yet.
        QCOMPARE(throttle.retryAfterMs("a"), 0);
        QList<qint64> locks;
        // The third failure locks for 1000 ms and each later one for twice as long: 1000, 2000,
        // 4000, then 8000 cut to maxDelayMs = 5000. Moving the clock by exactly the lock shows
        // that a lock has ended once its time is up, at 1000, 3000, 7000 and 12000 ms.
        for (int i = 0; i < 4; ++i) { // failures 3 to 6, each made once the last lock ran out
            throttle.recordFailure("a");
            locks << throttle.retryAfterMs("a");
            now += locks.last();
        }
        QCOMPARE(locks, (QList<qint64>{1000, 2000, 4000, 5000}));
        QCOMPARE(throttle.retryAfterMs("b"), 0); // keys are separate

        // The seventh failure locks for 5000 ms again. After 400 ms the answer is 4600:
        // retryAfterMs gives the time left, not the length of the lock.
        throttle.recordFailure("a");
        now += 400;
        QCOMPARE(throttle.retryAfterMs("a"), 4600);
        throttle.recordSuccess("a"); // a success starts afresh
        // Without the success this would be the eighth failure in a row and would lock at once;
        // now it is the first of a new streak.
        throttle.recordFailure("a");
        QCOMPARE(throttle.retryAfterMs("a"), 0);

        // Three failures bring "c" to its first lock. 61000 ms is past forgetAfterMs = 60000, so
        // the next failure counts as the first and locks nothing; as a fourth it would lock for
        // 2000 ms.
        for (int i = 0; i < 3; ++i)
            throttle.recordFailure("c");
        now += 61000; // a quiet day (here a minute) forgets the streak
        throttle.recordFailure("c");
        QCOMPARE(throttle.retryAfterMs("c"), 0);
    }

    void wrongPasswordsAreThrottledPerEmail()
    {
        Service service;
        QCOMPARE(service.postJson("/api/auth/register", registration("dan@example.org")).status, 201);
        QCOMPARE(service.postJson("/api/auth/register", registration("eve@example.org")).status, 201);
        // The guesses use "dan" and the correct log-in uses "DAN", so the lock has to be kept for
        // the address without regard to case; otherwise a change of capitals would get round it.
        const Json wrong{{"email", "dan@example.org"}, {"password", "wrong guess"}};
        const Json right{{"email", "DAN@example.org"}, {"password", "correct horse"}};
        // The fifth failure is still answered 401 but starts the lock, so the sixth attempt is the
        // first to get 429.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(service.postJson("/api/auth/login", wrong).status, 401);

        // Locked: even the right password is answered 429 with the time to wait.
        const Answer locked = service.postJson("/api/auth/login", right);
        QCOMPARE(locked.status, 429);
        // The header counts in whole seconds, and the message must name the same time.
        QCOMPARE(locked.header("Retry-After"), QByteArray("1"));
        QCOMPARE(locked.json()["message"], "Too many failed sign-in attempts. Try again in 1 second.");
        // Another account from the same address is not locked by these five.
        QCOMPARE(service.postJson("/api/auth/login", Json{{"email", "eve@example.org"}, {"password", "correct horse"}})
                     .status,
                 200);

        // Slightly longer than the first lock of one second. The attempt refused with 429 must not
        // have lengthened it.
        QTest::qWait(1100);
        QCOMPARE(service.postJson("/api/auth/login", right).status, 200);
    }

    void wrongPasswordsAreThrottledPerClientAddress()
    {
        DevServiceConfig config;
        // Set low so that three failures from this one client are enough.
        config.loginFailuresPerAddress = 3;
        Service service(config);
        QCOMPARE(service.postJson("/api/auth/register", registration("fay@example.org")).status, 201);
        // One guess at each of three addresses: no address reaches its own limit.
        for (const char *email : {"a@example.org", "b@example.org", "c@example.org"})
            QCOMPARE(service.postJson("/api/auth/login", Json{{"email", email}, {"password", "guess 1234"}}).status, 401);
        const Answer locked =
            service.postJson("/api/auth/login", Json{{"email", "fay@example.org"}, {"password", "correct horse"}});
        QCOMPARE(locked.status, 429);
        QVERIFY(!locked.header("Retry-After").isEmpty());
    }

    void forgotPasswordRecordsALinkOnlyForAccounts()
    {
        Service service;
        QCOMPARE(service.postJson("/api/auth/register", registration("cat@example.org")).status, 201);

        // An unknown address also gets 200, so the reply does not reveal whether an account
        // exists; only the outbox differs.
        QCOMPARE(service.postJson("/api/auth/forgot-password", Json{{"email", "nobody@example.org"}}).status, 200);
        // The spaces and capitals must be removed before the account is looked up, and the outbox
        // then holds the plain address.
        QCOMPARE(service.postJson("/api/auth/forgot-password", Json{{"email", " CAT@example.org "}}).status, 200);

        SQLite::Database db((service.dataDir() + "/devservice.db").toStdString());
        SQLite::Statement rows(db, "SELECT recipient, link FROM outbox ORDER BY id");
        QVERIFY(rows.executeStep());
        QCOMPARE(QString::fromStdString(rows.getColumn(0).getString()), QStringLiteral("cat@example.org"));
        const QString link = QString::fromStdString(rows.getColumn(1).getString());
        QVERIFY2(link.startsWith(service.base() + "/reset-password?token="), qPrintable(link));
        // There is exactly one row, so the request for the unknown address left nothing behind.
        QVERIFY(!rows.executeStep());

        // The link opens a page, and its token changes the password once.
        const Answer page = service.get(QUrl(link).path() + "?" + QUrl(link).query());
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        const std::string token = QUrlQuery(QUrl(link)).queryItemValue("token").toStdString();
        // The order matters. A password that is too short is refused without using up the token,
        // because the same token still works two requests later; after that success it is spent,
        // and a further try gives 400.
        QCOMPARE(service.postJson("/api/auth/reset-password", Json{{"token", token}, {"password", "short"}}).status, 400);
        QCOMPARE(service.postJson("/api/auth/reset-password", Json{{"token", "forged"}, {"password", "new password"}}).status, 400);
        QCOMPARE(service.postJson("/api/auth/reset-password", Json{{"token", token}, {"password", "new password"}}).status, 200);
        QCOMPARE(service.postJson("/api/auth/reset-password", Json{{"token", token}, {"password", "third password"}}).status, 400);
        // The old password must stop working as well as the new one starting to.
        QCOMPARE(service.postJson("/api/auth/login", Json{{"email", "cat@example.org"}, {"password", "correct horse"}}).status, 401);
        QCOMPARE(service.postJson("/api/auth/login", Json{{"email", "cat@example.org"}, {"password", "new password"}}).status, 200);
    }

    void deleteNeedsAValidToken()
    {
        Service service;
        const Json signIn = service.postJson("/api/auth/register", registration("dan@example.org")).json();
        const std::string token = signIn["token"].get<std::string>();

        QCOMPARE(service.del("/api/users/me").status, 401);
        QCOMPARE(service.del("/api/users/me", bearer("not.a.token")).status, 401);
        std::string forged = token;
        // The last character is left alone on purpose. An HS256 signature has 32 bytes, or 43
        // base64url characters, and the last of these carries only 4 useful bits, so changing it
        // might decode to the same bytes. In the second to last all 6 bits count, and choosing
        // between A and B makes sure that it really changes.
        forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
        QCOMPARE(service.del("/api/users/me", bearer(forged)).status, 401);

        // The refused requests above must not have deleted anything, or this valid token would no
        // longer give 204.
        const Answer deleted = service.del("/api/users/me", bearer(token));
        QCOMPARE(deleted.status, 204);
        QVERIFY(deleted.body.isEmpty());
        // The account is gone: its token no longer works and its password no longer signs in.
        QCOMPARE(service.del("/api/users/me", bearer(token)).status, 401);
        QCOMPARE(service.postJson("/api/auth/login",
                                  Json{{"email", "dan@example.org"}, {"password", "correct horse"}}).status, 401);
        // The address can be registered again.
        QCOMPARE(service.postJson("/api/auth/register", registration("dan@example.org")).status, 201);
    }

    void malformedTokensAre401_data()
    {
        // Tokens signed with the service's own secret (or not signed at all) whose fields have the
        // wrong JSON types: every one is refused as not signed in, none is an internal error.
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("signedBySecret");
        // The header column is used only in rows that are not signed with the secret. Signed rows
        // leave it empty because signJwtHs256 is given just the claims and the secret.
        QTest::newRow("alg a number") << QByteArray(R"({"alg":5})") << QByteArray(R"({"sub":"x"})") << false;
        QTest::newRow("alg null") << QByteArray(R"({"alg":null})") << QByteArray(R"({"sub":"x"})") << false;
        QTest::newRow("alg an object") << QByteArray(R"({"alg":{"a":1}})") << QByteArray(R"({"sub":"x"})") << false;
        QTest::newRow("sub a number") << QByteArray() << QByteArray(R"({"sub":5,"iat":1})") << true;
        QTest::newRow("sub an array") << QByteArray() << QByteArray(R"({"sub":["x"],"iat":1})") << true;
        QTest::newRow("exp a text") << QByteArray() << QByteArray(R"({"sub":"x","exp":"never"})") << true;
        QTest::newRow("iat a text") << QByteArray() << QByteArray(R"({"sub":"x","iat":"now"})") << true;
        // A valid JSON number, but far beyond what a 64-bit integer can hold (about 9.2e18), so it
        // cannot simply be converted to a time.
        QTest::newRow("iat huge") << QByteArray() << QByteArray(R"({"sub":"x","iat":1e300})") << true;
    }

    void malformedTokensAre401()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, payload);
        QFETCH(bool, signedBySecret);
        Service service;
        const Json signIn = service.postJson("/api/auth/register", registration("tim@example.org")).json();
        Json claims = Json::parse(payload.constBegin(), payload.constEnd());
        // "x" stands for the id of the account just registered. With a real id in place, a signed
        // row fails because of its faulty time field and not because the user is unknown.
        if (claims["sub"] == "x")
            claims["sub"] = signIn["userId"];
        QByteArray token;
        if (signedBySecret) {
            // The secret comes from the service's own data folder, so the signature is right and
            // only the claims can cause the refusal.
            QFile secret(service.dataDir() + "/token_secret.bin");
            QVERIFY(secret.open(QIODevice::ReadOnly));
            token = devservice::signJwtHs256(claims, secret.readAll());
        } else {
            // The third part is a fixed text, not a signature, and is there so that the token has
            // the usual three parts.
            token = devservice::base64UrlEncode(header) + '.' +
                    devservice::base64UrlEncode(QByteArray::fromStdString(claims.dump())) + ".c2ln";
        }
        // Both endpoints need a signed-in user but take different verbs, so the path decides
        // between DELETE and a POST without a body.
        for (const char *path : {"/api/users/me", "/api/auth/sign-out-everywhere"}) {
            const Answer answer = QByteArray(path) == "/api/users/me"
                ? service.del(path, bearer(token.toStdString()))
                : service.postJson(path, QByteArray(), bearer(token.toStdString()));
            QCOMPARE(answer.status, 401);
        }
        // The account's own token still works.
        QCOMPARE(service.del("/api/users/me", bearer(signIn["token"].get<std::string>())).status, 204);
    }

    void resetAndSignOutEverywhereEndEarlierTokens()
    {
        Service service;
        const std::string before = service.postJson("/api/auth/register", registration("ivy@example.org")).json()["token"];
        QCOMPARE(service.postJson("/api/auth/forgot-password", Json{{"email", "ivy@example.org"}}).status, 200);
        SQLite::Database db((service.dataDir() + "/devservice.db").toStdString());
        // The link is read straight from the outbox, where this test's single request left the
        // only row.
        const QUrl link(QString::fromStdString(db.execAndGet("SELECT link FROM outbox").getString()));
        const std::string resetToken = QUrlQuery(link).queryItemValue("token").toStdString();
        QCOMPARE(service.postJson("/api/auth/reset-password", Json{{"token", resetToken}, {"password", "new password"}}).status, 200);
        // The token from before the reset no longer signs anything; one from after does.
        QCOMPARE(service.postJson("/api/auth/sign-out-everywhere", QByteArray(), bearer(before)).status, 401);
        // Two separate log-ins give two sessions, so that one can ask for the sign-out and the
        // other can show that it was ended too.
        const std::string after = service.postJson("/api/auth/login",
            Json{{"email", "ivy@example.org"}, {"password", "new password"}}).json()["token"];
        const std::string second = service.postJson("/api/auth/login",
            Json{{"email", "ivy@example.org"}, {"password", "new password"}}).json()["token"];

        // Signing out everywhere ends every session so far, the one that asked included.
        QCOMPARE(service.postJson("/api/auth/sign-out-everywhere", QByteArray(), bearer(after)).status, 204);
        QCOMPARE(service.del("/api/users/me", bearer(after)).status, 401);
        QCOMPARE(service.del("/api/users/me", bearer(second)).status, 401);
        // This is the only account in the database, so the whole table must be empty.
        QCOMPARE(db.execAndGet("SELECT count(*) FROM refresh_tokens").getInt(), 0);
        // This log-in comes straight after the sign-out, possibly within the same second, and its
        // token must still work: ending earlier tokens must not catch new ones.
        const std::string fresh = service.postJson("/api/auth/login",
            Json{{"email", "ivy@example.org"}, {"password", "new password"}}).json()["token"];
        QCOMPARE(service.del("/api/users/me", bearer(fresh)).status, 204);
    }

    void registrationIsThrottledPerAddress()
    {
        DevServiceConfig config;
        // With a limit of 2, the second registration still succeeds and the third is refused. Its
        // body is as good as the others, so only the count can be the cause.
        config.registrationsPerAddress = 2;
        Service service(config);
        QCOMPARE(service.postJson("/api/auth/register", registration("a1@example.org")).status, 201);
        QCOMPARE(service.postJson("/api/auth/register", registration("a2@example.org")).status, 201);
        const Answer locked = service.postJson("/api/auth/register", registration("a3@example.org"));
        QCOMPARE(locked.status, 429);
        QCOMPARE(locked.header("Retry-After"), QByteArray("1"));
        QCOMPARE(locked.json()["message"], "Too many registrations from this address. Try again in 1 second.");
        SQLite::Database db((service.dataDir() + "/devservice.db").toStdString());
        // The refused registration stored no user.
        QCOMPARE(db.execAndGet("SELECT count(*) FROM users").getInt(), 2);
        // Bad requests cost no hash and are not counted; the lock runs out.
        QTest::qWait(1100);
        QCOMPARE(service.postJson("/api/auth/register", registration("a3@example.org")).status, 201);
    }

    void otherRequestsAreServedWhileAPasswordIsHashed()
    {
        // The service has one thread for its requests: argon2 runs beside it. A request sent
        // once the registration is on its way is answered before the registration is.
        Service service;
        // Built by hand because send() waits for each reply, and here the second request has to
        // start while the first is still open.
        QNetworkRequest request(service.url("/api/auth/register"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QStringList finished;
        QNetworkReply *registering =
            service.network().post(request, QByteArray::fromStdString(registration("jo@example.org").dump()));
        QNetworkReply *page = nullptr;
        connect(registering, &QNetworkReply::uploadProgress, this, [&](qint64 sent, qint64 total) {
            // uploadProgress can fire several times, and with a total that is zero or unknown
            // (-1). The page is requested once only, when the whole registration body has been
            // sent.
            if (page || total <= 0 || sent < total)
                return;
            page = service.network().get(QNetworkRequest(service.url("/privacy")));
            connect(page, &QNetworkReply::finished, this, [&] { finished << "page"; });
        });
        connect(registering, &QNetworkReply::finished, this, [&] { finished << "registration"; });
        // Keeps the event loop running until both replies are in, for at most 20 seconds. The
        // lambdas hold page and finished by reference, so the test must not leave earlier on the
        // normal path.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        // Names are added as replies finish, so this compares the order and not just the contents.
        QCOMPARE(finished, (QStringList{"page", "registration"}));
        QCOMPARE(registering->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        registering->deleteLater();
        // page cannot be null here: the list reaches two entries only if the page request was made
        // and finished.
        page->deleteLater();
    }

    void signingSecretIsMadeOnceAndKept()
    {
        QTemporaryDir dir;
        std::string token;
        {
            // The block ends the first service before another one opens the same folder; the token
            // is declared outside so that it survives.
            Service first({}, dir.path());
            token = first.postJson("/api/auth/register", registration("eve@example.org")).json()["token"];
        }
        QFile secret(dir.path() + "/token_secret.bin");
        QVERIFY(secret.exists());
        // The mask keeps just the read rights of group and others, and neither may be set.
        QCOMPARE(secret.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        Service second({}, dir.path());
        // The 204 needs two things to have survived the restart: the secret that signed the token
        // and the account it names.
        QCOMPARE(second.del("/api/users/me", bearer(token)).status, 204);

        // Another data folder has another secret, so the token means nothing there.
        Service other;
        // The same address is registered here as well, and the token from the first folder is
        // still refused.
        QCOMPARE(other.postJson("/api/auth/register", registration("eve@example.org")).status, 201);
        QCOMPARE(other.del("/api/users/me", bearer(token)).status, 401);
    }
};

QTEST_MAIN(TestDevServiceAccounts)
#include "test_devservice_accounts.moc"
