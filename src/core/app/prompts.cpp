#include "app/prompts.h"

#include <QCoro/QCoroSignal>

// Carries one answer to the coroutine waiting for it. It lives in that coroutine's frame, so it
// outlives the wait even when the channel goes away first.
class Prompts::Relay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void deliverLater(const QString &answer)
    {
        // Queued: the asker resumes on its own turn of the event loop, never inside the QML
        // handler (or the destructor) that answered.
        QMetaObject::invokeMethod(
            this, [this, answer] { Q_EMIT answered(answer); }, Qt::QueuedConnection);
    }
Q_SIGNALS:
    void answered(QString answer);
};

Prompts::Prompts(QObject *parent) : QObject(parent) {}

Prompts::~Prompts()
{
    answerAll();
}

void Prompts::message(const QString &text, const QString &action, std::function<void()> onAction,
                      std::optional<int> durationMs)
{
    const int id = m_nextMessageId++;
    if (onAction) {
        m_messageActions.append({id, std::move(onAction)});
        while (m_messageActions.size() > 32) // snackbars long gone
            m_messageActions.removeFirst();
    }
    Q_EMIT messagePosted(id, text, action, durationMs.value_or(-1));
}

void Prompts::triggerMessageAction(int id)
{
    for (qsizetype i = 0; i < m_messageActions.size(); ++i) {
        if (m_messageActions.at(i).first == id) {
            const std::function<void()> action = m_messageActions.takeAt(i).second;
            action();
            return;
        }
    }
}

QCoro::Task<QString> Prompts::ask(QString title, QString text, QStringList actions)
{
    QList<Action> list;
    for (const QString &a : actions)
        list.append({a, QString()});
    return ask(std::move(title), std::move(text), std::move(list));
}

QCoro::Task<QString> Prompts::ask(QString title, QString text, QList<Action> actions, QString key)
{
    if (!m_hostAttached)
        co_return QString(); // nothing could show it
    Relay relay;
    m_questions.append(Question{std::move(title), std::move(text), std::move(actions), std::move(key), &relay});
    if (m_questions.size() == 1)
        Q_EMIT questionChanged();
    // `this` may be gone once this resumes; the relay is not.
    const QString answer = co_await qCoro(&relay, &Relay::answered);
    co_return answer;
}

namespace {
// One field of each action of a question, in order.
template <class List, class Field>
List eachAction(const QList<Prompts::Action> &actions, Field Prompts::Action::*field)
{
    List out;
    for (const Prompts::Action &a : actions)
        out << a.*field;
    return out;
}
} // namespace

QStringList Prompts::questionActions() const
{
    return asking() ? eachAction<QStringList>(m_questions.first().actions, &Action::text) : QStringList();
}

QStringList Prompts::questionActionKeys() const
{
    return asking() ? eachAction<QStringList>(m_questions.first().actions, &Action::key) : QStringList();
}

QVariantList Prompts::questionActionsDestructive() const
{
    return asking() ? eachAction<QVariantList>(m_questions.first().actions, &Action::destructive) : QVariantList();
}

void Prompts::deliverFront(const QString &answer)
{
    const Question question = m_questions.takeFirst();
    if (question.relay)
        question.relay->deliverLater(answer);
    Q_EMIT questionChanged();
}

void Prompts::answer(const QString &action)
{
    if (!asking())
        return;
    // Only an offered action counts; anything else is a dismissal.
    bool offered = false;
    for (const Action &a : m_questions.first().actions)
        offered = offered || a.text == action;
    deliverFront(offered ? action : QString());
}

void Prompts::answerAll()
{
    const QList<Question> open = std::exchange(m_questions, {});
    for (const Question &q : open) {
        if (q.relay)
            q.relay->deliverLater(QString());
    }
    if (!open.isEmpty())
        Q_EMIT questionChanged();
}

void Prompts::attachHost()
{
    if (m_hostAttached)
        return;
    m_hostAttached = true;
    Q_EMIT hostAttachedChanged();
}

void Prompts::detachHost()
{
    if (!m_hostAttached)
        return;
    m_hostAttached = false;
    answerAll();
    Q_EMIT hostAttachedChanged();
}

#include "prompts.moc"
