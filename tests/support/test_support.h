#pragma once
// Shared helpers of the test executables.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {
// Writes `data` to `path`, creating missing parent folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);

// One run of the built lunkerlog-cli.
struct CliRun {
    int exitCode = -1; // -1 when it crashed or did not finish within a minute
    QString out;
    QString err;
};
// Runs lunkerlog-cli from ${LUNKERLOG_BINARY_DIR}/bin with `args` while this event loop keeps
// turning, so a service running in the test process can answer it.
CliRun runCli(const QStringList &args);
} // namespace testsupport
