/*
 * Checks which venue the catch positions of one day point to, and the texts that explain the
 * outcome. Places are built as geodesic offsets in kilometres from one fixed point, so the
 * distances named in the rows hold on the WGS84 ellipsoid. Each row asks matchTripVenue twice,
 * first with the plain list of venues and then with a spatial index over the same list, and both
 * answers must be equal as a whole.
 */
#include <QtTest>

#include "domain/trip_venue_match.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <limits>

namespace {

using Outcome = TripVenueMatch::Outcome;

// The position `km` away from (lat, lng) towards `azimuth` degrees.
GeoPosition offset(const GeoPosition &from, double azimuth, double km)
{
    GeoPosition p;
    // Direct() takes the distance in metres and writes the end point into its last two arguments.
    GeographicLib::Geodesic::WGS84().Direct(from.latitude, from.longitude, azimuth, km * 1000.0, p.latitude,
                                            p.longitude);
    return p;
}

Venue venueAt(const QString &name, const GeoPosition &centre, std::optional<BoundaryPoints> outline = std::nullopt)
{
    // The name serves as the id too, so venues in the same row are given different names.
    Venue v;
    v.id = name;
    v.name = name;
    v.latitude = centre.latitude;
    v.longitude = centre.longitude;
    v.boundaryPoints = std::move(outline);
    return v;
}

// A box of `halfKm` around `centre`, as an outline.
BoundaryPoints box(const GeoPosition &centre, double halfKm)
{
    // Each corner takes its latitude from the north or south point and its longitude from the east
    // or west one. The ring runs north-west, north-east, south-east, south-west and does not
    // repeat its first point.
    const GeoPosition n = offset(centre, 0, halfKm), s = offset(centre, 180, halfKm);
    const GeoPosition e = offset(centre, 90, halfKm), w = offset(centre, 270, halfKm);
    return {{n.latitude, w.longitude}, {n.latitude, e.longitude}, {s.latitude, e.longitude}, {s.latitude, w.longitude}};
}

const GeoPosition kA{53.0, -9.0};
// Not-a-number in both coordinates stands for a catch without a position.
const GeoPosition kNowhere{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};

} // namespace

class TestTripVenueMatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutDoubt_data();
    void withoutDoubt();
    void texts();
};

void TestTripVenueMatch::withoutDoubt_data()
{
    QTest::addColumn<QList<Venue>>("venues");
    QTest::addColumn<QList<GeoPosition>>("positions");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("venue");
    QTest::addColumn<int>("catches");
    QTest::addColumn<QString>("reason");

    // A lake whose outline reaches 30 km from its centre; a river without outline 25 km east.
    const Venue lake = venueAt("Lough Ree", kA, box(kA, 30));
    const GeoPosition farInLake = offset(kA, 90, 20); // 20 km from the lake's centre, inside it
    const Venue river = venueAt("River Inny", offset(kA, 90, 25));
    // The first position is 5 km from the river's centre and 20 km from the lake's, yet the lake
    // wins because its outline holds the point.
    QTest::newRow("inside one outline, far from its centre, beside another venue's centre")
        << QList<Venue>{lake, river} << QList<GeoPosition>{farInLake, offset(kA, 0, 5)} << int(Outcome::Matched)
        << "Lough Ree" << 2 << "";

    // With centres 6 km apart and half-widths of 5 km, East covers about 1 to 11 km east of kA and
    // West reaches 5 km, so the point at 3 km lies in both.
    const GeoPosition b = offset(kA, 90, 6);
    QTest::newRow("inside two overlapping outlines")
        << QList<Venue>{venueAt("East", b, box(b, 5)), venueAt("West", kA, box(kA, 5))}
        << QList<GeoPosition>{offset(kA, 90, 3)} << int(Outcome::SeveralVenues) << "" << 1 << "2 venues nearby";

    const Venue ennell = venueAt("Lough Ennell", kA);
    const Venue far = venueAt("Far Lake", offset(kA, 0, 60));
    // A catch at 10.2 km still matches here, while one at 10.6 km in a later row does not. These
    // rows pin the limit down to somewhere between the two.
    QTest::newRow("nearest the same venue for every catch")
        << QList<Venue>{far, ennell} << QList<GeoPosition>{offset(kA, 10, 4), offset(kA, 200, 10.2), kA}
        << int(Outcome::Matched) << "Lough Ennell" << 3 << "";

    // The catch is 1 km from one venue and 10 km from the other. Being nearest is not enough: a
    // second venue within reach leaves a doubt.
    QTest::newRow("a second venue within the distance, though farther")
        << QList<Venue>{ennell, venueAt("Second", offset(kA, 0, 9))} << QList<GeoPosition>{offset(kA, 180, 1)}
        << int(Outcome::SeveralVenues) << "" << 1 << "2 venues nearby";

    QTest::newRow("a second venue just beyond the distance")
        << QList<Venue>{ennell, venueAt("Second", offset(kA, 0, 10.8))} << QList<GeoPosition>{kA}
        << int(Outcome::Matched) << "Lough Ennell" << 1 << "";

    // Each catch alone has one clear venue, the second being 2 km from Far Lake, but the day needs
    // a single venue for all of them. The count in the reason is taken over the whole day.
    QTest::newRow("catches at two venues, each alone")
        << QList<Venue>{ennell, far} << QList<GeoPosition>{kA, offset(kA, 0, 58)} << int(Outcome::SeveralVenues)
        << "" << 2 << "2 venues nearby";

    // Three positions go in, but the catch count covers only the one that can be used.
    QTest::newRow("catches without position are ignored")
        << QList<Venue>{ennell} << QList<GeoPosition>{kNowhere, offset(kA, 45, 2), kNowhere}
        << int(Outcome::Matched) << "Lough Ennell" << 1 << "";

    QTest::newRow("no catch with a position")
        << QList<Venue>{ennell} << QList<GeoPosition>{kNowhere} << int(Outcome::NoPosition) << "" << 0
        << "no catch position";

    QTest::newRow("no venue within the distance")
        << QList<Venue>{ennell} << QList<GeoPosition>{offset(kA, 90, 10.6)} << int(Outcome::NoVenueNearby) << ""
        << 1 << "no venue within 10 km";

    // One catch 20 km off is enough to refuse the day, though the other lies right at the venue.
    QTest::newRow("one catch of the day far from the venue")
        << QList<Venue>{ennell} << QList<GeoPosition>{kA, offset(kA, 90, 20)} << int(Outcome::NoVenueNearby) << ""
        << 2 << "no venue within 10 km";

    // Two outline points are no polygon: only the centre's distance counts.
    const Venue line = venueAt("Line", kA, BoundaryPoints{{53.0, -9.5}, {53.0, -8.5}});
    // The point lies between the two outline points, about on the line that joins them, and still
    // does not match, because it is 20 km from the centre.
    QTest::newRow("a two-point outline matches by distance only")
        << QList<Venue>{line} << QList<GeoPosition>{offset(kA, 90, 20)} << int(Outcome::NoVenueNearby) << "" << 1
        << "no venue within 10 km";

    QTest::newRow("no venues at all") << QList<Venue>{} << QList<GeoPosition>{kA} << int(Outcome::NoVenueNearby)
                                      << "" << 1 << "no venue within 10 km";
}

void TestTripVenueMatch::withoutDoubt()
{
    QFETCH(QList<Venue>, venues);
    QFETCH(QList<GeoPosition>, positions);
    QFETCH(int, outcome);
    QFETCH(QString, venue);
    QFETCH(int, catches);
    QFETCH(QString, reason);

    const TripVenueMatch plain = matchTripVenue(venues, positions);
    QCOMPARE(int(plain.outcome), outcome);
    QCOMPARE(plain.venueName, venue);
    QCOMPARE(plain.catchCount, catches);
    QCOMPARE(tripVenueReason(plain), reason);

    // The spatial index only narrows the search: the answer is the same.
    const VenueSpatialIndex index(venues, kNearbyVenueKm);
    // The whole result is compared, not just the outcome. The index is built with kNearbyVenueKm;
    // a smaller radius could miss venues that the plain search finds.
    QCOMPARE(matchTripVenue(venues, positions, &index), plain);
}

void TestTripVenueMatch::texts()
{
    QCOMPARE(matchedFromText(1), QStringLiteral("Matched from 1 catch"));
    QCOMPARE(matchedFromText(3), QStringLiteral("Matched from 3 catches"));
}

// Nothing here needs an event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestTripVenueMatch)
#include "test_trip_venue_match.moc"
