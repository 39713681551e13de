/*
 * Checks how imported photos are split into groups, and how the distance between two positions is
 * rounded. Helpers build entries a chosen number of seconds after ten o'clock and a chosen number
 * of metres north of one point, then reduce the resulting groups to lists of names for comparison.
 * The cases mostly vary one factor at a time: time, distance, input order, missing time and a
 * distance that cannot be computed.
 */
#include <QtTest>

#include "domain/photo_grouping.h"

#include <GeographicLib/Geodesic.hpp>

namespace {

const DateTime kTen = DateTime::local(2024, 5, 18, 10, 0, 0);

// A point `metres` due north of (53.0, -6.0), measured on the ellipsoid.
GeoPosition northOf(double metres)
{
    double lat = 0, lon = 0;
    // Azimuth 0.0 is north. Solving on the ellipsoid, not with a fixed metres-per-degree factor,
    // keeps 499.9 m and 500 m on their intended sides of the limit.
    GeographicLib::Geodesic::WGS84().Direct(53.0, -6.0, 0.0, metres, lat, lon);
    return {lat, lon};
}

PhotoImportEntry timed(const QString &path, qint64 secondsAfterTen, GeoPosition at = {53.0, -6.0})
{
    // The time goes into the EXIF data and the entry's own date stays empty, so grouping has only
    // the EXIF time to work with.
    return {path, ExifData{at, kTen.addSeconds(secondsAfterTen)}, std::nullopt};
}

QList<QStringList> paths(const QList<PhotoGroup> &groups)
{
    QList<QStringList> out;
    for (const PhotoGroup &g : groups) {
        QStringList names;
        for (const PhotoImportEntry &e : g)
            names << e.path;
        out << names;
    }
    return out;
}

} // namespace

class TestPhotoGrouping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyInput();
    void windowIsMeasuredFromTheAnchor();
    void distances_data();
    void distances();
    void reverseInputComesOutInTimeOrder();
    void untimedEntriesFollowInInputOrder();
    void roundedDistance();
};

void TestPhotoGrouping::emptyInput()
{
    QVERIFY(groupPhotosByProximity({}).isEmpty());
}

void TestPhotoGrouping::windowIsMeasuredFromTheAnchor()
{
    // The window is 120 s inclusive, counted from a group's first photo. c at 120 joins a, d at
    // 121 opens a new group, and f at 241 is exactly 120 s after d. Counted from the previous
    // photo, no gap exceeds 61 s and all seven would merge.
    const QList<PhotoImportEntry> entries{timed("a", 0), timed("b", 60), timed("c", 120), timed("d", 121),
                                          timed("e", 180), timed("f", 241), timed("g", 242)};
    QCOMPARE(paths(groupPhotosByProximity(entries)),
             (QList<QStringList>{{"a", "b", "c"}, {"d", "e", "f"}, {"g"}}));
}

void TestPhotoGrouping::distances_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<int>("groups");
    QTest::newRow("same spot") << 0.0 << 1;
    QTest::newRow("300 m") << 300.0 << 1;
    QTest::newRow("499 m") << 499.0 << 1;
    // The limit is exclusive: 499.9 m still joins, 500 m splits. The 30 s between the two photos
    // is well inside the time window.
    QTest::newRow("499.9 m") << 499.9 << 1;
    QTest::newRow("500 m") << 500.0 << 2;
    QTest::newRow("600 m") << 600.0 << 2;
    QTest::newRow("40 km") << 40000.0 << 2;
}

void TestPhotoGrouping::distances()
{
    QFETCH(double, metres);
    QFETCH(int, groups);
    const QList<PhotoImportEntry> entries{timed("a", 0), timed("b", 30, northOf(metres))};
    QCOMPARE(groupPhotosByProximity(entries).size(), groups);
}

void TestPhotoGrouping::reverseInputComesOutInTimeOrder()
{
    const QList<PhotoImportEntry> entries{timed("late2", 3600), timed("late1", 3590), timed("early2", 10),
                                          timed("early1", 0)};
    QCOMPARE(paths(groupPhotosByProximity(entries)),
             (QList<QStringList>{{"early1", "early2"}, {"late1", "late2"}}));
    QCOMPARE(entries.first().path, QStringLiteral("late2")); // input untouched
}

void TestPhotoGrouping::untimedEntriesFollowInInputOrder()
{
    // The first entry has a date but no EXIF data and still counts as untimed. Untimed entries are
    // not merged with each other; each forms its own group after the timed ones.
    const QList<PhotoImportEntry> entries{
        {"no-exif-1", std::nullopt, kTen},
        {"position-no-time", ExifData{{53.0, -6.0}, std::nullopt}, std::nullopt},
        timed("t2", 30),
        {"no-exif-2", std::nullopt, std::nullopt},
        timed("t1", 0),
    };
    const QList<PhotoGroup> groups = groupPhotosByProximity(entries);
    QCOMPARE(paths(groups),
             (QList<QStringList>{{"t1", "t2"}, {"no-exif-1"}, {"position-no-time"}, {"no-exif-2"}}));
    QCOMPARE(groups[1].first().dateTime, std::optional<DateTime>(kTen)); // entries kept whole
}

void TestPhotoGrouping::roundedDistance()
{
    QCOMPARE(photoDistanceKm(53, -6, 53, -6), 0.0);
    // Along the equator a degree of longitude is a * pi / 180 = 111 319.49 m.
    QCOMPARE(photoDistanceKm(0, 10, 0, 11), 111.0);
    // Results are whole kilometres, so the step from 0 to 1 lies at half a kilometre.
    QCOMPARE(photoDistanceKm(0, 10, 0, 10.0045), 1.0);  // 500.9 m
    QCOMPARE(photoDistanceKm(0, 10, 0, 10.0044), 0.0);  // 489.8 m
    // Nearly antipodal points are hard for iterative distance formulas; the answer must not depend
    // on argument order.
    QCOMPARE(photoDistanceKm(0, 0, 0.5, 179.5), photoDistanceKm(0.5, 179.5, 0, 0));
    QVERIFY(photoDistanceKm(0, 0, 0, 180) > 20000); // antipodal points: a finite answer
    QCOMPARE(photoDistanceKm(std::nan(""), 0, 1, 1), 0.0);
    QCOMPARE(photoDistanceKm(91, 0, 1, 1), 0.0); // latitude out of range gives no distance

    // Entries whose distance cannot be computed stay together.
    const QList<PhotoImportEntry> entries{timed("a", 0, {std::nan(""), 0}), timed("b", 10, {53, -6})};
    // An uncomputable distance is reported as 0.0, the same value as for one spot, so only time
    // could separate these two.
    QCOMPARE(groupPhotosByProximity(entries).size(), 1);
}

QTEST_GUILESS_MAIN(TestPhotoGrouping)
#include "test_photo_grouping.moc"
