#pragma once
// runOnWorker: runs a blocking piece of work (file copies, exports, backups) on Qt's global thread
// pool and awaits its result in the calling coroutine; an exception the work throws is thrown
// again there, so callers handle failures as if the work had run in place. As with every task,
// keep the returned task in a named local before awaiting it (see HACKING.md, Coroutines). The
// result must be copyable (it passes through a QFuture).

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

template <typename Work>
QCoro::Task<std::invoke_result_t<Work &>> runOnWorker(Work work)
{
    using Result = std::invoke_result_t<Work &>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}
