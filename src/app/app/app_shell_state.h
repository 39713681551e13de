#pragma once
// AppShellState: the C++ side of one showing of the application shell. It is the screen the
// manual photo import talks to (dialog, snackbars, location picker), it follows the folder sync
// for the progress view, and it runs the first-run catalogue prompt check once per shell.
// AppShell.qml makes one per shell (App.createShellState) and only forwards signals and answers.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "services/catch_import_service.h"

class SyncNotifier;
struct SyncState;

// "3 of 12 images"
QString syncProgressText(const SyncState &state);

// Carries one answer of the shell's dialog to the import waiting for it. It lives in the waiting
// coroutine, so it outlives the wait even when the shell goes away first.
class ShellAnswerRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void deliver(bool answer) { Q_EMIT answered(answer); }
Q_SIGNALS:
    void answered(bool answer);
};

class AppShellState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncChanged)
    // The progress view: an indeterminate bar while no file count is known yet.
    Q_PROPERTY(bool syncIndeterminate READ syncIndeterminate NOTIFY syncChanged)
    Q_PROPERTY(QString syncProgressText READ syncProgressTextValue NOTIFY syncChanged)
    Q_PROPERTY(double syncFraction READ syncFraction NOTIFY syncChanged)
    Q_PROPERTY(bool firstRunChecked READ firstRunChecked NOTIFY firstRunCheckedChanged)
    Q_PROPERTY(bool askingNoGps READ askingNoGps NOTIFY askingNoGpsChanged)

public:
    // Gives the home country when the first-run catalogue prompt should be shown, else nothing.
    using FirstRunCheck = std::function<QCoro::Task<std::optional<QString>>()>;

    AppShellState(SyncNotifier &sync, FirstRunCheck firstRunCheck, QObject *parent = nullptr);
    ~AppShellState() override;

    bool syncing() const;
    bool syncIndeterminate() const;
    QString syncProgressTextValue() const;
    double syncFraction() const;
    bool firstRunChecked() const { return m_firstRunChecked; }
    bool askingNoGps() const { return bool(m_relay); }

    // The shell has drawn a frame: the first call runs the first-run prompt check, later calls do
    // nothing.
    Q_INVOKABLE void frameDrawn();
    // The "Photos without GPS" dialog closed: true for "Pick Location", false otherwise.
    Q_INVOKABLE void answerNoGpsDialog(bool pickLocation);

    // For the import: shows the dialog and waits for its answer (false when the shell goes away).
    QCoro::Task<bool> askPlaceUnplaced(int count);
    void showMessage(const QString &text, std::optional<int> durationMs);

Q_SIGNALS:
    void syncChanged();
    void firstRunCheckedChanged();
    void askingNoGpsChanged();
    // A snackbar; `durationMs` below 0 means the snackbar host's default duration.
    void messageRequested(QString text, int durationMs);
    void noGpsDialogRequested(QString title, QString text);
    // The first-run catalogue prompt should be shown for `homeCountry`.
    void firstRunPromptWanted(QString homeCountry);

private:
    void syncStateChanged();

    SyncNotifier &m_sync;
    FirstRunCheck m_firstRunCheck;
    bool m_firstRunChecked = false;
    bool m_wasSyncing = false;
    QPointer<ShellAnswerRelay> m_relay;
};

// The import's view of a shell: it is "shown" while the shell exists.
class ShellImportScreen : public ImportScreen {
public:
    explicit ShellImportScreen(AppShellState *shell) : m_shell(shell) {}
    bool isShown() const override { return !m_shell.isNull(); }
    void showMessage(const QString &text, std::optional<int> durationMs) override;
    QCoro::Task<bool> askPlaceUnplaced(int count) override;
    QCoro::Task<std::optional<GeoPosition>> pickLocation() override;

private:
    QPointer<AppShellState> m_shell;
};
