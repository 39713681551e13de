#pragma once
// AuthScreenState: the sign-in screen's own state (AuthScreen.qml declares one per showing): the
// panel shown, the four fields, the busy flag, the banner and the reset confirmation, and the
// submit rules. It signs in through the account holder it is given.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "providers/auth_notifier.h"

class AuthScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The account holder the screen signs in through (the `Auth` singleton).
    Q_PROPERTY(AuthNotifier *auth READ auth WRITE setAuth NOTIFY authChanged REQUIRED)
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

    explicit AuthScreenState(QObject *parent = nullptr);
    AuthScreenState(AuthNotifier &notifier, QObject *parent = nullptr);

    AuthNotifier *auth() const { return m_notifier; }
    void setAuth(AuthNotifier *auth);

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
    void authChanged();
    void modeChanged();
    void loadingChanged();
    void messagesChanged();
    void fieldsChanged();
    void validationChanged();

private:
    void beginRequest();
    void endRequest();
    void setError(const QString &message);

    QPointer<AuthNotifier> m_notifier;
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
