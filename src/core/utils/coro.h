#pragma once
// Helpers around QCoro tasks.
// blockingWait: runs a nested event loop until a task finishes and gives its result, rethrowing
// its exception. QCoro 0.8's waitFor never returns when the awaited task throws; this one does.
// For the command-line tool, benchmarks and tests only: the app never blocks its event loop.
// startDetached: starts a task nobody awaits without losing its exception.

#include <QEventLoop>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "utils/log.h"

#include <exception>
#include <optional>
#include <type_traits>

template <typename T>
T blockingWait(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result.emplace(co_await task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

namespace detail {
inline QCoro::Task<void> runDetached(QCoro::Task<void> task, QString tag)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        Log::error(tag, QStringLiteral("Background task failed"), e);
    } catch (...) {
        Log::error(tag, QStringLiteral("Background task failed"), errorText(std::current_exception()));
    }
}
} // namespace detail

// Lets `task` run to its end with nobody awaiting it. An exception it ends with is logged (tagged
// with the class name of `context`) instead of being lost.
inline void startDetached(QObject *context, QCoro::Task<void> task)
{
    const QString tag = context ? QString::fromLatin1(context->metaObject()->className()) : QStringLiteral("Task");
    QCoro::connect(detail::runDetached(std::move(task), tag), context, [] {});
}
