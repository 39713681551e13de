#pragma once
// Shared helpers of the test executables.

#include <QByteArray>
#include <QString>

namespace testsupport {
// Writes `data` to `path`, creating missing parent folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);
} // namespace testsupport
