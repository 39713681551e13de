/*
 * Passes each log record to the installed sinks in turn and then leaves it as a breadcrumb with
 * the error reporter. The public info, warn and error calls all end in the private Log::write, and
 * an error that carries an error text is also captured as an exception. Sinks and reporter are
 * bare pointers in function-local statics and are not owned here, so each must be taken out before
 * it is destroyed. The two recording classes do this through their constructors and destructors.
 */
#include "utils/log.h"

#include <QLoggingCategory>
#include <QHash>

#include <memory>

namespace {

// A static inside a function is built at first use, so a sink can be added even while other
// globals are still being initialised.
QList<LogSink *> &sinks()
{
    static QList<LogSink *> list;
    return list;
}

// Returns a reference to the pointer so that setErrorReporter can assign through it; null selects
// the silent reporter.
ErrorReporter *&currentReporter()
{
    static ErrorReporter *reporter = nullptr;
    return reporter;
}

class QtMessageSink : public LogSink {
public:
    void write(const LogRecord &r) override
    {
        QLoggingCategory &cat = category(r.tag);
        // The level appears as its enum number, so a warning reads "[900] message", with the error
        // and stack trace appended when present.
        QString text = QStringLiteral("[%1] %2").arg(int(r.level)).arg(r.message);
        if (r.error)
            text += QStringLiteral(" | error: ") + *r.error;
        if (r.stackTrace)
            text += QStringLiteral("\n") + *r.stackTrace;
        switch (r.level) {
        case LogLevel::Info:
            qCInfo(cat).noquote() << text;
            break;
        case LogLevel::Warning:
            qCWarning(cat).noquote() << text;
            break;
        case LogLevel::Error:
            qCCritical(cat).noquote() << text;
            break;
        }
    }

private:
    // Makes one category per tag at its first record and reuses it afterwards.
    QLoggingCategory &category(const QString &tag)
    {
        auto it = m_categories.find(tag);
        if (it == m_categories.end()) {
            auto entry = std::make_shared<Entry>();
            entry->name = tag.toUtf8();
            // QLoggingCategory keeps the name's pointer, not a copy, so the bytes must live in the
            // entry beside it. QtInfoMsg enables info and everything above it.
            entry->category = std::make_unique<QLoggingCategory>(entry->name.constData(), QtInfoMsg);
            it = m_categories.insert(tag, entry);
        }
        return *it.value()->category;
    }
    // Members are destroyed in reverse order, so the category goes before the name it points to;
    // keep this order.
    struct Entry {
        QByteArray name;
        std::unique_ptr<QLoggingCategory> category;
    };
    // Shared pointers keep the entries at fixed addresses when the hash grows and make the values
    // copyable, as QHash needs.
    QHash<QString, std::shared_ptr<Entry>> m_categories;
};

} // namespace

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info:
        return QStringLiteral("info");
    case LogLevel::Warning:
        return QStringLiteral("warning");
    case LogLevel::Error:
        return QStringLiteral("error");
    }
    return {};
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QString errorText(const std::exception_ptr &e)
{
    if (!e)
        return {};
    // An exception_ptr can't be inspected directly, so it is rethrown to find its type. Null gives
    // an empty text, and anything not derived from std::exception gives "unknown error".
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return errorText(ex);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void Log::write(const LogRecord &record)
{
    // Sinks run in the order they were added, on the caller's thread. A sink must not add or
    // remove sinks from its write, as that changes the list being walked.
    for (LogSink *sink : sinks())
        sink->write(record);

    // The breadcrumb takes its own UTC time and leaves out the stack trace.
    Breadcrumb crumb;
    crumb.message = record.message;
    crumb.category = record.tag;
    crumb.level = record.level;
    crumb.timestamp = QDateTime::currentDateTimeUtc();
    crumb.errorData = record.error;
    errorReporter().addBreadcrumb(crumb);
}

void Log::info(const QString &tag, const QString &message)
{
    write({LogLevel::Info, tag, message, std::nullopt, std::nullopt});
}

void Log::warn(const QString &tag, const QString &message, const std::optional<QString> &error)
{
    write({LogLevel::Warning, tag, message, error, std::nullopt});
}

void Log::warn(const QString &tag, const QString &message, const std::exception &error)
{
    warn(tag, message, errorText(error));
}

void Log::error(const QString &tag, const QString &message, const std::optional<QString> &error,
                const std::optional<QString> &stackTrace)
{
    write({LogLevel::Error, tag, message, error, stackTrace});
    // Without an error text an error is only a line and a breadcrumb. The record is written first,
    // so its breadcrumb precedes the captured exception.
    if (error)
        errorReporter().captureException({*error, stackTrace, tag, message});
}

void Log::error(const QString &tag, const QString &message, const std::exception &error,
                const std::optional<QString> &stackTrace)
{
    Log::error(tag, message, std::optional<QString>(errorText(error)), stackTrace);
}

// The part of Log::time that doesn't depend on the result type. A null failure means success,
// logged as "Load completed in 12ms"; a failure goes through error and so reaches captureException
// as well.
void Log::logTimed(const QString &label, qint64 elapsedMs, const std::exception_ptr &failure)
{
    const QString tag = QStringLiteral("Settings");
    if (!failure) {
        info(tag, label + QStringLiteral(" completed in ") + QString::number(elapsedMs) + QStringLiteral("ms"));
        return;
    }
    // C++ exceptions carry no stack trace of their own; the captured exception holds the error.
    error(tag, label + QStringLiteral(" failed after ") + QString::number(elapsedMs) + QStringLiteral("ms"),
          std::optional<QString>(errorText(failure)));
}

void Log::addSink(LogSink *sink)
{
    // A sink added twice would write each record twice; the check also lets installQtMessageSink
    // be called repeatedly.
    if (!sinks().contains(sink))
        sinks().append(sink);
}

void Log::removeSink(LogSink *sink)
{
    sinks().removeAll(sink);
}

void Log::setErrorReporter(ErrorReporter *reporter)
{
    currentReporter() = reporter;
}

ErrorReporter &Log::errorReporter()
{
    // The base class's empty methods serve as the fallback, so callers never need a null check.
    static ErrorReporter silent;
    return currentReporter() ? *currentReporter() : silent;
}

void Log::installQtMessageSink()
{
    static QtMessageSink sink;
    addSink(&sink);
}

LogCapture::LogCapture()
{
    // Registers the object by address, which is why the class can't be copied.
    Log::addSink(this);
}

LogCapture::~LogCapture()
{
    Log::removeSink(this);
}

void LogCapture::write(const LogRecord &record)
{
    m_records.append(record);
}

QStringList LogCapture::lines() const
{
    QStringList out;
    for (const LogRecord &r : m_records)
        out << logLevelName(r.level) + QLatin1Char(' ') + r.tag + QStringLiteral(": ") + r.message;
    return out;
}

QStringList LogCapture::messages(const QString &tag) const
{
    QStringList out;
    for (const LogRecord &r : m_records)
        if (r.tag == tag)
            out << r.message;
    return out;
}

QStringList LogCapture::messages(LogLevel level, const QString &tag) const
{
    QStringList out;
    for (const LogRecord &r : m_records)
        if (r.tag == tag && r.level == level)
            out << r.message;
    return out;
}

bool LogCapture::contains(LogLevel level, const QString &tag, const QString &message) const
{
    for (const LogRecord &r : m_records)
        if (r.level == level && r.tag == tag && r.message == message)
            return true;
    return false;
}

RecordingErrorReporter::RecordingErrorReporter()
{
    Log::setErrorReporter(this);
}

RecordingErrorReporter::~RecordingErrorReporter()
{
    // Clears the reporter only if this one is still installed, so a later one stays in place. An
    // earlier reporter is not restored; the silent one takes over.
    if (&Log::errorReporter() == this)
        Log::setErrorReporter(nullptr);
}
