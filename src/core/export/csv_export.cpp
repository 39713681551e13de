// CSV (RFC 4180): UTF-8, a header row, CRLF after every record; a field holding a comma, a double
// quote, CR or LF is enclosed in double quotes with its quotes doubled.
// A text field that begins with =, +, -, @, tab or CR would be taken for a formula by spreadsheet
// applications (a title from a file name, a venue name from the shared catalogue): it is written
// with a leading apostrophe, which they show as text. Numbers are written as numbers.
#include "export/export_text.h"

namespace exporttext {
namespace {

const char *const kHeader = "date,time,title,species,weight_g,length_mm,method,bait,rig,description,"
                            "latitude,longitude,venue,temperature_high_c,temperature_low_c,weather_code,"
                            "conditions,wind_speed_kmh,wind_direction_deg,pressure_hpa,humidity_percent,"
                            "precipitation_mm,photos\r\n";

QByteArray field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty()) {
        const char first = bytes.front();
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r')
            bytes.prepend('\'');
    }
    bool quote = false;
    for (const char ch : bytes) {
        if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

QByteArray field(const std::optional<QString> &text)
{
    return text ? field(*text) : QByteArray();
}

} // namespace

ExportResult writeCsv(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options)
{
    Progress progress(options, records.size());
    ExportResult result;
    out << kHeader;
    QByteArray row;
    for (const ExportRecord &r : records) {
        const Catch &c = r.catchRecord;
        const std::optional<FishingTrip> &t = r.trip;
        row.clear();
        const LocalStamp when = LocalStamp::of(c.date);
        row += field(when.isoDay()) + ',' + field(when.isoTime()) + ',' + field(c.title) + ',' +
               field(c.species) + ',' + number(c.weightGrams) + ',' + number(c.lengthMm) + ',' + field(c.method) +
               ',' + field(c.bait) + ',' + field(c.rig) + ',' + field(c.description) + ',';
        if (r.hasPosition())
            row += coordinate(c.latitude) + ',' + coordinate(c.longitude) + ',';
        else
            row += ",,";
        row += field(r.venue()) + ',';
        if (t) {
            row += number(t->temperatureHighCelsius) + ',' + number(t->temperatureLowCelsius) + ',' +
                   (t->weatherCode ? QByteArray::number(*t->weatherCode) : QByteArray()) + ',' +
                   field(t->conditions) + ',' + number(t->windSpeedKmh) + ',' + number(t->windDirectionDegrees) +
                   ',' + number(t->pressureHpa) + ',' + number(t->humidityPercent) + ',' +
                   number(t->precipitationMm) + ',';
        } else {
            row += ",,,,,,,,,";
        }
        row += field(c.imagePaths.join(QLatin1Char(';'))) + "\r\n";
        out << row;
        ++result.exported;
        if (!progress.step(result.exported)) {
            result.cancelled = true;
            return result;
        }
    }
    result.cancelled = !progress.finish(result.exported);
    return result;
}

} // namespace exporttext
