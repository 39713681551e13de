/*
 * Exports journal catches as CSV, GPX, KML and GeoJSON and reads the output back with separate
 * readers: a strict CSV parser, Qt's XML reader, the nlohmann JSON parser and the gpsbabel
 * program. The usual path is to build catches and trips, let selectForExport order them and join
 * each catch to the trip of its day, and then write the records to memory or to a file. Several
 * tests share the records of tricky() and rely on their order and texts. The default locale set in
 * initTestCase holds for the whole run.
 */
#include <QtTest>

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "export/journal_export.h"
#include "utils/coro.h"

namespace {

// Species, weight, length and the other optional fields stay unset, so a test can check how absent
// values are written.
Catch makeCatch(const QString &id, const QString &title, const DateTime &date, double lat, double lon)
{
    Catch c;
    c.id = id;
    c.title = title;
    c.date = date;
    c.latitude = lat;
    c.longitude = lon;
    return c;
}

FishingTrip makeTrip(const DateTime &day, std::optional<QString> venue)
{
    FishingTrip t;
    t.id = QStringLiteral("trip-") + day.toIso8601();
    t.date = day;
    t.venueName = std::move(venue);
    return t;
}

// RFC 4180: records end with CRLF; a quoted field may hold commas, CR, LF and doubled quotes.
// Fails (returns nothing) on a bare LF or CR outside quotes or a quote inside an unquoted field.
std::optional<QList<QStringList>> parseCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // inQuotes is true between the opening and the closing quote. quoted remembers that the field
    // began with a quote, so that text after the closing one is refused. fieldStarted tells a
    // quote that opens a field from one in the middle of it.
    bool quoted = false, inQuotes = false, fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (inQuotes) {
            if (ch == u'"') {
                // Two quotes in a row inside a quoted field stand for one: "a ""b""" reads as a
                // "b". The length test comes first because the closing quote may be the last
                // character of the text.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += ch;
            }
            // Inside quotes, commas and line ends are data, so the checks for separators below
            // must not see them.
            continue;
        }
        if (ch == u'"') {
            if (fieldStarted)
                return std::nullopt;
            inQuotes = quoted = fieldStarted = true;
        } else if (ch == u',') {
            // An empty field is stored as well: a,,b gives three fields, so later columns keep
            // their places.
            row << field;
            field.clear();
            quoted = fieldStarted = false;
        } else if (ch == u'\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != u'\n')
                return std::nullopt;
            // Steps over the LF that was just checked; otherwise the next round would take it for
            // a bare one and fail.
            ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            quoted = fieldStarted = false;
        } else if (ch == u'\n') {
            return std::nullopt;
        } else {
            if (quoted)
                return std::nullopt; // text after a closing quote
            field += ch;
            fieldStarted = true;
        }
    }
    if (inQuotes || !field.isEmpty() || !row.isEmpty())
        return std::nullopt; // the last record must end with CRLF
    return rows;
}

// Writes the export into memory and returns the bytes. The result pointer is optional, for callers
// that also want the counts.
QByteArray exportBytes(ExportFormat format, const QList<ExportRecord> &records, ExportResult *result = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ExportResult r = writeJournalExport(buffer, format, records);
    if (result)
        *result = r;
    return buffer.data();
}

// A file that cannot be opened gives an empty array, which then fails the caller's check of the
// first bytes.
QByteArray readStart(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
}

struct Waypoint {
    QString name;
    double lat = 0;
    double lon = 0;
};

// Reads the waypoints of a GPX file that gpsbabel wrote.
QList<Waypoint> readGpx(const QByteArray &gpx)
{
    QList<Waypoint> points;
    QXmlStreamReader xml(gpx);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("wpt")) {
            Waypoint w;
            w.lat = xml.attributes().value("lat").toDouble();
            w.lon = xml.attributes().value("lon").toDouble();
            // Reads on to the end of this waypoint, so the name may stand anywhere among its
            // children. The atEnd() test stops the loop when the file breaks off inside a
            // waypoint.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("wpt")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("name"))
                    w.name = xml.readElementText();
            }
            points << w;
        }
    }
    // An error anywhere discards all points, so a file that was read halfway cannot pass for a
    // short one.
    return xml.hasError() ? QList<Waypoint>{} : points;
}

} // namespace

class TestJournalExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void selection_data();
    void selection();
    void selectionOrdersAndJoinsTrips();
    void csvReadsBack();
    void csvFormulaTextsStayText_data();
    void csvFormulaTextsStayText();
    void geoJsonReadsBack();
    void gpsbabelReadsGpxAndKml_data();
    void gpsbabelReadsGpxAndKml();
    void kmlFoldersPerTripDay();
    void cancelledFileExportLeavesNoFile();
    void failedWriteRaises();

private:
    QList<ExportRecord> tricky() const;
};

// Runs once before the other tests. A number written through the default locale would now come out
// as "850,5" and fail the comparison with "850.5" in csvReadsBack.
void TestJournalExport::initTestCase()
{
    // Numbers must use '.' whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Catches whose texts need quoting and escaping, one without a position.
QList<ExportRecord> TestJournalExport::tricky() const
{
    Catch a = makeCatch("a", QStringLiteral("Pike, \"big\" one"), DateTime::local(2024, 5, 18, 6, 42, 10), 53.2712345,
                        -9.0512345);
    a.species = QStringLiteral("Pike");
    a.weightGrams = 2500;
    a.lengthMm = 850.5;
    // One text holds a comma, both kinds of line end, quotes, the characters special to XML and a
    // control character. XML 1.0 cannot carry that last one even when escaped, whereas CSV and
    // JSON are expected to return the text exactly.
    a.description = QStringLiteral("Line one, with comma\r\nline \"two\"\nline three & <four> 'five' \x01 end");
    a.imagePaths = {QStringLiteral("photos/2024/05/x.jpg"), QStringLiteral("photos/2024/05/y.jpg")};
    // This catch has a southern latitude, an eastern longitude, a title outside ASCII and no
    // weight, to complement the first one.
    Catch b = makeCatch("b", QStringLiteral("Perch ünd Barsch"), DateTime::local(2024, 5, 18, 7, 0, 0), -33.8567844,
                        151.2152967);
    b.species = QStringLiteral("Perch");
    b.bait = QStringLiteral("worm, maggot"); // a comma and no quote
    // Only the latitude is missing; the longitude of 10 is valid. One missing coordinate is enough
    // for the catch to count as having no position.
    Catch nowhere = makeCatch("n", QStringLiteral("No position"), DateTime::local(2024, 6, 1, 12, 0, 0),
                              std::numeric_limits<double>::quiet_NaN(), 10.0);
    // The trip's day is 18 May, so it joins the first two catches. The third, of 1 June, stays
    // without a trip.
    FishingTrip trip = makeTrip(DateTime::local(2024, 5, 18), QStringLiteral("Lough Corrib"));
    trip.temperatureHighCelsius = 14.5;
    trip.temperatureLowCelsius = 6;
    trip.weatherCode = 3;
    trip.conditions = QStringLiteral("Overcast");
    trip.windSpeedKmh = 20;
    trip.windDirectionDegrees = 45;
    // The records come back by time, so the tests can rely on index 0 for the pike, 1 for the
    // perch and 2 for the catch without a position.
    return selectForExport({a, b, nowhere}, {trip}, {});
}

void TestJournalExport::selection_data()
{
    QTest::addColumn<ExportSelection>("selection");
    QTest::addColumn<QStringList>("ids");
    // Each helper sets one end of the range and leaves the other open.
    auto from = [](int y, int m, int d) { ExportSelection s; s.from = QDate(y, m, d); return s; };
    auto to = [](int y, int m, int d) { ExportSelection s; s.to = QDate(y, m, d); return s; };
    ExportSelection range;
    range.from = QDate(2024, 3, 31);
    range.to = QDate(2024, 3, 31);
    ExportSelection species;
    // Blanks around the species and its letter case are ignored, so this finds "Pike" and "pike".
    // The venue below is also matched regardless of case.
    species.species = QStringLiteral("  pIKE ");
    ExportSelection venue;
    venue.venue = QStringLiteral("lough corrib");
    ExportSelection both = range;
    both.species = QStringLiteral("perch");
    QTest::newRow("everything") << ExportSelection{} << QStringList{"early", "dstStart", "dstEnd", "late", "nextDay"};
    // Local days: 2024-03-31 is the day the clocks go forward in Dublin.
    QTest::newRow("from is inclusive") << from(2024, 3, 31) << QStringList{"dstStart", "dstEnd", "late", "nextDay"};
    QTest::newRow("to is inclusive") << to(2024, 3, 31) << QStringList{"early", "dstStart", "dstEnd", "late"};
    QTest::newRow("one day") << range << QStringList{"dstStart", "dstEnd", "late"};
    QTest::newRow("species, any case") << species << QStringList{"early", "dstEnd"};
    QTest::newRow("venue of the trip") << venue << QStringList{"dstStart", "dstEnd", "late"};
    // Three catches fall on that day, but one is a pike and one has no species, which leaves the
    // perch.
    QTest::newRow("range and species") << both << QStringList{"dstStart"};
    QTest::newRow("nothing") << from(2025, 1, 1) << QStringList{};
}

void TestJournalExport::selection()
{
    QFETCH(ExportSelection, selection);
    QFETCH(QStringList, ids);
    // This catch is one second before the chosen day begins, and nextDay lies exactly on the
    // midnight that ends it, so both limits are tested at their edges.
    Catch early = makeCatch("early", "t", DateTime::local(2024, 3, 30, 23, 59, 59), 1, 1);
    early.species = QStringLiteral("Pike");
    Catch dstStart = makeCatch("dstStart", "t", DateTime::local(2024, 3, 31, 0, 0, 0), 1, 1);
    dstStart.species = QStringLiteral("Perch");
    // In Dublin this day has only 23 hours. An end reckoned as the start plus 24 hours would fall
    // at 01:00 on 1 April and wrongly let nextDay in.
    Catch dstEnd = makeCatch("dstEnd", "t", DateTime::local(2024, 3, 31, 3, 0, 0), 1, 1);
    dstEnd.species = QStringLiteral("pike");
    const Catch late = makeCatch("late", "t", DateTime::local(2024, 3, 31, 23, 59, 59), 1, 1); // no species
    const Catch nextDay = makeCatch("nextDay", "t", DateTime::local(2024, 4, 1, 0, 0, 0), 1, 1);
    const QList<FishingTrip> trips{makeTrip(DateTime::local(2024, 3, 31), QStringLiteral("Lough Corrib")),
                                   makeTrip(DateTime::local(2024, 4, 1), std::nullopt)};
    QStringList got;
    // The catches go in newest first and are expected oldest first, so each row also checks the
    // sorting.
    for (const ExportRecord &r : selectForExport({nextDay, late, dstEnd, dstStart, early}, trips, selection))
        got << r.catchRecord.id;
    QCOMPARE(got, ids);
}

void TestJournalExport::selectionOrdersAndJoinsTrips()
{
    const Catch first = makeCatch("1", "t", DateTime::local(2024, 5, 18, 6), 1, 1);
    const Catch second = makeCatch("2", "t", DateTime::local(2024, 5, 18, 6), 1, 1); // same time: journal order
    const Catch older = makeCatch("0", "t", DateTime::local(2024, 5, 17, 23), 1, 1);
    // The trip's own time is not midnight; its day is what counts. The first trip of a day wins.
    const FishingTrip trip = makeTrip(DateTime::local(2024, 5, 18, 14), QStringLiteral("A"));
    // This trip has an earlier time than the other but a later place in the list. Its venue "B"
    // must not appear, which shows that the place in the list decides.
    const FishingTrip duplicate = makeTrip(DateTime::local(2024, 5, 18), QStringLiteral("B"));
    const QList<ExportRecord> records = selectForExport({first, second, older}, {trip, duplicate}, {});
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).catchRecord.id, QStringLiteral("0"));
    // The catch of 17 May at 23:00 has no trip on its own day and must not be given that of the
    // next.
    QVERIFY(!records.at(0).trip);
    QCOMPARE(records.at(1).catchRecord.id, QStringLiteral("1"));
    QCOMPARE(records.at(2).catchRecord.id, QStringLiteral("2"));
    QCOMPARE(records.at(1).venue(), std::optional<QString>(QStringLiteral("A")));
    // A venue of blanks is no venue.
    const FishingTrip blank = makeTrip(DateTime::local(2024, 5, 17), QStringLiteral("  "));
    // The day does have a trip this time, but venue() still reports nothing.
    QVERIFY(!selectForExport({older}, {blank}, {}).first().venue());
}

void TestJournalExport::csvReadsBack()
{
    const QList<ExportRecord> records = tricky();
    ExportResult result;
    const QByteArray bytes = exportBytes(ExportFormat::csv, records, &result);
    // CSV keeps the catch without a position; only its coordinate fields are empty.
    QCOMPARE(result.exported, 3);
    const auto rows = parseCsv(bytes);
    QVERIFY2(rows, bytes.constData());
    // One header row and three catches. The line ends inside the description must not add rows.
    QCOMPARE(rows->size(), 4);
    const QStringList header = rows->at(0);
    QCOMPARE(header.first(), QStringLiteral("date"));
    for (const QStringList &row : *rows)
        QCOMPARE(row.size(), header.size());
    // Cells are looked up by column name, so the checks do not depend on the column order. The
    // name must exist in the header, since a failed lookup gives -1, which is no valid index.
    auto cell = [&](int row, const char *column) { return rows->at(row).at(header.indexOf(QLatin1String(column))); };
    QCOMPARE(cell(1, "title"), QStringLiteral("Pike, \"big\" one"));
    // The whole description must return unchanged, with its CRLF, its bare LF, the quotes and the
    // control character.
    QCOMPARE(cell(1, "description"), records.at(0).catchRecord.description.value());
    // The catch's local time is split over two columns, date and time.
    QCOMPARE(cell(1, "date"), QStringLiteral("2024-05-18"));
    QCOMPARE(cell(1, "time"), QStringLiteral("06:42:10"));
    QCOMPARE(cell(1, "latitude"), QStringLiteral("53.2712345"));
    QCOMPARE(cell(1, "longitude"), QStringLiteral("-9.0512345"));
    QCOMPARE(cell(1, "weight_g"), QStringLiteral("2500"));
    QCOMPARE(cell(1, "length_mm"), QStringLiteral("850.5"));
    QCOMPARE(cell(1, "venue"), QStringLiteral("Lough Corrib"));
    QCOMPARE(cell(1, "temperature_high_c"), QStringLiteral("14.5"));
    QCOMPARE(cell(1, "weather_code"), QStringLiteral("3"));
    QCOMPARE(cell(1, "conditions"), QStringLiteral("Overcast"));
    // Several photos share one field, joined with semicolons.
    QCOMPARE(cell(1, "photos"), QStringLiteral("photos/2024/05/x.jpg;photos/2024/05/y.jpg"));
    QCOMPARE(cell(2, "title"), QStringLiteral("Perch ünd Barsch"));
    QCOMPARE(cell(2, "species"), QStringLiteral("Perch"));
    QCOMPARE(cell(2, "bait"), QStringLiteral("worm, maggot"));
    // An absent weight gives an empty field, not 0.
    QCOMPARE(cell(2, "weight_g"), QString());
    // The third catch has no trip and no position: empty fields, not "nan".
    QCOMPARE(cell(3, "latitude"), QString());
    QCOMPARE(cell(3, "venue"), QString());
    QCOMPARE(cell(3, "conditions"), QString());
}

void TestJournalExport::csvFormulaTextsStayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    // Spreadsheet programs take a cell that starts with such a character for a formula. The
    // apostrophe in front makes it plain text. The expected cell is the one after CSV parsing, so
    // doubled quotes do not show in it.
    QTest::newRow("=") << "=HYPERLINK(\"http://x.example\",\"pike\")" << "'=HYPERLINK(\"http://x.example\",\"pike\")";
    QTest::newRow("+") << "+353 87 1234567" << "'+353 87 1234567";
    // A text that starts with a minus gets the apostrophe, but the longitude of -9.05 checked in
    // the test does not: the rule is for text columns.
    QTest::newRow("-") << "-2+3" << "'-2+3";
    QTest::newRow("@") << "@SUM(A1:A9)" << "'@SUM(A1:A9)";
    QTest::newRow("tab") << "\t=1" << "'\t=1";
    // The field must also be quoted, because parseCsv refuses a CR outside quotes that has no LF
    // after it.
    QTest::newRow("CR") << "\r=1" << "'\r=1";
    // Only the first character matters; an equals sign further on changes nothing.
    QTest::newRow("inside is fine") << "Pike = 3 kg" << "Pike = 3 kg";
    // A text that already starts with an apostrophe does not get a second one.
    QTest::newRow("apostrophe kept") << "'quoted" << "'quoted";
}

void TestJournalExport::csvFormulaTextsStayText()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    // A title and a venue from outside (a file name, the shared catalogue).
    Catch c = makeCatch("f", text, DateTime::local(2024, 5, 18, 7), 53.25, -9.05);
    // The same text goes in as the catch's title and as the trip's venue, so one row checks both
    // columns.
    const QList<ExportRecord> records =
        selectForExport({c}, {makeTrip(DateTime::local(2024, 5, 18), text)}, {});
    const auto rows = parseCsv(exportBytes(ExportFormat::csv, records));
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    const QStringList header = rows->at(0);
    QCOMPARE(rows->at(1).at(header.indexOf("title")), cell);
    QCOMPARE(rows->at(1).at(header.indexOf("venue")), cell);
    // Numbers stay numbers.
    QCOMPARE(rows->at(1).at(header.indexOf("longitude")), QStringLiteral("-9.0500000"));
}

void TestJournalExport::geoJsonReadsBack()
{
    const QList<ExportRecord> records = tricky();
    // parse() throws on malformed JSON, so the checks below run only on a document that is well
    // formed as a whole.
    const auto json = nlohmann::json::parse(exportBytes(ExportFormat::geojson, records).toStdString());
    QCOMPARE(json["type"].get<std::string>(), std::string("FeatureCollection"));
    const auto &features = json["features"];
    // The catch without a position is kept as a feature with null geometry, hence three and not
    // two.
    QCOMPARE(int(features.size()), 3);
    // The loop stops before the third feature, which has no coordinates to read.
    for (int i = 0; i < 2; ++i) {
        const Catch &c = records.at(i).catchRecord;
        const auto &f = features[i];
        QCOMPARE(f["type"].get<std::string>(), std::string("Feature"));
        QCOMPARE(f["geometry"]["type"].get<std::string>(), std::string("Point"));
        // RFC 7946: longitude first.
        QVERIFY(std::abs(f["geometry"]["coordinates"][0].get<double>() - c.longitude) < 1e-7);
        QVERIFY(std::abs(f["geometry"]["coordinates"][1].get<double>() - c.latitude) < 1e-7);
        QCOMPARE(QString::fromStdString(f["properties"]["title"].get<std::string>()), c.title);
    }
    const auto &p = features[0]["properties"];
    QCOMPARE(QString::fromStdString(p["description"].get<std::string>()), records.at(0).catchRecord.description.value());
    QCOMPARE(p["weightGrams"].get<double>(), 2500.0);
    QCOMPARE(p["venue"].get<std::string>(), std::string("Lough Corrib"));
    QCOMPARE(p["weatherCode"].get<int>(), 3);
    // "date" is the local time without an offset, while "time" below is the same moment in UTC, an
    // hour earlier in May. Both values hold only if the tests run in the Irish time zone.
    QCOMPARE(p["date"].get<std::string>(), std::string("2024-05-18T06:42:10.000"));
    QCOMPARE(p["time"].get<std::string>(), std::string("2024-05-18T05:42:10Z")); // Irish summer time
    QCOMPARE(int(p["photos"].size()), 2);
    // The key must be present with a null value: reading a key that does not exist from a constant
    // JSON object is not allowed.
    QVERIFY(features[1]["properties"]["weightGrams"].is_null());
    QVERIFY(features[2]["geometry"].is_null());
}

void TestJournalExport::gpsbabelReadsGpxAndKml_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("gpx") << ExportFormat::gpx;
    QTest::newRow("kml") << ExportFormat::kml;
}

void TestJournalExport::gpsbabelReadsGpxAndKml()
{
    QFETCH(ExportFormat, format);
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    // Without the program the test is skipped and not failed, so the other tests remain usable on
    // such a machine.
    if (gpsbabel.isEmpty())
        QSKIP("gpsbabel is not installed (scripts/bootstrap installs it)");
    QList<ExportRecord> records = tricky();
    // More points, across the date line and the poles' neighbourhood, all to 7 decimals.
    for (int i = 0; i < 40; ++i) {
        // The values stay within the valid range: i = 0 gives -89.9999999 and -179.9999999, i = 39
        // gives 85.4999962 and 170.9999962. The odd steps make use of all seven decimals.
        const double lat = -89.9999999 + i * 4.4999999;
        const double lon = -179.9999999 + i * 8.9999999;
        // Month and day repeat together only after 84 steps, so each of the 40 points has a day of
        // its own. Each is selected alone and appended, so these catches of 2023 follow those of
        // 2024, and the export must keep that order. The title holds characters that XML has to
        // escape.
        records << selectForExport({makeCatch(QString::number(i), QStringLiteral("P%1 & <co>").arg(i),
                                              DateTime::local(2023, 1 + i % 12, 1 + i % 28, 5), lat, lon)},
                                   {}, {});
    }
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("journal") + exportFileSuffix(format));
    const ExportResult result = exportJournalToFile(in, format, records);
    // 3 tricky records and 40 points make 43, less the one without a position: 42 exported.
    QCOMPARE(result.exported, records.size() - 1);
    QCOMPARE(result.withoutPosition, 1);
    const QString out = dir.filePath(QStringLiteral("back.gpx"));
    QProcess p;
    // The name of the format doubles as gpsbabel's input type. The output is GPX in both rows, so
    // readGpx serves for KML as well.
    p.start(gpsbabel, {"-i", exportFormatName(format), "-f", in, "-o", "gpx", "-F", out});
    // Returns false if the program did not start or needs more than 30 seconds.
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<Waypoint> points = readGpx(file.readAll());
    QCOMPARE(points.size(), records.size() - 1);
    // Moves on only for records that have a position, so points and records stay paired although
    // one record is missing from the file.
    int at = 0;
    for (const ExportRecord &r : records) {
        if (!r.hasPosition())
            continue;
        const Waypoint &w = points.at(at++);
        QCOMPARE(w.name, r.catchRecord.title);
        // The tolerance equals one unit of the seventh decimal, about a centimetre on the ground.
        QVERIFY2(std::abs(w.lat - r.catchRecord.latitude) < 1e-7 && std::abs(w.lon - r.catchRecord.longitude) < 1e-7,
                 qPrintable(QStringLiteral("%1: %2,%3").arg(w.name).arg(w.lat, 0, 'f', 9).arg(w.lon, 0, 'f', 9)));
    }
}

void TestJournalExport::kmlFoldersPerTripDay()
{
    const QByteArray kml = exportBytes(ExportFormat::kml, tricky());
    QXmlStreamReader xml(kml);
    QStringList folders;
    QList<int> placemarks;
    QString balloon;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("Folder")) {
            placemarks << 0;
            // Moves to the folder's first child element, which is expected to be its name; the
            // folder list is compared by that text.
            xml.readNextStartElement();
            folders << xml.readElementText();
        } else if (xml.name() == QLatin1String("Placemark")) {
            // Counts towards the folder opened last, so the count relies on each placemark
            // standing inside a folder.
            ++placemarks.last();
        } else if (xml.name() == QLatin1String("description") && balloon.isEmpty() && placemarks.value(0) == 1) {
            // Takes the description of the first placemark only. Before that placemark the count
            // is 0, or the list is empty and value(0) also gives 0, so a description higher up in
            // the file is passed over.
            balloon = xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Both positioned catches are of one trip day; the catch without a position is left out.
    QCOMPARE(folders, QStringList{QStringLiteral("Trip Sat, May 18, 2024 — Lough Corrib")});
    // A single entry of 2 means one folder with both catches; two folders would give two entries.
    QCOMPARE(placemarks, QList<int>{2});
    // The balloon is HTML whose user texts are escaped once more.
    QVERIFY2(balloon.contains(QStringLiteral("<td>Pike</td>")), qPrintable(balloon));
    // The reader has already undone the XML escaping, so the &quot; that is left belongs to the
    // HTML inside.
    QVERIFY(balloon.contains(QStringLiteral("<h3>Pike, &quot;big&quot; one</h3>")));
    QVERIFY(balloon.contains(QStringLiteral("line three &amp; &lt;four&gt;")));
    QVERIFY(balloon.contains(QStringLiteral("2.50 kg")));
    // The balloon rounds the high of 14.5 to 15, while the CSV keeps 14.5. A wind direction of 45
    // degrees is written as NE.
    QVERIFY(balloon.contains(QStringLiteral("Overcast, 6°C / 15°C, wind 20.0 km/h NE")));
}

void TestJournalExport::cancelledFileExportLeavesNoFile()
{
    QList<Catch> many;
    for (int i = 0; i < 1000; ++i)
        many << makeCatch(QString::number(i), "t", DateTime::local(2024, 1, 1).addSeconds(i * 60), 1, 1);
    const QList<ExportRecord> records = selectForExport(many, {}, {});
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    // The temporary QFile closes at once and leaves an empty file behind. Its size and the folder
    // listing below show that a cancelled export neither changes the older file nor leaves another
    // one beside it.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly)); // an older export, empty
    for (ExportFormat format : {ExportFormat::csv, ExportFormat::gpx, ExportFormat::kml, ExportFormat::geojson}) {
        ExportOptions options;
        qsizetype calls = 0;
        options.progress = [&](qsizetype done, qsizetype total) {
            ++calls;
            // Returning false cancels the export, here as soon as 512 or more of the 1000 catches
            // are done.
            return !(done >= 512 && total == 1000);
        };
        const ExportResult result = exportJournalToFile(path, format, records, options);
        QVERIFY(result.cancelled);
        QVERIFY(result.exported < 1000);
        // The first call must report fewer than 512 and the second at least that many. After the
        // refusal there must be no further call.
        QCOMPARE(calls, 2);
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"});
    }
    ExportOptions counting;
    QList<qsizetype> seen;
    counting.progress = [&](qsizetype done, qsizetype) { seen << done; return true; };
    QCOMPARE(exportJournalToFile(path, ExportFormat::csv, records, counting).exported, 1000);
    // The last report has to be the full count, so that a progress display reaches its end.
    QCOMPARE(seen.last(), 1000);
    // The worker-thread form writes the same file and passes errors on.
    QCOMPARE(blockingWait(exportJournalToFileInBackground(path, ExportFormat::gpx, records, {})).exported, 1000);
    // The path held a CSV export until now, so an XML start proves that the older file was
    // replaced.
    QVERIFY(readStart(path).startsWith("<?xml"));
    // The folder does not exist, so the worker fails, and its error must reach the thread that
    // waits for the result.
    QVERIFY_THROWS_EXCEPTION(ExportError, blockingWait(exportJournalToFileInBackground(dir.filePath("no/such/x.gpx"),
                                                                                      ExportFormat::gpx, records, {})));
    QCOMPARE(exportedMessage(1), QStringLiteral("Exported 1 catch"));
    QCOMPARE(exportedMessage(1000), QStringLiteral("Exported 1000 catches"));
}

void TestJournalExport::failedWriteRaises()
{
    // A buffer opened for reading refuses every write. The failure must be raised as an error and
    // not come back as a short export.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY_THROWS_EXCEPTION(ExportError, writeJournalExport(readOnly, ExportFormat::csv, tricky()));
    QTemporaryDir dir;
    // Missing folders on the path are not created; the export fails with the same kind of error.
    QVERIFY_THROWS_EXCEPTION(ExportError,
                             exportJournalToFile(dir.filePath("missing/folder/out.csv"), ExportFormat::csv, tricky()));
}

// The tests need a QCoreApplication, as for the external process, but no window.
QTEST_GUILESS_MAIN(TestJournalExport)
#include "test_journal_export.moc"
