#pragma once
// AppShellState: the C++ side of one showing of the application shell (AppShell.qml declares
// one). It follows the folder sync for the progress view and its Cancel button, and runs the
// first-run catalogue prompt check once per shell. Imports, their dialogs and their messages go
// through the Imports and Prompts singletons, not through the shell.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/first_run_prompt.h"
#include "providers/sync_notifier.h"

// "3 of 12 images"
QString syncProgressText(const SyncState &state);

class AppShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the folder sync (the `Sync` singleton) and the first-run prompt check.
    Q_PROPERTY(SyncNotifier *sync READ sync WRITE setSync NOTIFY syncInputChanged REQUIRED)
    Q_PROPERTY(FirstRunCatalogPrompt *firstRunPrompt MEMBER m_firstRun NOTIFY firstRunInputChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncChanged)
    // The progress view: an indeterminate bar while no file count is known yet.
    Q_PROPERTY(bool syncIndeterminate READ syncIndeterminate NOTIFY syncChanged)
    Q_PROPERTY(QString syncProgressText READ syncProgressTextValue NOTIFY syncChanged)
    Q_PROPERTY(double syncFraction READ syncFraction NOTIFY syncChanged)
    Q_PROPERTY(bool firstRunChecked READ firstRunChecked NOTIFY firstRunCheckedChanged)
    // The home country the first-run catalogue prompt was asked for; "" while it is not wanted.
    Q_PROPERTY(QString firstRunPromptCountry READ firstRunPromptCountry NOTIFY firstRunPromptWanted)

public:
    explicit AppShellState(QObject *parent = nullptr);

    SyncNotifier *sync() const { return m_sync; }
    void setSync(SyncNotifier *sync);
    bool syncing() const;
    bool syncIndeterminate() const;
    QString syncProgressTextValue() const;
    double syncFraction() const;
    bool firstRunChecked() const { return m_firstRunChecked; }
    QString firstRunPromptCountry() const { return m_promptCountry; }

    // The progress view's "Cancel": the sync stops at its next file and keeps what it stored.
    Q_INVOKABLE void cancelSync();
    // The shell has drawn a frame: the first call runs the first-run prompt check, later calls do
    // nothing.
    Q_INVOKABLE void frameDrawn();

Q_SIGNALS:
    void syncInputChanged();
    void firstRunInputChanged();
    void syncChanged();
    void firstRunCheckedChanged();
    // The first-run catalogue prompt should be shown for `homeCountry`.
    void firstRunPromptWanted(QString homeCountry);

private:
    QPointer<SyncNotifier> m_sync;
    QPointer<FirstRunCatalogPrompt> m_firstRun;
    QMetaObject::Connection m_syncConnection;
    bool m_firstRunChecked = false;
    QString m_promptCountry;
};
