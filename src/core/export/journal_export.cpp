/*
 * Writes a list of catches in one of four text formats and holds the helpers that the format
 * writers share. A file export opens a partial file and passes it to writeJournalExport, which
 * wraps the device in a Sink and runs one writer; the counts and the cancelled flag travel back
 * the same way. Bytes pass through two buffers, the Sink's and the file's, and both must be
 * flushed before the file is closed and renamed. Failures are thrown as exceptions, whereas
 * cancelling is an ordinary result.
 */
#include "export/journal_export.h"

#include "export/export_text.h"
#include "utils/units.h"
#include "utils/worker.h"

#include <QFile>
#include <QLocale>

#include <charconv>
#include <exception>
#include <cmath>
#include <filesystem>
#include <system_error>

// The comparison is exact, so "CSV" or ".csv" gives nullopt. The accepted names are the ones
// exportFormatName returns, and a new format has to be added to both.
std::optional<ExportFormat> exportFormatFromName(const QString &name)
{
    if (name == QLatin1String("csv"))
        return ExportFormat::csv;
    if (name == QLatin1String("gpx"))
        return ExportFormat::gpx;
    if (name == QLatin1String("kml"))
        return ExportFormat::kml;
    if (name == QLatin1String("geojson"))
        return ExportFormat::geojson;
    return std::nullopt;
}

QString exportFormatName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::csv:
        return QStringLiteral("csv");
    case ExportFormat::gpx:
        return QStringLiteral("gpx");
    case ExportFormat::kml:
        return QStringLiteral("kml");
    case ExportFormat::geojson:
        return QStringLiteral("geojson");
    }
    // Reached only for a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new format is not handled.
    return {};
}

QString exportFileSuffix(ExportFormat format)
{
    return QLatin1Char('.') + exportFormatName(format);
}

QString exportedMessage(qsizetype count)
{
    return QStringLiteral("Exported ") + catchCountLabel(count);
}

ExportResult writeJournalExport(QIODevice &device, ExportFormat format, const QList<ExportRecord> &records,
                                const ExportOptions &options)
{
    exporttext::Sink out(device);
    ExportResult result;
    switch (format) {
    case ExportFormat::csv:
        result = exporttext::writeCsv(out, records, options);
        break;
    case ExportFormat::gpx:
        result = exporttext::writeGpx(out, records, options);
        break;
    case ExportFormat::kml:
        result = exporttext::writeKml(out, records, options);
        break;
    case ExportFormat::geojson:
        result = exporttext::writeGeoJson(out, records, options);
        break;
    }
    // The Sink writes by itself only once it holds 64 KiB, and its destructor does not flush.
    // Without this call the tail of the export, or the whole of a small one, would be lost.
    out.flush();
    return result;
}

ExportResult exportJournalToFile(const QString &path, ExportFormat format, const QList<ExportRecord> &records,
                                 const ExportOptions &options)
{
    // The partial file sits in the same directory as the target, so the final rename does not have
    // to move data to another file system.
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExportError(QStringLiteral("could not create ") + partial + QStringLiteral(": ") + file.errorString());
    ExportResult result;
    try {
        result = writeJournalExport(file, format, records, options);
        // QFile buffers as well, so an error such as a full disk may only show up here, while the
        // partial file can still be removed.
        if (!file.flush())
            throw ExportError(QStringLiteral("could not write ") + partial + QStringLiteral(": ") + file.errorString());
    } catch (...) {
        // Closing comes before removing because Windows does not delete a file that is open. The
        // bare throw passes the original exception on, including one raised by the progress
        // callback.
        file.close();
        QFile::remove(partial);
        throw;
    }
    file.close();
    // This must be tested before the rename, or an incomplete export would replace the older file.
    // The returned counts still tell how far it got.
    if (result.cancelled) {
        QFile::remove(partial);
        return result;
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do. The
    // error_code overload reports failure without throwing, so the partial file can be cleaned up
    // first.
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()), std::filesystem::path(path.toStdU16String()),
                            error);
    if (error) {
        QFile::remove(partial);
        throw ExportError(QStringLiteral("could not write ") + path + QStringLiteral(": ") +
                          QString::fromStdString(error.message()));
    }
    return result;
}

// The parameters are taken by value because the coroutine can outlive the caller's own objects.
// The lambda copies them again, so the worker thread holds no reference to this frame.
QCoro::Task<ExportResult> exportJournalToFileInBackground(QString path, ExportFormat format, QList<ExportRecord> records,
                                                          ExportOptions options)
{
    QCoro::Task<ExportResult> exporting =
        runOnWorker([path, format, records, options] { return exportJournalToFile(path, format, records, options); });
    co_return co_await exporting;
}

namespace {
QString pad2(int v)
{
    // Pads with a zero to two digits: 7 becomes "07" and 12 stays "12".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
QString isoDay(const QDate &d)
{
    return QStringLiteral("%1-%2-%3").arg(d.year(), 4, 10, QLatin1Char('0')).arg(pad2(d.month()), pad2(d.day()));
}
QString isoTime(const QTime &t)
{
    return pad2(t.hour()) + QLatin1Char(':') + pad2(t.minute()) + QLatin1Char(':') + pad2(t.second());
}
} // namespace

namespace exporttext {

void Sink::flush()
{
    if (m_buffer.isEmpty())
        return;
    // A short write counts as a failure too. The buffer is cleared only after the device has
    // accepted all of it.
    if (m_device.write(m_buffer) != m_buffer.size())
        throw ExportError(QStringLiteral("could not write the export: ") + m_device.errorString());
    m_buffer.clear();
}

QByteArray coordinate(double degrees)
{
    return QByteArray::number(degrees, 'f', 7);
}

QByteArray number(std::optional<double> value)
{
    // std::to_chars would write "inf" or "nan" here, which is not a number to a reader of the
    // export.
    if (!value || !std::isfinite(*value))
        return {};
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, *value);
    // to_chars adds no terminating zero, so the length comes from the end pointer. The shortest
    // form of a double takes at most 24 characters, well within the buffer.
    return QByteArray(buf, int(result.ptr - buf));
}

QString xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '\r':
            // XML parsers turn a literal CR into a line feed; the character reference keeps it as
            // it was.
            out += QLatin1String("&#13;");
            break;
        case '\t':
        case '\n':
            out += ch;
            break;
        default:
            // XML 1.0 allows no other C0 control characters, nor U+FFFE and U+FFFF.
            if (ch.unicode() < 0x20 || ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF)
                out += QLatin1Char(' ');
            else
                out += ch;
        }
    }
    return out;
}

QString htmlEscaped(const QString &text)
{
    // Escaping has to come before the line breaks are replaced, or the inserted <br/> tags would
    // be escaped themselves.
    QString out = text.toHtmlEscaped();
    // CRLF goes first so that it yields one break; handled as separate characters it would give
    // two.
    out.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    out.replace(QLatin1Char('\r'), QLatin1String("<br/>"));
    return out;
}

LocalStamp LocalStamp::of(const DateTime &dt)
{
    // Day and time are taken from one converted value, so they agree near midnight and across
    // clock changes.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(dt.millisecondsSinceEpoch(), Qt::LocalTime);
    return {local.date(), local.time()};
}

QString LocalStamp::isoDay() const
{
    // The leading :: picks the file's own helper; the plain name would find this member function,
    // which takes no argument.
    return ::isoDay(day);
}

QString LocalStamp::isoTime() const
{
    return ::isoTime(time);
}

QString LocalStamp::longDay() const
{
    // The locale is fixed so that day and month names do not follow the system language.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.dayName(day.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(", ") +
           us.monthName(day.month(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(day.day()) +
           QStringLiteral(", ") + QString::number(day.year());
}

QString utcTimestamp(const DateTime &dt)
{
    const QDateTime q = QDateTime::fromMSecsSinceEpoch(dt.millisecondsSinceEpoch(), Qt::UTC);
    // Milliseconds are dropped, not rounded: 05:42:10.900 is written as 05:42:10Z.
    return ::isoDay(q.date()) + QLatin1Char('T') + ::isoTime(q.time()) + QLatin1Char('Z');
}

QString measuresLine(const Catch &c, UnitSystem unitSystem)
{
    QStringList parts;
    if (c.species && !c.species->trimmed().isEmpty())
        parts << c.species->trimmed();
    // Non-finite measures are skipped like absent ones. With nothing left the result is empty,
    // which writeGpx uses to leave out the description.
    if (c.weightGrams && std::isfinite(*c.weightGrams))
        parts << formatWeight(unitSystem, *c.weightGrams);
    if (c.lengthMm && std::isfinite(*c.lengthMm))
        parts << formatLength(unitSystem, *c.lengthMm);
    return parts.join(QStringLiteral(", "));
}

QString weatherLine(const FishingTrip &trip, UnitSystem unitSystem)
{
    QStringList parts;
    if (trip.conditions && !trip.conditions->trimmed().isEmpty())
        parts << trip.conditions->trimmed();
    // A range needs both temperatures; with only one known, that one is shown alone.
    if (trip.temperatureLowCelsius && trip.temperatureHighCelsius)
        parts << formatTemperatureRange(unitSystem, *trip.temperatureLowCelsius, *trip.temperatureHighCelsius);
    else if (trip.temperatureHighCelsius)
        parts << formatTemperature(unitSystem, *trip.temperatureHighCelsius);
    else if (trip.temperatureLowCelsius)
        parts << formatTemperature(unitSystem, *trip.temperatureLowCelsius);
    if (trip.windSpeedKmh) {
        QString wind = QStringLiteral("wind ") + formatWindSpeed(unitSystem, *trip.windSpeedKmh);
        // The direction is only added to a known speed; a trip with a direction but no speed shows
        // no wind at all.
        if (trip.windDirectionDegrees)
            wind += QLatin1Char(' ') + windDirectionToCompass(*trip.windDirectionDegrees);
        parts << wind;
    }
    if (trip.pressureHpa)
        parts << formatPressure(*trip.pressureHpa);
    if (trip.humidityPercent)
        parts << formatHumidity(*trip.humidityPercent);
    if (trip.precipitationMm)
        parts << formatPrecipitation(*trip.precipitationMm);
    return parts.join(QStringLiteral(", "));
}

} // namespace exporttext
