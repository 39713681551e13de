/*
 * Fixes the JSON form of the journal's records and what their readers accept. Records are written
 * with toJson and compared by key order, text or a round trip through fromJson, while hand-written
 * JSON covers missing, null and ill-typed values, which must end in RecordFormatError where a
 * field can't be read. The last tests cover the table of place types and the texts of enums and
 * exceptions.
 */
#include <QtTest>

#include "exceptions/record_format_error.h"
#include "exceptions/validation_exception.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"
#include "models/poi_type.h"
#include "models/unit_system.h"
#include "models/venue_catch_sort.h"

using Json = nlohmann::ordered_json;

namespace {
// Returns the keys in the order they were inserted, which ordered_json keeps; the plain json type
// would sort them and hide a change of order.
QStringList keysOf(const Json &j)
{
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}
} // namespace

class TestJournalRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catchJsonForm();
    void catchPhotoKeys();
    void tripJsonForm();
    void weatherCodeMustBeInteger_data();
    void weatherCodeMustBeInteger();
    void poiAndPendingPhoto();
    void readersRejectIllTypedObjects_data();
    void readersRejectIllTypedObjects();
    void poiTypes();
    void enumTextsAndExceptionText();
};

// Compares the whole text, so key order, number format and the nulls written for unset fields are
// all fixed.
void TestJournalRecords::catchJsonForm()
{
    Catch c;
    c.title = "Pike";
    c.weightGrams = 2500.0;
    c.latitude = 53.25;
    c.longitude = -6.5;
    c.imagePaths = {"photos/2024/05/a.jpg", "photos/2024/05/b.jpg"};
    c.date = DateTime::local(2024, 5, 18, 6, 42, 10);

    const Json j = c.toJson();
    // imagePath is written in addition to imagePaths and repeats its first entry, so a reader that
    // knows only the single key still finds a photo.
    QCOMPARE(keysOf(j), QStringList({"id", "title", "species", "description", "weightGrams", "lengthMm", "method",
                                     "bait", "rig", "latitude", "longitude", "imagePaths", "imagePath", "date"}));
    QCOMPARE(QString::fromStdString(j.dump()),
             QStringLiteral(R"({"id":"","title":"Pike","species":null,"description":null,"weightGrams":2500.0,)"
                            R"("lengthMm":null,"method":null,"bait":null,"rig":null,"latitude":53.25,"longitude":-6.5,)"
                            R"("imagePaths":["photos/2024/05/a.jpg","photos/2024/05/b.jpg"],)"
                            R"("imagePath":"photos/2024/05/a.jpg","date":"2024-05-18T06:42:10.000"})"));
    QCOMPARE(c.imagePath(), QStringLiteral("photos/2024/05/a.jpg"));
    QCOMPARE(c.photoCount(), 2);
    QCOMPARE(Catch::fromJson(j), c);

    // With no photos the single key is still written, as null.
    c.imagePaths.clear();
    QVERIFY(c.toJson()["imagePath"].is_null());
    QCOMPARE(c.photoCount(), 0);

    // Integer numbers read as reals; a zone designator makes the date UTC; microseconds survive.
    const Catch r = Catch::fromJson(Json::parse(
        R"({"title":"Perch","weightGrams":2,"latitude":1,"longitude":2,"imagePaths":[],"date":"2024-05-18T06:42:10.123456Z"})"));
    QCOMPARE(r.weightGrams, std::optional<double>(2.0));
    QCOMPARE(r.latitude, 1.0);
    // An absent id is no error and reads as the empty one.
    QCOMPARE(r.id, QString());
    QVERIFY(r.date.isUtc());
    QCOMPARE(r.date, DateTime::utc(2024, 5, 18, 6, 42, 10, 123, 456));
    // The fraction grows to six digits when there are microseconds and the "Z" is kept; the local
    // date above has three digits and no zone.
    QCOMPARE(r.toJson()["date"].get<std::string>(), std::string("2024-05-18T06:42:10.123456Z"));
}

// The photos may come under either key. A list takes precedence over the single path, a null list
// counts as absent, and with neither key the object is refused.
void TestJournalRecords::catchPhotoKeys()
{
    // Holds everything a catch requires except the photos, so the outcome of each case depends on
    // the photo keys alone.
    const Json base = Json::parse(R"({"title":"t","latitude":0,"longitude":0,"date":"2024-05-18"})");
    Json single = base;
    single["imagePath"] = "photos/x.jpg";
    QCOMPARE(Catch::fromJson(single).imagePaths, QStringList({"photos/x.jpg"}));

    Json both = single;
    both["imagePaths"] = Json::array({"a.jpg", "b.jpg"});
    QCOMPARE(Catch::fromJson(both).imagePaths, QStringList({"a.jpg", "b.jpg"}));

    Json nullList = single;
    nullList["imagePaths"] = nullptr;
    QCOMPARE(Catch::fromJson(nullList).imagePaths, QStringList({"photos/x.jpg"}));

    QVERIFY_THROWS_EXCEPTION(RecordFormatError, Catch::fromJson(base)); // neither key
}

void TestJournalRecords::tripJsonForm()
{
    FishingTrip t;
    t.id = "t1";
    t.date = DateTime::local(2024, 5, 18);
    t.latitude = 10;
    t.longitude = 20;
    t.weatherCode = 3;
    t.temperatureHighCelsius = 21.5;
    t.venueName = "Lough Ree";
    const Json j = t.toJson();
    // Fields never set here, such as temperatureLowCelsius, still have their key, so the set of
    // keys doesn't depend on the trip.
    QCOMPARE(keysOf(j), QStringList({"id", "date", "latitude", "longitude", "temperatureHighCelsius",
                                     "temperatureLowCelsius", "weatherCode", "conditions", "windSpeedKmh",
                                     "windDirectionDegrees", "pressureHpa", "humidityPercent", "precipitationMm",
                                     "venueName"}));
    QCOMPARE(QString::fromStdString(j["weatherCode"].dump()), QStringLiteral("3"));
    // Whole coordinates are written as reals, "10.0", whereas the weather code stays an integer,
    // "3".
    QCOMPARE(QString::fromStdString(j["latitude"].dump()), QStringLiteral("10.0"));
    QCOMPARE(QString::fromStdString(j["date"].get<std::string>()), QStringLiteral("2024-05-18T00:00:00.000"));
    QCOMPARE(FishingTrip::fromJson(j), t);

    // A missing or null id reads as the empty id.
    for (const char *text : {R"({"id":null,"date":"2024-05-18 07:00","latitude":1,"longitude":2})",
                             R"({"date":"2024-05-18 07:00","latitude":1,"longitude":2})"}) {
        const FishingTrip r = FishingTrip::fromJson(Json::parse(text));
        QCOMPARE(r.id, QString());
        // A space in place of the "T" and a time without seconds are both accepted.
        QCOMPARE(r.date, DateTime::local(2024, 5, 18, 7));
        QVERIFY(!r.weatherCode && !r.venueName && !r.precipitationMm);
    }
}

// The value column is raw JSON text, which is why the string row carries its own quotes. The code
// in rejected rows is a filler and is not compared.
void TestJournalRecords::weatherCodeMustBeInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("code");
    QTest::newRow("integer") << "3" << true << 3;
    QTest::newRow("negative") << "-1" << true << -1;
    // Null means no code. The test shows that as -999, since -1 is itself an accepted code.
    QTest::newRow("null") << "null" << true << -999;
    // Being equal to an integer isn't enough: the number must be written as one. In the other
    // direction readers are lenient, as catchJsonForm reads the weight 2 as 2.0.
    QTest::newRow("real 3.0") << "3.0" << false << 0;
    QTest::newRow("string") << "\"3\"" << false << 0;
    // This is 2 to the power of 32, one of the values a plain cast to a 32-bit int would silently
    // turn into 0.
    QTest::newRow("too large") << "4294967296" << false << 0;
}

void TestJournalRecords::weatherCodeMustBeInteger()
{
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(int, code);
    const Json j = Json::parse(
        QStringLiteral(R"({"date":"2024-05-18","latitude":1,"longitude":2,"weatherCode":%1})").arg(value).toStdString());
    if (!accepted) {
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, FishingTrip::fromJson(j));
        return;
    }
    const FishingTrip t = FishingTrip::fromJson(j);
    QCOMPARE(t.weatherCode.value_or(-999), code);
}

void TestJournalRecords::poiAndPendingPhoto()
{
    const Poi p = Poi::fromJson(Json::parse(
        R"({"id":"p1","venueName":"Lough Ree","type":"parking","label":null,"tags":["parking","Jetty"],)"
        R"("latitude":53.5,"longitude":-7.9,"createdAt":"2024-05-18T10:00:00.000","extra":1})"));
    QCOMPARE(p.tags, QStringList({"parking", "Jetty"}));
    QVERIFY(!p.label);
    // The unknown key "extra" is ignored when reading and is not written back.
    QCOMPARE(keysOf(p.toJson()),
             QStringList({"id", "venueName", "type", "label", "tags", "latitude", "longitude", "createdAt"}));
    QCOMPARE(Poi::fromJson(p.toJson()), p);

    const PendingPhoto photo = PendingPhoto::fromJson(Json::parse(R"({"id":"x","imagePath":"photos/pending/a.jpg"})"));
    // The date of a pending photo is optional: absent on reading, it is written as an explicit
    // null.
    QVERIFY(!photo.date);
    QCOMPARE(QString::fromStdString(photo.toJson().dump()),
             QStringLiteral(R"({"id":"x","imagePath":"photos/pending/a.jpg","date":null})"));
}

// Each row is meant to have a single flaw. The catch rows therefore include an empty imagePaths,
// as without it they would be refused for lacking photos, whatever else was wrong.
void TestJournalRecords::readersRejectIllTypedObjects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("json");
    QTest::newRow("not an object") << "catch" << R"([1,2])";
    QTest::newRow("catch without title") << "catch" << R"({"latitude":0,"longitude":0,"imagePaths":[],"date":"2024-05-18"})";
    QTest::newRow("catch latitude string") << "catch" << R"({"title":"t","latitude":"0","longitude":0,"imagePaths":[],"date":"2024-05-18"})";
    QTest::newRow("catch non-string path") << "catch" << R"({"title":"t","latitude":0,"longitude":0,"imagePaths":[1],"date":"2024-05-18"})";
    QTest::newRow("catch bad date") << "catch" << R"({"title":"t","latitude":0,"longitude":0,"imagePaths":[],"date":"18/05/2024"})";
    // An id may be left out, but one that is present must be text; the number is not converted.
    QTest::newRow("catch numeric id") << "catch" << R"({"id":7,"title":"t","latitude":0,"longitude":0,"imagePaths":[],"date":"2024-05-18"})";
    QTest::newRow("trip without date") << "trip" << R"({"latitude":0,"longitude":0})";
    // The ill-typed field is conditions, a number where text belongs; it is optional, yet its type
    // is still checked.
    QTest::newRow("trip species number") << "trip" << R"({"date":"2024-05-18","latitude":0,"longitude":0,"conditions":5})";
    QTest::newRow("poi without tags") << "poi" << R"({"venueName":"v","type":"parking","latitude":0,"longitude":0,"createdAt":"2024-05-18"})";
    QTest::newRow("poi tags not array") << "poi" << R"({"venueName":"v","type":"parking","tags":"parking","latitude":0,"longitude":0,"createdAt":"2024-05-18"})";
    QTest::newRow("poi without createdAt") << "poi" << R"({"venueName":"v","type":"parking","tags":[],"latitude":0,"longitude":0})";
    QTest::newRow("pending without path") << "pending" << R"({"date":"2024-05-18"})";
    // Optional doesn't mean unchecked: a date that is present has to be a valid one.
    QTest::newRow("pending bad date") << "pending" << R"({"imagePath":"a","date":12})";
}

// The kind picks the reader, and whatever is not catch, trip or poi goes to PendingPhoto, so a new
// kind of row needs its own branch before the last.
void TestJournalRecords::readersRejectIllTypedObjects()
{
    QFETCH(QString, kind);
    QFETCH(QString, json);
    const Json j = Json::parse(json.toStdString());
    if (kind == "catch")
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, Catch::fromJson(j));
    else if (kind == "trip")
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, FishingTrip::fromJson(j));
    else if (kind == "poi")
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, Poi::fromJson(j));
    else
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, PendingPhoto::fromJson(j));
}

void TestJournalRecords::poiTypes()
{
    // The leading "::" is required, because inside the class the plain name means this test
    // method.
    QCOMPARE(::poiTypes().size(), 8);
    QCOMPARE(::poiTypes().last().type, QStringLiteral("toilet"));
    QCOMPARE(getPoiTypeInfo("parking"), PoiTypeInfo({"parking", "Parking", "local_parking", "blueGrey"}));
    // A type outside the table is no error: it serves as its own label and gets a general icon and
    // colour.
    QCOMPARE(getPoiTypeInfo("Jetty"), PoiTypeInfo({"Jetty", "Jetty", "place", "deepPurple"}));
    QCOMPARE(getPoiTypeInfo("Parking").label, QStringLiteral("Parking"));
    // The lookup is case-sensitive. "Parking" has the same label as the known "parking", so only
    // the icon reveals that it was treated as an unknown type.
    QCOMPARE(getPoiTypeInfo("Parking").icon, QStringLiteral("place"));
    QStringList selector;
    for (const PoiTypeInfo &i : tagSelectorPoiTypes())
        selector << i.type;
    // The selector offers four of the eight types, and their order is fixed too.
    QCOMPARE(selector, QStringList({"fishing_spot", "parking", "boat_ramp", "kayak_launch"}));
}

void TestJournalRecords::enumTextsAndExceptionText()
{
    QCOMPARE(toString(UnitSystem::metric), QStringLiteral("UnitSystem.metric"));
    QCOMPARE(toString(UnitSystem::imperial), QStringLiteral("UnitSystem.imperial"));
    QCOMPARE(toString(VenueCatchSort::mostRecent), QStringLiteral("VenueCatchSort.mostRecent"));
    QCOMPARE(toString(VenueCatchSort::heaviest), QStringLiteral("VenueCatchSort.heaviest"));
    const ValidationException e("Invalid trip data");
    QCOMPARE(e.message(), QStringLiteral("Invalid trip data"));
    // what() puts the type name in front, while message() returns the bare text.
    QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ValidationException: Invalid trip data"));
}

QTEST_GUILESS_MAIN(TestJournalRecords)
#include "test_journal_records.moc"
