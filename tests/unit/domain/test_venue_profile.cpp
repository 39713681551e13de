// The venue profile's rules: the map's first view, the written position of a pin, the texts of
// the detail section and the pin tag sheet, and which tags of a new pin are new custom tags.
#include <QtTest>

#include "domain/venue_profile.h"

#include <cmath>

namespace {
// The venue's own centre differs from the centre expected for each usable outline, so a row shows
// which of the two the camera took.
Venue venueWith(std::optional<BoundaryPoints> outline)
{
    Venue v;
    v.name = QStringLiteral("Lough Derg");
    v.region = QStringLiteral("Clare");
    v.latitude = 52.9;
    v.longitude = -8.3;
    v.boundaryPoints = std::move(outline);
    return v;
}
} // namespace

class TestVenueProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void camera_data();
    void camera();
    void texts();
    void newCustomTagsSkipTypesAndSavedOnes();
    void pinSheetSelection();
    void newPinDropsABlankLabel();
};

void TestVenueProfile::camera_data()
{
    QTest::addColumn<std::optional<BoundaryPoints>>("outline");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("zoom");
    QTest::newRow("no outline: centre at 13") << std::optional<BoundaryPoints>() << 52.9 << -8.3 << 13.0;
    // An outline needs three points to count, so the venue's own centre is used and not the middle
    // of these two.
    QTest::newRow("two points count as none")
        << std::optional(BoundaryPoints{{53.0, -8.0}, {53.1, -8.1}}) << 52.9 << -8.3 << 13.0;
    // 0.02 of latitude, 0.05 of longitude: the larger span decides; the centre is the box's middle.
    QTest::newRow("lake box") << std::optional(BoundaryPoints{{53.00, -8.40}, {53.02, -8.35}, {53.01, -8.38}}) << 53.01
                              << -8.375 << std::log2(360.0 / 0.05);
    // A span of zero cannot go into 360 / span, so the zoom keeps its default. The centre still
    // comes from the outline: 53.0, not 52.9.
    QTest::newRow("zero span keeps 13")
        << std::optional(BoundaryPoints{{53.0, -8.0}, {53.0, -8.0}, {53.0, -8.0}}) << 53.0 << -8.0 << 13.0;
    // The larger span is 358 degrees, and log2(360 / 358) is about 0.01, which is raised to the
    // lower limit of 1.
    QTest::newRow("huge outline clamps to 1")
        << std::optional(BoundaryPoints{{-80.0, -179.0}, {80.0, 179.0}, {0.0, 0.0}}) << 0.0 << 0.0 << 1.0;
    // A span of 0.00001 degrees would give a zoom of about 25, which is cut to the upper limit of
    // 18.
    QTest::newRow("tiny outline clamps to 18")
        << std::optional(BoundaryPoints{{53.0, -8.0}, {53.00001, -8.0}, {53.0, -8.00001}}) << 53.000005 << -8.000005
        << 18.0;
}

void TestVenueProfile::camera()
{
    QFETCH(std::optional<BoundaryPoints>, outline);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, zoom);
    const VenueCamera c = venueProfileCamera(venueWith(outline));
    // A fixed tolerance also works where 0 is expected, as in the huge outline, which a relative
    // comparison of doubles does not handle.
    QVERIFY2(std::abs(c.latitude - latitude) < 1e-9, qPrintable(QString::number(c.latitude, 'f', 9)));
    QVERIFY2(std::abs(c.longitude - longitude) < 1e-9, qPrintable(QString::number(c.longitude, 'f', 9)));
    QVERIFY2(std::abs(c.zoom - zoom) < 1e-9, qPrintable(QString::number(c.zoom, 'f', 6)));
}

void TestVenueProfile::texts()
{
    // One venue is changed step by step, so the order of the lines below matters.
    Venue v = venueWith(std::nullopt);
    v.type = VenueType::lake;
    QCOMPARE(venueProfileSubtitle(v), QStringLiteral("Lake · Clare"));
    QCOMPARE(venueBadgeText(v), QString()); // personal
    v.visibility = VenueVisibility::shared;
    QCOMPARE(venueBadgeText(v), QStringLiteral("Pending review"));
    // The venue is still shared at this point; being downloaded takes precedence and turns the
    // badge to "Published".
    v.isDownloaded = true;
    QCOMPARE(venueBadgeText(v), QStringLiteral("Published"));

    // The first flag makes no difference as long as the second is false: both later calls give the
    // same text.
    QCOMPARE(venueCatchesEmptyText(true, true), QStringLiteral("No catches match the active filters"));
    QCOMPARE(venueCatchesEmptyText(true, false), QStringLiteral("No catches recorded near this venue yet."));
    QCOMPARE(venueCatchesEmptyText(false, false), QStringLiteral("No catches recorded near this venue yet."));
}

void TestVenueProfile::newCustomTagsSkipTypesAndSavedOnes()
{
    const QStringList tags{"parking", "Bait Shop", "Dam Wall", "toilet", "Bait Shop", "Parking"};
    // "Parking" is not the key "parking": keys are compared exactly.
    QCOMPARE(newCustomTags(tags, {"Dam Wall"}), (QStringList{"Bait Shop", "Parking"}));
    QCOMPARE(newCustomTags({"fishing_spot"}, {}), QStringList());
}

void TestVenueProfile::pinSheetSelection()
{
    // The call returns the new selection and leaves its argument alone, so the result has to be
    // assigned. A new tag goes to the end, which keeps the order of choosing.
    QStringList chosen = toggledPinTag({}, "parking");
    chosen = toggledPinTag(chosen, "Bait Shop");
    chosen = toggledPinTag(chosen, "boat_ramp");
    QCOMPARE(chosen, (QStringList{"parking", "Bait Shop", "boat_ramp"}));
    // Toggling a tag that is already chosen removes it, and the others keep their places.
    QCOMPARE(toggledPinTag(chosen, "parking"), (QStringList{"Bait Shop", "boat_ramp"}));
    // The extra tag is put after the saved ones, unless it is among them already or is empty.
    QCOMPARE(pinSheetCustomTags({"A", "B"}, "C"), (QStringList{"A", "B", "C"}));
    QCOMPARE(pinSheetCustomTags({"A", "B"}, "A"), (QStringList{"A", "B"}));
    QCOMPARE(pinSheetCustomTags({"A"}, ""), QStringList{"A"});
}

void TestVenueProfile::newPinDropsABlankLabel()
{
    const DateTime now = DateTime::local(2025, 6, 1, 10);
    // A label of blanks alone becomes an absent label, not an empty text.
    const Poi blank = newVenuePin("Lough Derg", "parking", "  ", {"parking"}, 53.1, -8.2, now);
    QVERIFY(blank.id.isEmpty());
    QCOMPARE(blank.venueName, QStringLiteral("Lough Derg"));
    QVERIFY(!blank.label.has_value());
    // Blanks around a real label are cut off, while those between its words stay.
    const Poi named = newVenuePin("Lough Derg", "parking", " North car park ", {"parking"}, 53.1, -8.2, now);
    QCOMPARE(named.label, std::optional<QString>(QStringLiteral("North car park")));
    // The time is passed in by the caller, so the test does not depend on the clock.
    QCOMPARE(named.createdAt, now);
}

QTEST_APPLESS_MAIN(TestVenueProfile)
#include "test_venue_profile.moc"
