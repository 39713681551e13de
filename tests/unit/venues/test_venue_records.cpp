/*
 * Checks how venue records move between JSON and the in-memory types in three forms: the local
 * one, the entries of the service's popular list, and a package of a venue with its pins. Many
 * tests take a fresh copy of one of two sample documents, patch a few keys, read the result and
 * compare fields or the text written back. The forms differ in strictness: a package refuses
 * things the popular form fills in. Range rules are a separate check that runs after reading.
 */
#include <QtTest>

#include "venues/models/venue.h"

using ojson = nlohmann::ordered_json;

namespace {
// Leaves out visibility, ranking and the publishing fields so that reading has to supply defaults.
// ordered_json keeps keys in the order written, which lets tests compare whole texts.
ojson legacy()
{
    return ojson::parse(R"({"id":"v1","name":"Lough Derg","type":"lake","region":"Clare","country":"IE",
        "latitude":52.9,"longitude":-8.3,"description":"Big","fishSpecies":["Pike","Perch"]})");
}
// Carries what the popular reader has to tolerate: a type in capitals, null texts and lists,
// integer coordinates and no country at all.
ojson popular()
{
    return ojson::parse(R"({"id":"p1","name":"Shannon","type":"RIVER","region":null,"latitude":53,
        "longitude":-8,"description":null,"fishSpecies":null,"publisherName":"Ann","publishedAt":"2024-01-02T03:04:05Z",
        "version":3,"imageFilenames":["a.jpg"],"ranking":9})");
}
QStringList keys(const ojson &j)
{
    QStringList out;
    for (const auto &item : j.items())
        out.append(QString::fromStdString(item.key()));
    return out;
}
} // namespace

class TestVenueRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typeTable();
    void localReadingDefaults();
    void localReadingFallbacks_data();
    void localReadingFallbacks();
    void localReadingFailures_data();
    void localReadingFailures();
    void localWritingOmitsDefaults();
    void localWritingFullOrderAndRoundTrip();
    void popularForm();
    void packageForm();
    void formDifferences();
    void poiAndPackageJson();
    void copyWithKeepsEverythingElse();
    void serviceRangeRules_data();
    void serviceRangeRules();
    void publishedAtReadsBack_data();
    void publishedAtReadsBack();
    void storedListDecodeFailuresAreFormatErrors();
};

void TestVenueRecords::typeTable()
{
    QCOMPARE(venueTypeLabel(VenueType::reservoir), QStringLiteral("Reservoir"));
    QCOMPARE(venueTypeIcon(VenueType::canal), QStringLiteral("straighten"));
    QCOMPARE(venueTypeColor(VenueType::lake), QStringLiteral("deep orange"));
    QCOMPARE(int(VenueType::estuary), 4);
    // Indexed by the numeric value of the type, so the entries must follow the order of the enum.
    const QList<bool> area{true, false, true, false, true};
    for (auto t : kAllVenueTypes)
        QCOMPARE(isAreaVenueType(t), area[int(t)]);
    QCOMPARE(venueTypeFromName("estuary"), VenueType::estuary);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, venueTypeFromName("Lake"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, venueVisibilityFromName("Shared"));
}

void TestVenueRecords::localReadingDefaults()
{
    ojson j = legacy();
    j["latitude"] = 53; // an integer is a real
    // A fractional ranking is cut towards zero: 7.9 becomes 7 and -7.9 becomes -7, where rounding
    // down would give -8.
    j["ranking"] = 7.9;
    const Venue v = Venue::fromJson(j);
    QCOMPARE(v.id, QStringLiteral("v1"));
    QCOMPARE(v.latitude, 53.0);
    QCOMPARE(v.ranking, 7);
    QCOMPARE(v.visibility, VenueVisibility::personal);
    QVERIFY(!v.hidden && !v.isDownloaded && !v.boundaryPoints && v.imagePaths.isEmpty());
    QCOMPARE(v.fishSpecies, (QStringList{"Pike", "Perch"}));

    j["ranking"] = nullptr;
    j["ranking"] = -7.9;
    QCOMPARE(Venue::fromJson(j).ranking, -7);
    j["ranking"] = nullptr;
    QCOMPARE(Venue::fromJson(j).ranking, 0);

    // Without an id a random UUID is made at each reading, so reading the same document twice
    // gives two different venues. The 36 characters are 32 hex digits and 4 hyphens, with no
    // braces.
    j.erase("id");
    const Venue a = Venue::fromJson(j), b = Venue::fromJson(j);
    QCOMPARE(a.id.size(), 36);
    QCOMPARE(QUuid(a.id).version(), QUuid::Random);
    QVERIFY(a.id != b.id);
}

void TestVenueRecords::localReadingFallbacks_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("country");
    QTest::newRow("county") << R"({"region":null,"county":"Galway"})" << "Galway" << "IE";
    QTest::newRow("neither region") << R"({"region":null})" << "" << "IE";
    QTest::newRow("countryCode") << R"({"country":null,"countryCode":"GB"})" << "Clare" << "GB";
    QTest::newRow("no country") << R"({"country":null})" << "Clare" << "IE";
}

void TestVenueRecords::localReadingFallbacks()
{
    QFETCH(QString, patch);
    QFETCH(QString, region);
    QFETCH(QString, country);
    ojson j = legacy();
    j.update(ojson::parse(patch.toStdString()));
    // A null in the patch stands for a missing key, so nulls are removed after the merge. erase
    // returns the next position and j.end() is evaluated again on each pass, because erasing
    // invalidates earlier iterators.
    for (auto it = j.begin(); it != j.end();)
        it = it->is_null() ? j.erase(it) : std::next(it);
    const Venue v = Venue::fromJson(j);
    QCOMPARE(v.region, region);
    QCOMPARE(v.country, country);
}

void TestVenueRecords::localReadingFailures_data()
{
    QTest::addColumn<QString>("patch");
    QTest::newRow("name missing") << R"({"name":null})";
    QTest::newRow("type unknown") << R"({"type":"pond"})";
    QTest::newRow("type capitalised") << R"({"type":"Lake"})";
    QTest::newRow("visibility unknown") << R"({"visibility":"public"})";
    QTest::newRow("latitude text") << R"({"latitude":"53"})";
    QTest::newRow("species missing") << R"({"fishSpecies":null})";
    QTest::newRow("species element") << R"({"fishSpecies":[1]})";
    QTest::newRow("publishedAt bad") << R"({"publishedAt":"yesterday"})";
    // A version must be an integer, unlike ranking, which accepts a fraction.
    QTest::newRow("version real") << R"({"publishedVersion":3.5})";
    QTest::newRow("hidden text") << R"({"hidden":"yes"})";
    QTest::newRow("boundary point short") << R"({"boundaryPoints":[[53.0]]})";
    QTest::newRow("boundary text") << R"({"boundaryPoints":[["a","b"]]})";
}

void TestVenueRecords::localReadingFailures()
{
    QFETCH(QString, patch);
    ojson j = legacy();
    // Nulls stay in the document here, so the rows named missing test a key that is present with
    // null.
    j.update(ojson::parse(patch.toStdString()));
    QVERIFY_THROWS_EXCEPTION(std::exception, Venue::fromJson(j));
}

void TestVenueRecords::localWritingOmitsDefaults()
{
    const Venue v = Venue::fromJson(legacy());
    // visibility and ranking are written even at their defaults, while false flags, empty image
    // lists and unset publishing fields are left out. The exact text below also fixes the key
    // order.
    QCOMPARE(keys(v.toJson()), (QStringList{"id", "name", "type", "region", "country", "latitude", "longitude",
                                            "description", "fishSpecies", "visibility", "ranking"}));
    QCOMPARE(QString::fromStdString(v.toJson().dump()),
             QStringLiteral(R"({"id":"v1","name":"Lough Derg","type":"lake","region":"Clare","country":"IE",)"
                            R"("latitude":52.9,"longitude":-8.3,"description":"Big","fishSpecies":["Pike","Perch"],)"
                            R"("visibility":"personal","ranking":0})"));
}

void TestVenueRecords::localWritingFullOrderAndRoundTrip()
{
    Venue v = Venue::fromJson(legacy());
    v.latitude = 53;
    v.boundaryPoints = BoundaryPoints{{53.2, -8.1}, {52.9, -7.8}};
    v.hidden = true;
    v.visibility = VenueVisibility::shared;
    v.publishedBy = "Ann";
    v.publishedAt = DateTime::utc(2023, 11, 14, 22, 13, 20, 750);
    v.publishedVersion = 4;
    v.isDownloaded = true;
    v.imagePaths = {"x.jpg"};
    v.ranking = 3;
    const ojson j = v.toJson();
    QCOMPARE(keys(j), (QStringList{"id", "name", "type", "region", "country", "latitude", "longitude",
                                   "description", "fishSpecies", "boundaryPoints", "hidden", "visibility",
                                   "publishedBy", "publishedAt", "publishedVersion", "isDownloaded", "imagePaths",
                                   "ranking"}));
    QCOMPARE(QString::fromStdString(j["publishedAt"].get<std::string>()), QStringLiteral("2023-11-14T22:13:20.750Z"));
    QCOMPARE(QString::fromStdString(j["latitude"].dump()), QStringLiteral("53.0"));
    QCOMPARE(QString::fromStdString(j["boundaryPoints"].dump()), QStringLiteral("[[53.2,-8.1],[52.9,-7.8]]"));
    // Reading and writing once more must give the same text, so a written field that is lost or
    // changed on the way shows up here.
    const Venue back = Venue::fromJson(j);
    QCOMPARE(QString::fromStdString(back.toJson().dump()), QString::fromStdString(j.dump()));
}

void TestVenueRecords::popularForm()
{
    const Venue v = venueFromServerJson(popular(), "GB");
    QCOMPARE(v.type, VenueType::river);
    QCOMPARE(v.country, QStringLiteral("GB")); // asked-for country
    QCOMPARE(v.region, QString());
    QCOMPARE(v.description, QString());
    QVERIFY(v.fishSpecies.isEmpty());
    QCOMPARE(v.publishedBy, std::optional<QString>("Ann"));
    QCOMPARE(v.publishedAt, std::optional<DateTime>(DateTime::utc(2024, 1, 2, 3, 4, 5)));
    QCOMPARE(v.publishedVersion, std::optional<qint64>(3));
    QCOMPARE(v.imagePaths, QStringList{"a.jpg"});
    QCOMPARE(v.ranking, 9);
    QVERIFY(v.isDownloaded && !v.hidden && v.visibility == VenueVisibility::shared);

    ojson j = popular();
    j.erase("type");
    j.erase("id");
    j["publishedAt"] = "not a date";
    j["countryCode"] = nullptr;
    j["country"] = "FR";
    // Where keys are missing or unusable, this form falls back: no type gives lake, no id an empty
    // text, a bad date no date. The null countryCode is passed over and the entry's own country FR
    // wins over the requested GB.
    const Venue d = venueFromServerJson(j, "GB");
    QCOMPARE(d.type, VenueType::lake);
    QCOMPARE(d.id, QString());
    QVERIFY(!d.publishedAt);
    QCOMPARE(d.country, QStringLiteral("FR"));

    // The default covers a missing type, not an unknown one.
    j["type"] = "pond";
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, venueFromServerJson(j, "GB"));
}

void TestVenueRecords::packageForm()
{
    ojson j = popular();
    j["type"] = "river";
    j["pois"] = ojson::parse(R"([{"type":"parking","label":null,"tags":["parking"],"latitude":53,"longitude":-8}])");
    const VenuePackage p = venuePackageFromServerJson(j);
    QCOMPARE(p.venue.country, QStringLiteral("IE"));
    // The sample says ranking 9, but a package does not take it over. Nor does it mark the venue
    // as downloaded, as the popular form does; saving the package sets that.
    QCOMPARE(p.venue.ranking, 0);
    QVERIFY(!p.venue.isDownloaded && p.venue.visibility == VenueVisibility::shared);
    QCOMPARE(p.pois.size(), 1);
    QCOMPARE(p.pois[0].latitude, 53.0);
    QVERIFY(!p.pois[0].label);

    j["pois"] = nullptr;
    QVERIFY(venuePackageFromServerJson(j).pois.isEmpty());
}

void TestVenueRecords::formDifferences()
{
    ojson j = popular();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, venuePackageFromServerJson(j)); // no lower-casing
    // Each step repairs the previous fault before adding the next, so a single cause explains each
    // exception. An unknown type gives std::invalid_argument, a missing one VenueFormatError.
    j["type"] = "river";
    j["publishedAt"] = "not a date";
    QVERIFY_THROWS_EXCEPTION(VenueFormatError, venuePackageFromServerJson(j));
    j.erase("publishedAt");
    j.erase("id");
    QVERIFY_THROWS_EXCEPTION(VenueFormatError, venuePackageFromServerJson(j)); // id required
    j["id"] = "x";
    j.erase("type");
    QVERIFY_THROWS_EXCEPTION(VenueFormatError, venuePackageFromServerJson(j)); // no default type
}

void TestVenueRecords::poiAndPackageJson()
{
    const PoiData p{"jetty", std::nullopt, {"jetty"}, 53.5, -8.0};
    // An unset label is left out, not written as null; tags are required when reading.
    QCOMPARE(QString::fromStdString(p.toJson().dump()),
             QStringLiteral(R"({"type":"jetty","tags":["jetty"],"latitude":53.5,"longitude":-8.0})"));
    QCOMPARE(PoiData::fromJson(p.toJson()), p);
    QVERIFY_THROWS_EXCEPTION(VenueFormatError, PoiData::fromJson(ojson::parse(R"({"type":"x","latitude":1,"longitude":2})")));
    const VenuePackage pkg{Venue::fromJson(legacy()), {p, p}};
    const ojson j = pkg.toJson();
    QCOMPARE(keys(j), (QStringList{"venue", "pois"}));
    QCOMPARE(j["pois"].size(), 2u);
    QCOMPARE(j["venue"]["name"].get<std::string>(), std::string("Lough Derg"));
}

void TestVenueRecords::copyWithKeepsEverythingElse()
{
    const Venue v = venueFromServerJson(popular(), "IE");
    const Venue c = v.copyWith(true, QStringList{"/x/a.jpg"}, false, VenueVisibility::personal);
    QVERIFY(c.hidden && !c.isDownloaded);
    QCOMPARE(c.imagePaths, QStringList{"/x/a.jpg"});
    QCOMPARE(c.visibility, VenueVisibility::personal);
    // Puts the four changed values back, so equal text shows that copyWith left the other written
    // fields alone.
    Venue back = c.copyWith(v.hidden, v.imagePaths, v.isDownloaded, v.visibility);
    QCOMPARE(QString::fromStdString(back.toJson().dump()), QString::fromStdString(v.toJson().dump()));
    QCOMPARE(v.copyWith().id, v.id);
}

void TestVenueRecords::serviceRangeRules_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<bool>("refused");
    // 1e308 still fits a double, so reading succeeds and the refusal must come from the range
    // check.
    QTest::newRow("latitude 1e308") << R"({"latitude":1e308})" << true;
    QTest::newRow("latitude 90.5") << R"({"latitude":90.5})" << true;
    QTest::newRow("longitude -999") << R"({"longitude":-999})" << true;
    QTest::newRow("id climbing folders") << R"({"id":"../../../etc"})" << true;
    QTest::newRow("id dot-dot") << R"({"id":".."})" << true;
    QTest::newRow("id backslash") << R"({"id":"a\\b"})" << true;
    QTest::newRow("id with a newline") << R"({"id":"a\nb"})" << true;
    QTest::newRow("id of 129 characters") << QString(R"({"id":"%1"})").arg(QString(129, 'x')) << true;
    QTest::newRow("country of 3") << R"({"countryCode":"IRL"})" << true;
    QTest::newRow("outline point off the globe") << R"({"boundaryPoints":[[53,-8],[95,-8],[53,-7]]})" << true;
    QTest::newRow("outline longitude 181") << R"({"boundaryPoints":[[53,181]]})" << true;
    // Limits are inclusive: the poles and both ends of the longitude range pass.
    QTest::newRow("edges") << R"({"latitude":-90,"longitude":180,"boundaryPoints":[[90,-180]]})" << false;
    QTest::newRow("uuid id") << R"({"id":"4f1c2a9e-1b7d-4c55-9a4e-0d9b7f3c2e11"})" << false;
    QTest::newRow("id of 128 characters") << QString(R"({"id":"%1"})").arg(QString(128, 'x')) << false;
}

void TestVenueRecords::serviceRangeRules()
{
    QFETCH(QString, patch);
    QFETCH(bool, refused);
    ojson j = popular();
    j["type"] = "river";
    j["countryCode"] = "IE";
    j.update(ojson::parse(patch.toStdString()));
    // Both readers have to accept even the refused rows, since ranges are checked in a step of
    // their own. Setting countryCode above gives both the same country.
    const Venue popularVenue = venueFromServerJson(j, "GB");
    const VenuePackage package = venuePackageFromServerJson(j);
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(VenueRangeError, checkServiceVenueRanges(popularVenue));
        QVERIFY_THROWS_EXCEPTION(VenueRangeError, checkServicePackageRanges(package));
    } else {
        checkServiceVenueRanges(popularVenue);
        checkServicePackageRanges(package);
    }
}

void TestVenueRecords::publishedAtReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("year 10000") << "10000-01-01T00:00:00Z";
    QTest::newRow("expanded year") << "+012345-06-07T08:09:10.5Z";
    QTest::newRow("negative year") << "-000044-03-15T12:00:00Z";
    QTest::newRow("year 1") << "0001-01-01";
    // 23:30 at two hours behind UTC is 01:30 the next day in UTC, so the year becomes 10000 and
    // needs five digits.
    QTest::newRow("offset past midnight") << "9999-12-31T23:30:00-02:00";
    // No offset means local time. In zones that skip from 01:00 to 02:00 on this day the time does
    // not exist, so the first reading must settle on an instant that survives the round trip.
    QTest::newRow("local, inside the spring gap") << "2024-03-31T01:30:00";
}

void TestVenueRecords::publishedAtReadsBack()
{
    // What the readers accept, the local form writes so that it reads back as the same value.
    QFETCH(QString, text);
    ojson j = legacy();
    j["publishedAt"] = text.toStdString();
    const Venue v = Venue::fromJson(j);
    QVERIFY(v.publishedAt);
    const ojson written = v.toJson();
    const Venue back = Venue::fromJson(written);
    QCOMPARE(back.publishedAt->millisecondsSinceEpoch(), v.publishedAt->millisecondsSinceEpoch());
    QCOMPARE(QString::fromStdString(back.toJson().dump()), QString::fromStdString(written.dump()));
    ojson pkg = popular();
    pkg["type"] = "lake";
    // The package reader refuses dates it cannot read, so accepting these texts is checked there
    // too.
    pkg["publishedAt"] = text.toStdString();
    QVERIFY(venuePackageFromServerJson(pkg).venue.publishedAt);
}

void TestVenueRecords::storedListDecodeFailuresAreFormatErrors()
{
    // Overflow, a wrong element, a wrong container, cut-off text and a bare string can fail in
    // different ways inside the JSON library, yet callers get one exception type to handle.
    for (const char *text : {"[1e999]", "[\"a\", 1]", "{}", "[", "\"a\""})
        QVERIFY_THROWS_EXCEPTION(VenueFormatError, decodeStringList(text));
    // [[1]] is a point with one coordinate, and [1, 2] is a list of numbers where points are
    // expected.
    for (const char *text : {"[[1e999, 0]]", "[[1]]", "[1, 2]", "nul"})
        QVERIFY_THROWS_EXCEPTION(VenueFormatError, decodeBoundaryPoints(text));
    QCOMPARE(decodeStringList(R"(["Pike","Perch"])"), (QStringList{"Pike", "Perch"}));
}

QTEST_GUILESS_MAIN(TestVenueRecords)
#include "test_venue_records.moc"
