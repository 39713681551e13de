// The message and question channel: questions wait their turn, only offered actions count, and
// nothing waits forever when the host or the channel goes away.
#include <QtTest>

#include <memory>

#include "app/prompts.h"
#include "utils/coro.h"

namespace {
// Starts asking at once and records the answer when it comes.
struct PendingAnswer {
    // Unset while the question is open. A set but empty string means that it ended without a
    // choice, so the two cases can be told apart.
    std::optional<QString> value;
};

// The record is shared because the coroutine may still hold it when the test function returns.
void askInto(Prompts &prompts, const QString &title, QStringList actions, std::shared_ptr<PendingAnswer> into)
{
    // Everything is passed as a parameter and nothing captured: parameters are copied into the
    // coroutine's frame, while captures would vanish with the lambda object.
    auto run = [](Prompts *p, QString t, QStringList a, std::shared_ptr<PendingAnswer> out) -> QCoro::Task<void> {
        QCoro::Task<QString> asking = p->ask(t, QStringLiteral("text"), a);
        out->value = co_await asking;
    };
    // A QCoro task runs at once up to its first suspension, so the question has been asked when
    // this returns.
    QCoro::connect(run(&prompts, title, std::move(actions), std::move(into)), &prompts, [] {});
}
} // namespace

class TestPrompts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questionsTakeTurns();
    void onlyOfferedActionsCount();
    void nothingWaitsForAHostThatIsGone_data();
    void nothingWaitsForAHostThatIsGone();
    void messagesCarryTheirAction();
};

void TestPrompts::questionsTakeTurns()
{
    Prompts prompts;
    prompts.attachHost();
    auto first = std::make_shared<PendingAnswer>();
    auto second = std::make_shared<PendingAnswer>();
    askInto(prompts, "First", {"No", "Yes"}, first);
    askInto(prompts, "Second", {"Skip", "Import"}, second);
    QCOMPARE(prompts.questionTitle(), QStringLiteral("First"));
    QCOMPARE(prompts.questionActions(), QStringList({"No", "Yes"}));

    prompts.answer("Yes");
    // The next question comes up within answer() itself, whereas the first asker may resume later,
    // hence the polling below.
    QCOMPARE(prompts.questionTitle(), QStringLiteral("Second"));
    QTRY_COMPARE(first->value, std::optional<QString>("Yes"));
    QVERIFY(!second->value);
    prompts.answer("Import");
    QVERIFY(!prompts.asking());
    QTRY_COMPARE(second->value, std::optional<QString>("Import"));
}

void TestPrompts::onlyOfferedActionsCount()
{
    Prompts prompts;
    prompts.attachHost();
    auto answer = std::make_shared<PendingAnswer>();
    askInto(prompts, "Q", {"Save as Pending", "Pick Location"}, answer);
    // A label that was not offered ends the question with an empty string; it is not passed on to
    // the asker.
    prompts.answer("Delete everything");
    QTRY_COMPARE(answer->value, std::optional<QString>(QString()));
}

void TestPrompts::nothingWaitsForAHostThatIsGone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("host detached") << "detach";
    QTest::newRow("channel destroyed") << "destroy";
    QTest::newRow("never attached") << "none";
}

void TestPrompts::nothingWaitsForAHostThatIsGone()
{
    QFETCH(QString, how);
    auto prompts = std::make_unique<Prompts>();
    // Without a host no one could answer, so ask() must finish by itself.
    if (how != "none")
        prompts->attachHost();
    auto answer = std::make_shared<PendingAnswer>();
    auto run = [](Prompts *p, std::shared_ptr<PendingAnswer> out) -> QCoro::Task<void> {
        QCoro::Task<QString> asking = p->ask(QStringLiteral("Q"), QStringLiteral("text"), QStringList{"OK"});
        out->value = co_await asking;
    };
    // The context must outlive the channel, which one row destroys, so askInto() with its prompts
    // context does not fit here.
    QObject owner;
    QCoro::connect(run(prompts.get(), answer), &owner, [] {});
    if (how == "detach")
        prompts->detachHost();
    else if (how == "destroy")
        prompts.reset();
    QTRY_COMPARE(answer->value, std::optional<QString>(QString()));
    // Null in the row that destroyed the channel.
    if (prompts)
        QVERIFY(!prompts->asking());
}

void TestPrompts::messagesCarryTheirAction()
{
    Prompts prompts;
    QSignalSpy posted(&prompts, &Prompts::messagePosted);
    int undone = 0;
    prompts.message("Catch deleted", "Undo", [&undone] { ++undone; });
    prompts.message("Plain");
    QCOMPARE(posted.count(), 2);
    // The signal carries the id, the text, the action label and the duration, in that order.
    QCOMPARE(posted.at(0).at(1).toString(), QStringLiteral("Catch deleted"));
    QCOMPARE(posted.at(0).at(2).toString(), QStringLiteral("Undo"));
    QCOMPARE(posted.at(1).at(3).toInt(), -1); // the host's default duration
    prompts.triggerMessageAction(posted.at(1).at(0).toInt()); // no action: nothing happens
    prompts.triggerMessageAction(posted.at(0).at(0).toInt());
    prompts.triggerMessageAction(posted.at(0).at(0).toInt()); // once only
    QCOMPARE(undone, 1);
}

// No GUI is needed, but the QTRY macros need an application object to process events.
QTEST_GUILESS_MAIN(TestPrompts)
#include "test_prompts.moc"
