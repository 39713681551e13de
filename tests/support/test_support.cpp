/*
 * Reads and writes whole files and runs the command line program, reporting failure through plain
 * return values.
 */
#include "test_support.h"

#include <QProcess>
#include <QSignalSpy>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
CliRun runCli(const QStringList &args)
{
    QProcess p;
    // Connected before start so that the signal cannot be missed. Waiting on the spy runs this
    // thread's event loop, which waitForFinished would not.
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + QStringLiteral("/bin/lunkerlog-cli"), args);
    // A program that cannot start emits no finished signal, so it too ends here after the full
    // minute.
    if (!finished.wait(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace testsupport
