#pragma once
// AuthError: an account failure whose message is shown to the user unchanged.

#include <QString>

#include <stdexcept>

class AuthError : public std::runtime_error {
public:
    explicit AuthError(const QString &message)
        : std::runtime_error(("AuthError: " + message).toStdString()), m_message(message)
    {
    }
    // The message for the user; what() is the text form "AuthError: <message>".
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
