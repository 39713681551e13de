#pragma once
// ValidationException: a record failed validation before it was stored. It carries one message
// meant for the user; screens show message() unchanged. what() gives the text form,
// "ValidationException: " followed by the message.

#include <QString>

#include <stdexcept>

class ValidationException : public std::runtime_error {
public:
    explicit ValidationException(const QString &message)
        : std::runtime_error(("ValidationException: " + message).toStdString()), m_message(message)
    {
    }

    const QString &message() const { return m_message; }
    QString toString() const { return QStringLiteral("ValidationException: ") + m_message; }

private:
    QString m_message;
};
