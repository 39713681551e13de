// KML 2.2: one Folder per trip day, one Placemark per catch with an HTML description balloon.
#include "export/export_text.h"

#include "utils/units.h"

namespace exporttext {
namespace {

// The label goes into the markup as it stands, so it must be plain text without special
// characters; the value is escaped here.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td><b>") + label + QStringLiteral("</b></td><td>") + htmlEscaped(value) +
           QStringLiteral("</td></tr>");
}

// Missing and blank values add no row, which lets balloon() leave out the table when nothing is
// known.
void addRow(QString &table, const QString &label, const std::optional<QString> &value)
{
    if (value && !value->trimmed().isEmpty())
        table += row(label, *value);
}

// The result is HTML, which writeKml escapes once more as XML text. An ampersand in the title is
// therefore escaped twice, once for each layer, and dropping either step would break the balloon
// or the document.
QString balloon(const ExportRecord &r, const LocalStamp &when, const QString &longDay, const QString &weather,
                UnitSystem unitSystem)
{
    const Catch &c = r.catchRecord;
    // Five characters keep the hours and minutes of an ISO time: 14:05:09 shows as 14:05.
    QString html = QStringLiteral("<h3>") + htmlEscaped(c.title) + QStringLiteral("</h3><p>") + longDay +
                   QLatin1Char(' ') + when.isoTime().left(5) + QStringLiteral("</p>");
    QString table;
    addRow(table, QStringLiteral("Species"), c.species);
    if (c.weightGrams)
        table += row(QStringLiteral("Weight"), formatWeight(unitSystem, *c.weightGrams));
    if (c.lengthMm)
        table += row(QStringLiteral("Length"), formatLength(unitSystem, *c.lengthMm));
    addRow(table, QStringLiteral("Method"), c.method);
    addRow(table, QStringLiteral("Bait"), c.bait);
    addRow(table, QStringLiteral("Rig"), c.rig);
    addRow(table, QStringLiteral("Venue"), r.venue());
    if (!weather.isEmpty())
        table += row(QStringLiteral("Weather"), weather);
    if (!table.isEmpty())
        html += QStringLiteral("<table>") + table + QStringLiteral("</table>");
    if (c.description && !c.description->trimmed().isEmpty())
        html += QStringLiteral("<p>") + htmlEscaped(*c.description) + QStringLiteral("</p>");
    if (!c.imagePaths.isEmpty())
        html += QStringLiteral("<p>") + QString::number(c.photoCount()) +
                (c.photoCount() == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) + QStringLiteral("</p>");
    return html;
}

// Gives the day with the venue, the day with "(no trip)", or the bare day when there is a trip
// without a venue. The text is not escaped here; the caller does that.
QString folderName(const ExportRecord &r, const QString &longDay)
{
    QString name = QStringLiteral("Trip ") + longDay;
    if (const auto venue = r.venue())
        name += QStringLiteral(" — ") + *venue;
    else if (!r.trip)
        name += QStringLiteral(" (no trip)");
    return name;
}

} // namespace

// Writes to the sink as it walks the records, with at most one folder open at a time. KML puts
// longitude before latitude in its coordinates, so the two must not be swapped into the more usual
// order.
ExportResult writeKml(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options)
{
    Progress progress(options, records.size());
    ExportResult result;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n"
        << "  <name>" << xmlEscaped(options.documentName) << "</name>\n";
    // Records come oldest first, so the catches of one day follow each other.
    QDate openDay;
    QString openLongDay;
    QString openWeather; // of the day's trip
    bool folderOpen = false;
    qsizetype done = 0;
    for (const ExportRecord &r : records) {
        ++done;
        // A catch without a position is counted but opens no folder, so a day made up of such
        // catches does not appear at all. It still counts in `done`, which keeps the progress in
        // step with records.size().
        if (!r.hasPosition()) {
            ++result.withoutPosition;
        } else {
            const Catch &c = r.catchRecord;
            const LocalStamp when = LocalStamp::of(c.date);
            // A change of day closes the open folder and starts the next: positioned catches on 3,
            // 3 and 5 May give two folders. Unsorted records could open a second folder for the
            // same day. The folderOpen test makes the first positioned record open one whatever
            // its day, as openDay starts out invalid.
            if (!folderOpen || when.day != openDay) {
                openDay = when.day;
                openLongDay = when.longDay();
                if (folderOpen)
                    out << "  </Folder>\n";
                QString folder = QStringLiteral("  <Folder>\n    <name>") + xmlEscaped(folderName(r, openLongDay)) +
                                 QStringLiteral("</name>\n");
                // Worked out once per folder and reused by each balloon in it. A day without a
                // trip resets it to empty, so the weather of the previous day does not carry over.
                openWeather = r.trip ? weatherLine(*r.trip, options.unitSystem) : QString();
                if (!openWeather.isEmpty())
                    folder += QStringLiteral("    <description>") + xmlEscaped(openWeather) +
                              QStringLiteral("</description>\n");
                out << folder;
                folderOpen = true;
            }
            // Children in the order of the KML 2.2 schema: name, description, TimeStamp, Point.
            out << QStringLiteral("    <Placemark>\n      <name>") + xmlEscaped(c.title) +
                       QStringLiteral("</name>\n      <description>") + xmlEscaped(balloon(r, when, openLongDay, openWeather, options.unitSystem)) +
                       QStringLiteral("</description>\n      <TimeStamp><when>") + utcTimestamp(c.date) +
                       QStringLiteral("</when></TimeStamp>\n      <Point><coordinates>") +
                       QString::fromLatin1(coordinate(c.longitude)) + QLatin1Char(',') +
                       QString::fromLatin1(coordinate(c.latitude)) +
                       QStringLiteral("</coordinates></Point>\n    </Placemark>\n");
            ++result.exported;
        }
        // Asked after every record, skipped ones included. Stopping here returns before the
        // closing tags are written, so the output of a cancelled run is not a complete document.
        if (!progress.step(done)) {
            result.cancelled = true;
            return result;
        }
    }
    // When no record has a position, no folder was opened and the document is written with just
    // its name.
    if (folderOpen)
        out << "  </Folder>\n";
    out << "</Document>\n</kml>\n";
    // The run can still be reported as cancelled at this point, although the whole document has
    // already gone to the sink.
    result.cancelled = !progress.finish(done);
    return result;
}

} // namespace exporttext
