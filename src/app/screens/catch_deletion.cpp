/*
 * Deletes a catch after asking, and lets the user take it back. The catch is removed by id, but
 * the Undo handler keeps a full copy, which putBack adds again. The screen, prompts and catch
 * holder are guarded pointers, checked again after waits because each may vanish meanwhile.
 */
#include "catch_deletion.h"

#include "app/prompts.h"
#include "providers/catch_notifier.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {

QCoro::Task<void> putBack(QPointer<CatchNotifier> catches, Catch copy, QString tag)
{
    if (!catches)
        co_return;
    QCoro::Task<std::optional<Catch>> adding = catches->addCatch(copy);
    co_await adding;
    Log::info(tag, QStringLiteral("Undid catch deletion ") + copy.id);
}

} // namespace

QCoro::Task<void> confirmAndDeleteCatch(QPointer<QObject> screen, QPointer<Prompts> prompts,
                                        QPointer<CatchNotifier> catches, Catch doomed, QString tag)
{
    if (!prompts || !catches)
        co_return;
    const QString text = QStringLiteral("Delete \"") + doomed.title + QStringLiteral("\"? This cannot be undone.");
    QCoro::Task<QString> asking =
        prompts->ask(QStringLiteral("Delete catch?"), text,
                     QList<Prompts::Action>{{QStringLiteral("Cancel"), QStringLiteral("delete_catch_cancel")},
                                            {QStringLiteral("Delete"), QStringLiteral("delete_catch_confirm")}},
                     QStringLiteral("delete_catch_dialog"));
    const QString answer = co_await asking;
    // The answer is compared with the button's label, so the two texts must change together.
    // Anything else leaves the catch alone.
    if (answer != QLatin1String("Delete") || !screen || !catches)
        co_return;
    QCoro::Task<void> removing = catches->removeCatch(doomed.id);
    co_await removing;
    Log::info(tag, QStringLiteral("Deleted catch ") + doomed.id);
    if (!prompts)
        co_return;
    // Undo is tied to the prompts object, not the screen, so it still works after the user has
    // left the screen.
    QObject *context = prompts.data();
    prompts->message(
        QStringLiteral("Catch deleted"), QStringLiteral("Undo"),
        [catches, doomed, context, tag] {
            QCoro::Task<void> undoing = putBack(catches, doomed, tag);
            startDetached(context, std::move(undoing));
        },
        0);
}
