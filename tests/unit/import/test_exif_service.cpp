/*
 * Checks how position and time are read from a photo's EXIF data, from the raw tag map up to the
 * finished result and its log lines. Most tests write chosen tags into a small JPEG with Exiv2,
 * start capturing the log and then read the file back, so values, exceptions and exact log text
 * are compared together. Date parsing is also tested on hand-made tag maps without a file. The
 * last tests read many files in parallel and feed the reader every possible truncation of a JPEG.
 */
#include <QtTest>

#include "services/exif_service.h"
#include "services/file_system_error.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QImage>
#include <QtConcurrent/QtConcurrentMap>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cmath>

namespace {

// Holds bare pointers and owns nothing. Text that is not a literal has to stay alive until
// makeJpeg has returned.
struct TagFixture {
    const char *key;  // Exiv2 key, e.g. "Exif.GPSInfo.GPSLatitude"
    const char *type; // Exiv2 type name: "Rational", "Short", "Ascii", "Undefined", …
    const char *text; // value in Exiv2's text form: "51/1 30/1 0/1", "N"
};
using TagList = QList<TagFixture>;

// A small real JPEG with the given EXIF tags written into it.
QString makeJpeg(const QString &path, const TagList &tags)
{
    // Returns an empty path if the JPEG cannot be saved, which callers can check. With no tags the
    // saved image is returned as it is, without an EXIF block.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path, "JPEG"))
        return {};
    if (tags.isEmpty())
        return path;
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
    file->readMetadata();
    Exiv2::ExifData &exif = file->exifData();
    for (const TagFixture &tag : tags) {
        // The value class follows the type named in the fixture and not the usual type of the tag.
        // That lets a test store a latitude as Short or a longitude as Undefined.
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::TypeInfo::typeId(tag.type));
        value->read(tag.text);
        // add stores a copy of the value, so the pointer may free its own at the end of each
        // round.
        exif.add(Exiv2::ExifKey(tag.key), value.get());
    }
    file->writeMetadata();
    return path;
}

// Fills in only the printable text and leaves the typed values empty, which is all that the date
// parser needs.
ExifTagMap tagsWithTexts(const QList<QPair<QString, QString>> &texts)
{
    ExifTagMap tags;
    for (const auto &[key, text] : texts)
        tags.insert(key, ExifTag{text, {}});
    return tags;
}

// 53 + 20/60 + 60/3600 gives 53.35, with the seconds written as 6000/100. The longitude is 6 +
// 15/60 = 6.25, and W makes it -6.25.
const TagList kDublin = {
    {"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
    {"Exif.GPSInfo.GPSLatitude", "Rational", "53/1 20/1 6000/100"},
    {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "W"},
    {"Exif.GPSInfo.GPSLongitude", "Rational", "6/1 15/1 0/1"},
    {"Exif.Photo.DateTimeOriginal", "Ascii", "2024:05:18 06:42:10"},
};

} // namespace

// Needed for TagList to serve as a column type in addColumn and QFETCH. The macro has to stand at
// global scope, after the type is declared.
Q_DECLARE_METATYPE(TagList)

class TestExifService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positions_data();
    void positions();
    void brokenPositionTagsRaise_data();
    void brokenPositionTagsRaise();
    void zeroDenominatorPassesThrough();
    void latitudeWithoutLongitudeRefKeepsTime();
    void photoWithoutExif_data();
    void photoWithoutExif();
    void unreadableFileRaises();
    void damagedExifBlockRaises();
    void tagKeysAndValues();
    void dates_data();
    void dates();
    void dateFallbackOnlyWhenOriginalMissing();
    void extractAllReadsOnWorkerAndLogsHere();
    void concurrentReads();
    void everyTruncationIsHandled();

private:
    // Shared by all tests of this object and removed with it. File names therefore carry a prefix
    // per test, such as "broken-" or "date-", so that equal row names do not overwrite each
    // other's photos.
    QTemporaryDir m_dir;
};

void TestExifService::positions_data()
{
    QTest::addColumn<TagList>("tags");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("logLine");

    // Plain integers are accepted like rationals. 51 + 30/60 is 51.5, and 7/60 + 30/3600 is 0.125,
    // which W turns negative.
    QTest::newRow("integers, N and W") << TagList{{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                                                  {"Exif.GPSInfo.GPSLatitude", "Short", "51 30 0"},
                                                  {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "W"},
                                                  {"Exif.GPSInfo.GPSLongitude", "Short", "0 7 30"}}
                                       << 51.5 << -0.125 << "Extracted GPS: 51.5,-0.125";
    // 46.14 seconds cannot be held exactly, so the log shows 40.446149999999996 where 40.44615
    // might be expected. QCOMPARE allows a small tolerance for doubles, which makes the log text
    // the stricter check. A whole number keeps its ".0" in the log.
    QTest::newRow("rationals") << TagList{{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                                          {"Exif.GPSInfo.GPSLatitude", "Rational", "40/1 26/1 4614/100"},
                                          {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "E"},
                                          {"Exif.GPSInfo.GPSLongitude", "Rational", "2/1 0/1 0/1"}}
                               << 40.0 + 26.0 / 60 + 46.14 / 3600 << 2.0 << "Extracted GPS: 40.446149999999996,2.0";
    // Only degrees, minutes and seconds count, so the fourth value, 99/1, changes nothing. 33 +
    // 30/60 is 33.5 and S negates it.
    QTest::newRow("south and west, values beyond the third ignored")
        << TagList{{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "S"},
                   {"Exif.GPSInfo.GPSLatitude", "Rational", "33/1 30/1 0/1 99/1"},
                   {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "W"},
                   {"Exif.GPSInfo.GPSLongitude", "Long", "70 15 0"}}
        << -33.5 << -70.25 << "Extracted GPS: -33.5,-70.25";
    // The sign changes only for a capital S or W. Any other letter, even the lower-case one,
    // leaves the value positive.
    QTest::newRow("lower-case s is not southern")
        << TagList{{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "s"},
                   {"Exif.GPSInfo.GPSLatitude", "Rational", "10/1 0/1 0/1"},
                   {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "w"},
                   {"Exif.GPSInfo.GPSLongitude", "Rational", "20/1 0/1 0/1"}}
        << 10.0 << 20.0 << "Extracted GPS: 10.0,20.0";
    // The sign can also come from the fraction itself: -1/2 of a degree with N stays -0.5.
    QTest::newRow("signed rationals") << TagList{{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                                                 {"Exif.GPSInfo.GPSLatitude", "SRational", "-1/2 0/1 0/1"},
                                                 {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "E"},
                                                 {"Exif.GPSInfo.GPSLongitude", "SRational", "1/4 0/1 0/1"}}
                                      << -0.5 << 0.25 << "Extracted GPS: -0.5,0.25";
}

void TestExifService::positions()
{
    QFETCH(TagList, tags);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, logLine);
    const QString path = makeJpeg(m_dir.filePath(QStringLiteral("%1.jpg").arg(QTest::currentDataTag())), tags);
    QVERIFY(!path.isEmpty());

    LogCapture log;
    const ExifResult result = ExifService::extract(path);
    // Both are checked before they are dereferenced below; QVERIFY leaves the function when it
    // fails.
    QVERIFY(result.latitude && result.longitude);
    QCOMPARE(*result.latitude, latitude);
    QCOMPARE(*result.longitude, longitude);
    QVERIFY(!result.dateTime);
    // Comparing the whole list also proves that nothing else was logged, for instance no warning
    // about the absent date.
    QCOMPARE(log.lines(), QStringList{"info ExifService: " + logLine});

    // A position alone is enough for ExifData, even without a time.
    const auto data = ExifData::fromResult(result);
    QVERIFY(data);
    QCOMPARE(data->location, (GeoPosition{latitude, longitude}));
}

void TestExifService::brokenPositionTagsRaise_data()
{
    QTest::addColumn<TagList>("tags");
    // The latitude lacks its seconds. Fewer than three values is an error, while surplus values
    // are ignored as in the positions test.
    QTest::newRow("two values") << TagList{{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                                           {"Exif.GPSInfo.GPSLatitude", "Rational", "51/1 30/1"},
                                           {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "W"},
                                           {"Exif.GPSInfo.GPSLongitude", "Rational", "0/1 7/1 30/1"}};
    // The tag is present with three numbers, but its type does not yield usable values, so it
    // fails in the same way as a tag with too few.
    QTest::newRow("longitude of undefined type")
        << TagList{{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                   {"Exif.GPSInfo.GPSLatitude", "Rational", "51/1 30/1 0/1"},
                   {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "W"},
                   {"Exif.GPSInfo.GPSLongitude", "Undefined", "1 2 3"}};
}

void TestExifService::brokenPositionTagsRaise()
{
    QFETCH(TagList, tags);
    const QString path = makeJpeg(m_dir.filePath(QStringLiteral("broken-%1.jpg").arg(QTest::currentDataTag())), tags);
    LogCapture log;
    // The exception leaves extract before anything is logged, so the caller has to handle it.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ExifService::extract(path));
    QVERIFY(log.lines().isEmpty());
}

// Division by zero follows floating-point rules and is no error: 51/0 becomes infinity and 0/0
// becomes NaN. The position still counts as present, and code that uses it may meet such values.
void TestExifService::zeroDenominatorPassesThrough()
{
    const QString path = makeJpeg(m_dir.filePath("zero.jpg"), {{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                                                               {"Exif.GPSInfo.GPSLatitude", "Rational", "51/0 0/1 0/1"},
                                                               {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "E"},
                                                               {"Exif.GPSInfo.GPSLongitude", "Rational", "0/0 0/1 0/1"}});
    LogCapture log;
    const ExifResult result = ExifService::extract(path);
    QVERIFY(result.latitude && std::isinf(*result.latitude) && *result.latitude > 0);
    // NaN is unequal even to itself, so it can only be tested with isnan.
    QVERIFY(result.longitude && std::isnan(*result.longitude));
    QCOMPARE(log.lines(), QStringList{"info ExifService: Extracted GPS: Infinity,NaN"});
}

void TestExifService::latitudeWithoutLongitudeRefKeepsTime()
{
    const QString path = makeJpeg(m_dir.filePath("noref.jpg"),
                                  {{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                                   {"Exif.GPSInfo.GPSLatitude", "Rational", "51/1 30/1 0/1"},
                                   {"Exif.GPSInfo.GPSLongitude", "Rational", "0/1 7/1 30/1"},
                                   {"Exif.Photo.DateTimeOriginal", "Ascii", "2024:05:18 06:42:10"}});
    LogCapture log;
    const ExifResult result = ExifService::extract(path);
    // The longitude has a value but no direction letter, so the whole position is dropped, the
    // complete latitude included.
    QVERIFY(!result.latitude && !result.longitude);
    QCOMPARE(result.dateTime, DateTime::local(2024, 5, 18, 6, 42, 10));
    // Nothing is logged here, unlike a photo with no GPS tags at all, which gets a "No GPS data"
    // line.
    QVERIFY(log.lines().isEmpty());
    // A time without a position does not make an ExifData, so callers that need only the time have
    // to read it from the result.
    QVERIFY(!ExifData::fromResult(result));
}

void TestExifService::photoWithoutExif_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a JPEG without EXIF
    QTest::addColumn<TagList>("tags");
    QTest::addColumn<bool>("hasTime");
    QTest::newRow("jpeg without exif") << QByteArray() << TagList{} << false;
    QTest::newRow("jpeg with only a time") << QByteArray()
                                           << TagList{{"Exif.Image.DateTime", "Ascii", "2023:12:31 23:59:59"}} << true;
    // Content that is no image counts as a photo without metadata and raises nothing. Only a file
    // that looks like a JPEG and is broken is rejected, as damagedExifBlockRaises shows.
    QTest::newRow("text file") << QByteArray("not an image at all") << TagList{} << false;
    QTest::newRow("empty file") << QByteArray("") << TagList{} << false;
}

void TestExifService::photoWithoutExif()
{
    QFETCH(QByteArray, content);
    QFETCH(TagList, tags);
    QFETCH(bool, hasTime);
    const QString path = m_dir.filePath(QStringLiteral("plain-%1.jpg").arg(QTest::currentDataTag()));
    // isNull and not isEmpty decides here. A null array asks for a generated JPEG, while the
    // "empty file" row is empty but not null and has to be written as a file.
    if (content.isNull())
        QVERIFY(!makeJpeg(path, tags).isEmpty());
    else
        QVERIFY(testsupport::writeFile(path, content));

    LogCapture log;
    const ExifResult result = ExifService::extract(path);
    QVERIFY(!result.latitude && !result.longitude);
    QCOMPARE(result.dateTime.has_value(), hasTime);
    if (hasTime)
        QCOMPARE(*result.dateTime, DateTime::local(2023, 12, 31, 23, 59, 59));
    // The line names the file and appears even when a time was found, because it speaks of the
    // position alone.
    QCOMPARE(log.lines(), QStringList{"info ExifService: No GPS data in " + path});
}

void TestExifService::unreadableFileRaises()
{
    LogCapture log;
    // A file that cannot be opened is told apart from one without metadata: it raises and does not
    // give an empty result.
    QVERIFY_THROWS_EXCEPTION(FileSystemError, ExifService::extract(m_dir.filePath("missing.jpg")));
    QVERIFY(log.lines().isEmpty());
}

void TestExifService::damagedExifBlockRaises()
{
    const QString path = m_dir.filePath("damaged.jpg");
    // A JPEG that ends inside its first segment is rejected.
    QByteArray truncated = QByteArray("\xFF\xD8\xFF\xE1\x10\x00", 6) + QByteArray("Exif\0\0MM", 8);
    QVERIFY(testsupport::writeFile(path, truncated));
    QVERIFY_THROWS_EXCEPTION(ExifReadError, ExifService::extract(path));
}

void TestExifService::tagKeysAndValues()
{
    const QString path = makeJpeg(m_dir.filePath("keys.jpg"), kDublin + TagList{{"Exif.Image.DateTime", "Ascii",
                                                                                 "2024:05:19 08:00:00"}});
    // readTags works on bytes in memory. Its keys differ from those of Exiv2: Exif.GPSInfo becomes
    // "GPS", Exif.Photo becomes "EXIF" and Exif.Image becomes "Image", each followed by a blank
    // and the tag name.
    const ExifTagMap tags = exif::readTags(testsupport::readFile(path));
    QCOMPARE(tags.value("GPS GPSLatitudeRef").printable, QStringLiteral("N"));
    QCOMPARE(tags.value("GPS GPSLongitudeRef").printable, QStringLiteral("W"));
    QCOMPARE(tags.value("EXIF DateTimeOriginal").printable, QStringLiteral("2024:05:18 06:42:10"));
    QCOMPARE(tags.value("Image DateTime").printable, QStringLiteral("2024:05:19 08:00:00"));
    // Kept in a variable because get_if returns a pointer into it, which must not outlive the tag.
    const ExifTag latitudeTag = tags.value("GPS GPSLatitude");
    const auto *latitude = std::get_if<ExifRationals>(&latitudeTag.values);
    QVERIFY(latitude);
    // Fractions are kept as stored. 6000/100 is not reduced to 60/1, neither here nor in the
    // printable text.
    QCOMPARE(*latitude, (ExifRationals{{53, 1}, {20, 1}, {6000, 100}}));
    // A text tag carries no typed values, only its printable form.
    QVERIFY(std::holds_alternative<std::monostate>(tags.value("GPS GPSLatitudeRef").values));
    QCOMPARE(tags.value("GPS GPSLatitude").printable, QStringLiteral("53/1 20/1 6000/100"));
}

// The rows fall into three groups. Well-formed integers out of range carry over into the next or
// previous unit. Text of the wrong shape gives no date and no warning. Text of the right shape
// with a piece that is not a usable integer gives no date but does warn.
void TestExifService::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: absent
    QTest::addColumn<bool>("warns");

    const auto local = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    };
    QTest::newRow("plain") << "2024:05:18 06:42:10" << local(2024, 5, 18, 6, 42, 10) << false;
    // Month 0 is December 2023, and day 0 of that is the last day of November.
    QTest::newRow("month and day zero carry") << "2024:00:00 00:00:00" << local(2023, 11, 30, 0, 0, 0) << false;
    QTest::newRow("month 13") << "2023:13:01 12:00:00" << local(2024, 1, 1, 12, 0, 0) << false;
    QTest::newRow("hour 24") << "2024:02:28 24:00:00" << local(2024, 2, 29, 0, 0, 0) << false;
    // 75 minutes after 23:00 is 00:15 on the next day, and 60 seconds more make it 00:16, in the
    // new year.
    QTest::newRow("seconds 60 and minutes 75") << "2024:12:31 23:75:60" << local(2025, 1, 1, 0, 16, 0) << false;
    // Signs are accepted. Day 0 of May is 30 April, so day -1 is 29 April.
    QTest::newRow("signs and padding") << "+2024:05:-1 06:42:10" << local(2024, 4, 29, 6, 42, 10) << false;
    // QDate has no year 0 and counts from -1 straight to 1. Carrying back from year zero into the
    // year before it therefore gives -2.
    QTest::newRow("year zero") << "0000:00:00 00:00:00" << local(-2, 11, 30, 0, 0, 0) << false;
    QTest::newRow("no time part") << "2024:05:18" << QDateTime() << false;
    QTest::newRow("hyphens") << "2024-05-18 06:42:10" << QDateTime() << false;
    // The second blank adds an empty piece between date and time, so the shape no longer fits.
    QTest::newRow("two blanks") << "2024:05:18  06:42:10" << QDateTime() << false;
    QTest::newRow("four time pieces") << "2024:05:18 06:42:10:00" << QDateTime() << false;
    QTest::newRow("empty") << "" << QDateTime() << false;
    QTest::newRow("letter in seconds") << "2024:05:18 06:42:1x" << QDateTime() << true;
    QTest::newRow("empty piece") << "2024::18 06:42:10" << QDateTime() << true;
    QTest::newRow("fraction") << "2024:05:18 06:42:10.5" << QDateTime() << true;
    QTest::newRow("too large for an integer") << "99999999999999999999:05:18 06:42:10" << QDateTime() << true;
    // The year fits an integer, so parsing succeeds and no warning is due, but no valid date can
    // be made from it.
    QTest::newRow("far beyond any calendar") << "900000000:05:18 06:42:10" << QDateTime() << false;
}

void TestExifService::dates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QFETCH(bool, warns);

    const exif::DateParse parse = exif::parseDateTime(tagsWithTexts({{"EXIF DateTimeOriginal", text}}));
    if (expected.isValid()) {
        QVERIFY(parse.dateTime);
        QCOMPARE(parse.dateTime->toQDateTime(), expected);
        // The text names no time zone, so the time is taken as local and never as UTC.
        QVERIFY(!parse.dateTime->isUtc());
    } else {
        QVERIFY(!parse.dateTime);
    }
    // rawText is set exactly when a warning is due, and it is what the log line quotes.
    QCOMPARE(parse.rawText.has_value(), warns);

    // The same through a file: the warning line carries the raw text and the reason.
    const QString path = makeJpeg(m_dir.filePath(QStringLiteral("date-%1.jpg").arg(QTest::currentDataTag())),
                                  {{"Exif.Photo.DateTimeOriginal", "Ascii", text.toUtf8().constData()}});
    LogCapture log;
    const ExifResult result = ExifService::extract(path);
    QCOMPARE(result.dateTime.has_value(), expected.isValid());
    const QStringList warnings = log.messages(LogLevel::Warning, "ExifService");
    QCOMPARE(warnings, warns ? QStringList{"Failed to parse EXIF date: " + text} : QStringList{});
    if (warns)
        QVERIFY(log.records().last().error.has_value());
}

void TestExifService::dateFallbackOnlyWhenOriginalMissing()
{
    // The fallback depends on the original tag being absent, not on its being unreadable. A
    // garbled original yields no date although the other tag is fine, which avoids passing off an
    // editing time as the time of capture.
    const ExifTagMap malformedOriginal =
        tagsWithTexts({{"EXIF DateTimeOriginal", "garbage"}, {"Image DateTime", "2024:05:18 06:42:10"}});
    QVERIFY(!exif::parseDateTime(malformedOriginal).dateTime);

    const ExifTagMap onlyImage = tagsWithTexts({{"Image DateTime", "2024:05:18 06:42:10"}});
    QCOMPARE(exif::parseDateTime(onlyImage).dateTime, DateTime::local(2024, 5, 18, 6, 42, 10));

    // With both present the original wins, whatever the later date says.
    const ExifTagMap both = tagsWithTexts({{"EXIF DateTimeOriginal", "2024:05:18 06:42:10"},
                                           {"Image DateTime", "2025:01:01 00:00:00"}});
    QCOMPARE(exif::parseDateTime(both).dateTime, DateTime::local(2024, 5, 18, 6, 42, 10));
    QVERIFY(!exif::parseDateTime({}).dateTime);
}

void TestExifService::extractAllReadsOnWorkerAndLogsHere()
{
    const QString path = makeJpeg(m_dir.filePath("dublin.jpg"), kDublin);
    LogCapture log;
    // The log line of this read must reach the capture set up here, with the same text that a
    // direct extract would produce.
    const ExifResult result = blockingWait(ExifService::extractAll(path));
    QCOMPARE(*result.latitude, 53.35);
    QCOMPARE(*result.longitude, -6.25);
    QCOMPARE(result.dateTime, DateTime::local(2024, 5, 18, 6, 42, 10));
    QCOMPARE(log.lines(), QStringList{"info ExifService: Extracted GPS: 53.35,-6.25"});

    const ExifData data = *ExifData::fromResult(result);
    QCOMPARE(data.dateTime, result.dateTime);

    // The exception has to keep its type on the way back through blockingWait.
    QVERIFY_THROWS_EXCEPTION(FileSystemError, blockingWait(ExifService::extractAll(m_dir.filePath("gone.jpg"))));
}

void TestExifService::concurrentReads()
{
    QStringList paths;
    for (int i = 0; i < 24; ++i) {
        const QString lat = QStringLiteral("%1/1 30/1 0/1").arg(i);
        // Named so that it outlives the fixture below, which only points to its bytes.
        const QByteArray latText = lat.toUtf8();
        paths << makeJpeg(m_dir.filePath(QStringLiteral("many-%1.jpg").arg(i)),
                          {{"Exif.GPSInfo.GPSLatitudeRef", "Ascii", "N"},
                           {"Exif.GPSInfo.GPSLatitude", "Rational", latText.constData()},
                           {"Exif.GPSInfo.GPSLongitudeRef", "Ascii", "E"},
                           {"Exif.GPSInfo.GPSLongitude", "Rational", "1/1 0/1 0/1"},
                           {"Exif.Photo.DateTimeOriginal", "Ascii", "2024:05:18 06:42:10"}});
    }
    // read hands back its failure and log lines as data and leaves it to the caller to raise or
    // log them, which suits calls from pool threads. blockingMapped returns results in the order
    // of the paths.
    const QList<ExifService::Extraction> results =
        QtConcurrent::blockingMapped(paths, [](const QString &path) { return ExifService::read(path); });
    for (int i = 0; i < results.size(); ++i) {
        QVERIFY(!results[i].failure);
        // Each file has its own latitude, i + 30/60, so state mixed up between parallel reads
        // would show as a wrong number.
        QCOMPARE(*results[i].result.latitude, i + 0.5);
        QCOMPARE(results[i].logLines.size(), 1);
    }
}

void TestExifService::everyTruncationIsHandled()
{
    const QByteArray whole = testsupport::readFile(makeJpeg(m_dir.filePath("whole.jpg"), kDublin));
    // Guards against a failed fixture: with hardly any bytes the loop below would prove nothing.
    QVERIFY(whole.size() > 200);
    int rejected = 0;
    // Runs from no bytes up to and including the complete file. Each prefix may either parse or
    // raise ExifReadError; any other exception escapes the loop and fails the test.
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        try {
            exif::readTags(whole.left(length));
        } catch (const ExifReadError &) {
            ++rejected;
        }
    }
    // The number of rejections is left open, since a cut behind the EXIF block need not harm the
    // tags. At least one is required, so that the catch is known to be reached.
    QVERIFY(rejected > 0);
    QVERIFY(exif::readTags(whole).contains("GPS GPSLatitude"));
}

// Runs the private slots in the order of declaration, each once per row of its _data slot if it
// has one.
QTEST_MAIN(TestExifService)
#include "test_exif_service.moc"
