#pragma once
// Journal export: the selected catches (see journal_selection.h) written as CSV (RFC 4180), GPX 1.1,
// KML 2.2 or GeoJSON (RFC 7946). Writers stream into a QIODevice; numbers always use '.' as the
// decimal point and coordinates carry 7 decimals, whatever the locale.
//
// CSV: one row per catch (header row, CRLF line ends, UTF-8 without byte-order mark).
// GPX: one waypoint per catch: name, time in UTC, the notes as comment, species and measures as
//      description.
// KML: one Folder per trip day (the day's trip with its venue and weather), one Placemark per catch
//      with an HTML description balloon.
// GeoJSON: a FeatureCollection of Point features, [longitude, latitude], with the catch's fields,
//      its venue and the day's weather as properties.
// Catches whose position is not a finite number have empty coordinates in CSV, a null geometry in
// GeoJSON, and are left out of GPX and KML (counted in ExportResult::withoutPosition).

#include <QIODevice>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

#include "export/journal_selection.h"
#include "models/unit_system.h"

enum class ExportFormat { csv, gpx, kml, geojson };

// "csv", "gpx", "kml", "geojson" (lower case only).
std::optional<ExportFormat> exportFormatFromName(const QString &name);
QString exportFormatName(ExportFormat format);
// ".csv", ".gpx", ".kml", ".geojson"
QString exportFileSuffix(ExportFormat format);

struct ExportOptions {
    // How weights, lengths and weather are shown in GPX descriptions and KML balloons. CSV and
    // GeoJSON always carry the stored metric values.
    UnitSystem unitSystem = UnitSystem::metric;
    QString documentName = QStringLiteral("Lunkerlog journal");
    // Called with (catches handled, catches in all) every few hundred catches and once at the end.
    // Returning false stops the export; the output is then incomplete.
    std::function<bool(qsizetype done, qsizetype total)> progress;
};

struct ExportResult {
    qsizetype exported = 0;        // catches written
    qsizetype withoutPosition = 0; // catches left out of GPX or KML for want of a position
    bool cancelled = false;
};

// The device could not be written (disk full, closed pipe) or the file could not be made.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Writes `records` to `device` (open for writing) in `format`. Throws ExportError when a write fails.
ExportResult writeJournalExport(QIODevice &device, ExportFormat format, const QList<ExportRecord> &records,
                                const ExportOptions &options = {});

// Writes the export to `<path>.part` and renames it to `path` (replacing an older file) once it is
// complete. A failed or cancelled export leaves no file behind and an existing `path` unchanged.
ExportResult exportJournalToFile(const QString &path, ExportFormat format, const QList<ExportRecord> &records,
                                 const ExportOptions &options = {});

// exportJournalToFile on a worker thread (for the settings screen): the task resumes on the
// caller's thread with the result or the error; `options.progress` is called on the worker thread.
QCoro::Task<ExportResult> exportJournalToFileInBackground(QString path, ExportFormat format, QList<ExportRecord> records,
                                                          ExportOptions options);

// "Exported 1 catch", "Exported 12 catches".
QString exportedMessage(qsizetype count);
