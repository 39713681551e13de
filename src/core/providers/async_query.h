#pragma once
// Base of the asynchronous derived values (a catalogue page, the update check, the suggestions):
// a status, the error text of the last failed request, and the rule that only the answer to the
// latest request counts. An answer that arrives after a newer request started, or after the
// object is gone, is dropped.

#include "providers/async_status.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class AsyncQuery : public QObject {
    Q_OBJECT
public:
    AsyncStatus status() const { return m_status; }
    // The error of the last request when the status is Error.
    const QString &errorText() const { return m_error; }

Q_SIGNALS:
    void resultChanged();

protected:
    using QObject::QObject;

    // Drops any request in flight, sets Loading, and awaits `request`; on success `store` gets the
    // answer (only while this object lives and no later request started) and the status becomes Ready.
    template <typename T, typename Store>
    void startRequest(QCoro::Task<T> request, Store store)
    {
        const quint64 generation = beginRequest();
        startDetached(this, awaitAnswer(QPointer<AsyncQuery>(this), std::move(request), generation, std::move(store)));
    }
    // Drops any request in flight and makes the value ready at once (the caller stored it).
    void setReady();

private:
    quint64 beginRequest();
    void finish(quint64 generation, std::optional<QString> error);

    template <typename T, typename Store>
    static QCoro::Task<void> awaitAnswer(QPointer<AsyncQuery> self, QCoro::Task<T> request, quint64 generation,
                                         Store store)
    {
        std::optional<T> answer;
        QString error;
        try {
            answer = co_await std::move(request);
        } catch (const std::exception &e) {
            error = ::errorText(e);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (answer)
            store(std::move(*answer));
        self->finish(generation, answer ? std::nullopt : std::optional<QString>(error));
    }

    AsyncStatus m_status = AsyncStatus::Idle;
    QString m_error;
    quint64 m_generation = 0;
};
