#pragma once
// AuthNotifier publishes the account record (AuthState) that the account gate watches, writing
// through AuthService first. AuthScreenState is the sign-in screen's own state: the panel shown,
// the four fields, the busy flag, the banner and the reset confirmation, and the submit rules.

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

class AuthScreenState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY messagesChanged)
    Q_PROPERTY(QString resetConfirmation READ resetConfirmation NOTIFY messagesChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY fieldsChanged)
    // Messages of the last validation, per field; empty when the field passed or was not checked.
    Q_PROPERTY(QString emailError READ emailError NOTIFY validationChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(QString confirmPasswordError READ confirmPasswordError NOTIFY validationChanged)
    Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY validationChanged)

public:
    enum class Mode { google, login, registerAccount, forgotPassword };

    explicit AuthScreenState(AuthNotifier &notifier, QObject *parent = nullptr);

    // Validators: the message for the user, or an empty text when the value passes.
    static QString validateEmail(const QString &email);
    static QString validatePassword(const QString &password, bool registering);
    static QString validateConfirmPassword(const QString &confirm, const QString &password);
    static QString validateDisplayName(const QString &displayName);

    static QString modeName(Mode mode); // "google", "login", "register", "forgotPassword"

    Mode modeValue() const { return m_mode; }
    QString mode() const { return modeName(m_mode); }
    void setMode(const QString &name);
    void switchTo(Mode mode); // clears the banner and the confirmation
    bool loading() const { return m_loading; }
    QString errorMessage() const { return m_error; }
    QString resetConfirmation() const { return m_confirmation; }
    QString email() const { return m_email; }
    void setEmail(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);
    QString confirmPassword() const { return m_confirm; }
    void setConfirmPassword(const QString &v);
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &v);
    bool passwordHidden() const { return m_passwordHidden; }
    void setPasswordHidden(bool hidden);
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmPasswordError() const { return m_confirmError; }
    QString displayNameError() const { return m_displayNameError; }

    // Runs the validators of the fields the current panel shows; true when all pass.
    bool validate();

    QCoro::Task<void> submitLogin();
    QCoro::Task<void> submitRegistration();
    QCoro::Task<void> submitReset();
    QCoro::Task<void> signInWithGoogle();

    // Fire-and-forget forms for the screen.
    Q_INVOKABLE void login();
    Q_INVOKABLE void registerAccount();
    Q_INVOKABLE void sendResetLink();
    Q_INVOKABLE void google();
    Q_INVOKABLE void forgotPassword(); // empties the e-mail field, then shows the reset panel
    Q_INVOKABLE void togglePasswordHidden() { setPasswordHidden(!m_passwordHidden); }

Q_SIGNALS:
    void modeChanged();
    void loadingChanged();
    void messagesChanged();
    void fieldsChanged();
    void validationChanged();

private:
    void beginRequest();
    void endRequest();
    void setError(const QString &message);

    AuthNotifier &m_notifier;
    Mode m_mode = Mode::google;
    bool m_loading = false;
    QString m_error;
    QString m_confirmation;
    QString m_email;
    QString m_password;
    QString m_confirm;
    QString m_displayName;
    bool m_passwordHidden = true;
    QString m_emailError;
    QString m_passwordError;
    QString m_confirmError;
    QString m_displayNameError;
};
