#pragma once
// Text helpers shared by the export writers (internal to src/core/export).

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

#include "export/journal_export.h"
#include "utils/dates.h"

namespace exporttext {

// Buffers the output and writes it to the device in large pieces; throws ExportError when the
// device refuses a write.
class Sink {
public:
    explicit Sink(QIODevice &device) : m_device(device) { m_buffer.reserve(kChunk + 4096); }
    ~Sink() = default;
    Sink &operator<<(const QByteArray &bytes)
    {
        m_buffer.append(bytes);
        flushIfFull();
        return *this;
    }
    Sink &operator<<(const char *text)
    {
        m_buffer.append(text);
        flushIfFull();
        return *this;
    }
    Sink &operator<<(const QString &text) { return *this << text.toUtf8(); }
    void flush();

private:
    static constexpr qsizetype kChunk = 64 * 1024;
    void flushIfFull()
    {
        if (m_buffer.size() >= kChunk)
            flush();
    }
    QIODevice &m_device;
    QByteArray m_buffer;
};

// Drives the progress callback; false once the caller asked to stop.
class Progress {
public:
    Progress(const ExportOptions &options, qsizetype total) : m_callback(options.progress), m_total(total) {}
    // After each record; asks the callback every kStep records.
    bool step(qsizetype done)
    {
        if (m_callback && done % kStep == 0)
            return m_callback(done, m_total);
        return true;
    }
    bool finish(qsizetype done) { return !m_callback || m_callback(done, m_total); }

private:
    static constexpr qsizetype kStep = 256;
    std::function<bool(qsizetype, qsizetype)> m_callback;
    qsizetype m_total;
};

// A coordinate with exactly 7 decimals: "53.2712345", "-8.0000000".
QByteArray coordinate(double degrees);
// The shortest text that reads back as the same number, '.' as decimal point ("2500", "12.5");
// empty for an absent or non-finite value.
QByteArray number(std::optional<double> value);
// XML character data / attribute value: & < > " ' escaped, CR kept as a reference, other control
// characters XML 1.0 does not allow replaced by blanks.
QString xmlEscaped(const QString &text);
// HTML text for a KML balloon: & < > " escaped, line breaks as <br/>.
QString htmlEscaped(const QString &text);

// A date-time's local calendar day and wall-clock time, converted once per record.
struct LocalStamp {
    QDate day;
    QTime time;
    static LocalStamp of(const DateTime &dt);
    QString isoDay() const;  // "2024-05-18"
    QString isoTime() const; // "06:42:10"
    QString longDay() const; // "Sat, May 18, 2024" (US English)
};
// The instant in UTC, "2024-05-18T05:42:10Z" (whole seconds).
QString utcTimestamp(const DateTime &dt);

// "Pike, 2.50 kg, 85.0 cm": species and measures of a catch, absent ones left out.
QString measuresLine(const Catch &c, UnitSystem unitSystem);
// "Partly cloudy, 7°C / 14°C, wind 20.0 km/h NE, 1013 hPa, 80%, 1.2 mm" (present fields only).
QString weatherLine(const FishingTrip &trip, UnitSystem unitSystem);

ExportResult writeCsv(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options);
ExportResult writeGpx(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options);
ExportResult writeKml(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options);
ExportResult writeGeoJson(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options);

} // namespace exporttext
