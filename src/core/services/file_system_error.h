#pragma once
// A file that cannot be opened, read or written. Carries the path and the system's reason.

#include <QString>

#include <stdexcept>

class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString &message, QString path)
        : std::runtime_error(message.toStdString()), m_path(std::move(path)) {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};
