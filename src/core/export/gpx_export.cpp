// GPX 1.1: one waypoint per catch.
#include "export/export_text.h"

namespace exporttext {

ExportResult writeGpx(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options)
{
    Progress progress(options, records.size());
    ExportResult result;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"Lunkerlog\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
        << "  <metadata><name>" << xmlEscaped(options.documentName) << "</name></metadata>\n";
    // `done` counts every record looked at, while result.exported counts only waypoints written.
    // With 3 catches, one of them without a position, done ends at 3, exported at 2 and
    // withoutPosition at 1. Progress needs `done`, or it would never reach the total.
    qsizetype done = 0;
    for (const ExportRecord &r : records) {
        ++done;
        if (!r.hasPosition()) {
            ++result.withoutPosition;
        } else {
            const Catch &c = r.catchRecord;
            // Children in the order of the GPX 1.1 schema: time, name, cmt, desc, type.
            QString wpt = QStringLiteral("  <wpt lat=\"") + QString::fromLatin1(coordinate(c.latitude)) +
                          QStringLiteral("\" lon=\"") + QString::fromLatin1(coordinate(c.longitude)) +
                          QStringLiteral("\">\n    <time>") + utcTimestamp(c.date) + QStringLiteral("</time>\n") +
                          QStringLiteral("    <name>") + xmlEscaped(c.title) + QStringLiteral("</name>\n");
            if (c.description && !c.description->isEmpty())
                wpt += QStringLiteral("    <cmt>") + xmlEscaped(*c.description) + QStringLiteral("</cmt>\n");
            // The line is empty when the catch has no species, weight or length to show; the
            // element is then left out, not written empty.
            const QString desc = measuresLine(c, options.unitSystem);
            if (!desc.isEmpty())
                wpt += QStringLiteral("    <desc>") + xmlEscaped(desc) + QStringLiteral("</desc>\n");
            wpt += QStringLiteral("    <type>Catch</type>\n  </wpt>\n");
            out << wpt;
            ++result.exported;
        }
        // This runs for skipped catches too, so a long stretch without positions still reports
        // progress and can be cancelled. Returning here omits the closing gpx tag.
        if (!progress.step(done)) {
            result.cancelled = true;
            return result;
        }
    }
    out << "</gpx>\n";
    // A false answer to this last call marks a complete document as cancelled, and
    // exportJournalToFile then discards it.
    result.cancelled = !progress.finish(done);
    return result;
}

} // namespace exporttext
