#pragma once
// AuthNotifier publishes the account record (AuthState) that the account gate watches, writing
// through AuthService first.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include "services/auth_service.h"

class AuthNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(QString displayName READ displayNameText NOTIFY stateChanged)
    // A warning about the stored sign-in for the sign-in screen to show (empty: none), e.g. after a
    // sign-out whose keychain deletion failed.
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)

public:
    // Publishes the empty record, then runs `init` (nothing when start-up already did) and
    // publishes the service's record.
    explicit AuthNotifier(AuthService &service, QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }
    AuthService &service() const { return m_service; }
    bool signedIn() const { return m_state.isSignedIn(); }
    QString displayNameText() const { return m_state.displayName.value_or(QString()); }

    // Errors of the service pass through unchanged; nothing is published then.
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> registerAccount(QString email, QString password, QString displayName);
    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> signOut();

    Q_INVOKABLE void requestSignOut(); // signOut() for QML; failures are logged

    QString warning() const { return m_warning; }
    Q_INVOKABLE void clearWarning(); // the user dismissed it

Q_SIGNALS:
    void stateChanged();
    void warningChanged();

private:
    QCoro::Task<void> initialise();
    void publish(AuthState next);
    void takeWarning(); // mirrors the service's warning

    AuthService &m_service;
    AuthState m_state;
    QString m_warning;
};
