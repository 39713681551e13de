#pragma once
// Log: the program's one logging facade. Every line goes to the installed sinks (the Qt message
// handler in the app, a capture sink in tests) and to the error reporter's breadcrumb trail.

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

enum class LogLevel { Info = 800, Warning = 900, Error = 1000 };

QString logLevelName(LogLevel level); // "info", "warning", "error"

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString tag;
    QString message;
    std::optional<QString> error;      // text form of the attached error object
    std::optional<QString> stackTrace; // errors only
};

struct Breadcrumb {
    QString message;
    QString category; // the tag
    LogLevel level = LogLevel::Info;
    QDateTime timestamp; // UTC
    std::optional<QString> errorData; // the single "error" key of the data map, when an error was given
};

struct CapturedException {
    QString error;
    std::optional<QString> stackTrace;
    QString logger;  // hint "logger"
    QString message; // hint "message"
};

// The error and breadcrumb reporting client. As built the program never gives it an endpoint, so
// the default reporter keeps and sends nothing; tests install a recording one.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void addBreadcrumb(const Breadcrumb &) {}
    virtual void captureException(const CapturedException &) {}
    virtual void setUser(const std::optional<QString> & /*userId*/) {}
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord &record) = 0;
};

// Text form of an error object, as it appears in log lines and breadcrumb data.
QString errorText(const std::exception &e);
QString errorText(const std::exception_ptr &e);

class Log {
public:
    static void info(const QString &tag, const QString &message);
    static void warn(const QString &tag, const QString &message,
                     const std::optional<QString> &error = std::nullopt);
    static void warn(const QString &tag, const QString &message, const std::exception &error);
    static void error(const QString &tag, const QString &message,
                      const std::optional<QString> &error = std::nullopt,
                      const std::optional<QString> &stackTrace = std::nullopt);
    static void error(const QString &tag, const QString &message, const std::exception &error,
                      const std::optional<QString> &stackTrace = std::nullopt);

    // Runs and times an asynchronous action; logs "<label> completed in Nms" or
    // "<label> failed after Nms" under the tag "Settings", and rethrows a failure unchanged.
    template <typename T>
    static QCoro::Task<T> time(QString label, std::function<QCoro::Task<T>()> action);

    // Sinks receive every record; the reporter receives breadcrumbs and captured exceptions.
    static void addSink(LogSink *sink);
    static void removeSink(LogSink *sink);
    static void setErrorReporter(ErrorReporter *reporter); // nullptr: the reporter that keeps nothing
    static ErrorReporter &errorReporter();

    // Routes records to Qt's message handler: category = tag, the level number in the text.
    static void installQtMessageSink();

private:
    static void write(const LogRecord &record);
    static void logTimed(const QString &label, qint64 elapsedMs, const std::exception_ptr &failure);
};

// Collects every record written while it lives. Tests assert exact log lines through it.
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    void write(const LogRecord &record) override;
    const QList<LogRecord> &records() const { return m_records; }
    // "<level> <tag>: <message>" per record, for compact assertions.
    QStringList lines() const;
    QStringList messages(const QString &tag) const;
    QStringList messages(LogLevel level, const QString &tag) const;
    bool contains(LogLevel level, const QString &tag, const QString &message) const;
    void clear() { m_records.clear(); }

private:
    QList<LogRecord> m_records;
};

// Records breadcrumbs and captured exceptions while it lives (installed as the reporter).
class RecordingErrorReporter : public ErrorReporter {
public:
    RecordingErrorReporter();
    ~RecordingErrorReporter() override;
    void addBreadcrumb(const Breadcrumb &b) override { breadcrumbs.append(b); }
    void captureException(const CapturedException &e) override { exceptions.append(e); }
    void setUser(const std::optional<QString> &userId) override { user = userId; }

    QList<Breadcrumb> breadcrumbs;
    QList<CapturedException> exceptions;
    std::optional<QString> user;
};

template <typename T>
QCoro::Task<T> Log::time(QString label, std::function<QCoro::Task<T>()> action)
{
    QElapsedTimer timer;
    timer.start();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        logTimed(label, timer.elapsed(), failure);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            result = co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        logTimed(label, timer.elapsed(), failure);
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}
