#pragma once
// Prompts: the one channel through which the application shows snackbars and asks questions in
// dialogs. Code anywhere calls message() or awaits ask(); the window shows them in one place (a
// snackbar host and a dialog host) and reports back. A question waits for the host; when the host
// goes away, or the channel itself does, every open question is answered "" so nothing hangs.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Prompts : public QObject {
    Q_OBJECT
    // The question on screen, one at a time; further ones wait their turn.
    Q_PROPERTY(bool asking READ asking NOTIFY questionChanged)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY questionChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
    Q_PROPERTY(QStringList questionActions READ questionActions NOTIFY questionChanged)
    // Element keys of the actions ("" where none was given) and of the dialog.
    Q_PROPERTY(QStringList questionActionKeys READ questionActionKeys NOTIFY questionChanged)
    // Whether each action destroys data (drawn in the error colour).
    Q_PROPERTY(QVariantList questionActionsDestructive READ questionActionsDestructive NOTIFY questionChanged)
    Q_PROPERTY(QString questionKey READ questionKey NOTIFY questionChanged)
    Q_PROPERTY(bool hostAttached READ hostAttached NOTIFY hostAttachedChanged)

public:
    struct Action {
        QString text;
        QString key; // element key of the button
        bool destructive = false;
    };

    explicit Prompts(QObject *parent = nullptr);
    ~Prompts() override;

    // A snackbar. `action` is the label of its button ("" for none); `onAction` runs when pressed.
    // `durationMs` absent: the host's default duration.
    Q_INVOKABLE void message(const QString &text, const QString &action = QString()) { message(text, action, {}); }
    void message(const QString &text, const QString &action, std::function<void()> onAction,
                 std::optional<int> durationMs = {});

    // A dialog; gives the text of the chosen action, or "" when it was dismissed or the host went
    // away.
    QCoro::Task<QString> ask(QString title, QString text, QList<Action> actions, QString key = {});
    QCoro::Task<QString> ask(QString title, QString text, QStringList actions);

    // A dialog of its own: `source` is a QML file of the module (relative to its qml/ folder) that
    // closes itself; the host makes it with `properties` and opens it.
    Q_INVOKABLE void showDialog(const QString &source, const QVariantMap &properties = {})
    {
        Q_EMIT dialogRequested(source, properties);
    }

    bool asking() const { return !m_questions.isEmpty(); }
    QString questionTitle() const { return asking() ? m_questions.first().title : QString(); }
    QString questionText() const { return asking() ? m_questions.first().text : QString(); }
    QStringList questionActions() const;
    QStringList questionActionKeys() const;
    QVariantList questionActionsDestructive() const;
    QString questionKey() const { return asking() ? m_questions.first().key : QString(); }
    bool hostAttached() const { return m_hostAttached; }

    // The host: attached while it can show prompts; detaching answers every open question "".
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    // The dialog on screen closed with `action` ("" when dismissed).
    Q_INVOKABLE void answer(const QString &action);
    // The action of the snackbar `id` was pressed.
    Q_INVOKABLE void triggerMessageAction(int id);

Q_SIGNALS:
    // For the host: show this snackbar; durationMs below 0 means its default duration.
    void messagePosted(int id, QString text, QString action, int durationMs);
    void questionChanged();
    void dialogRequested(QString source, QVariantMap properties);
    void hostAttachedChanged();

private:
    class Relay;
    struct Question {
        QString title;
        QString text;
        QList<Action> actions;
        QString key;
        QPointer<Relay> relay;
    };
    void deliverFront(const QString &answer);
    void answerAll();

    QList<Question> m_questions;
    QList<QPair<int, std::function<void()>>> m_messageActions;
    int m_nextMessageId = 1;
    bool m_hostAttached = false;
};
