// The home dashboard's rules: summary counts, which personal bests are shown in which order,
// where a personal-best card opens the gallery, recent trips and their photo, and month steps.
#include <QtTest>

#include "domain/home_dashboard.h"

namespace {
// All catches built here share one date, 1 June 2025 at 09:00, so the tests below get their order
// from weight or list position and not from the date. A missing species stays std::nullopt, which
// is not the same as an empty text.
Catch fish(const QString &id, std::optional<QString> species, std::optional<double> grams = {},
           std::optional<double> mm = {}, QStringList photos = {})
{
    Catch c;
    c.id = id;
    c.species = std::move(species);
    c.weightGrams = grams;
    c.lengthMm = mm;
    c.imagePaths = std::move(photos);
    c.date = DateTime::local(2025, 6, 1, 9);
    return c;
}
// The day number is both the trip's id and its day in June 2025, so an id read back names the day.
// It must lie within 1 to 30.
TripWithCatches trip(int day, std::optional<QString> venue, QList<Catch> catches = {})
{
    TripWithCatches t;
    t.trip.id = QString::number(day);
    t.trip.date = DateTime::local(2025, 6, day);
    t.trip.venueName = std::move(venue);
    t.catches = std::move(catches);
    return t;
}
// Keeps the order of the entries, so one comparison checks both which species are listed and how
// they are sorted.
QStringList speciesOf(const QList<PersonalBestMap::Entry> &entries)
{
    QStringList names;
    for (const auto &e : entries)
        names << e.first;
    return names;
}
} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data is not a test itself but
// supplies the rows for the slot of the same name.
class TestHomeDashboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summaryCountsSpeciesFromBestsAndDistinctVenues()
    {
        // Roach has no weight or length: counted as a species, no card.
        const QList<Catch> catches{fish("1", "Pike", 4000), fish("2", "Roach"), fish("3", "Roach"),
                                   fish("4", std::nullopt, 100)};
        const PersonalBestMap bests = computePersonalBests(catches);
        // Five trips but two venues: Lough Corrib counts once although visited twice, and neither
        // the trip without a name nor the one with an empty name adds a venue.
        const QList<TripWithCatches> trips{trip(1, "Lough Corrib"), trip(2, "Lough Corrib"), trip(3, std::nullopt),
                                           trip(4, QString()), trip(5, "River Moy")};
        // The catch without a species still counts among the 4 catches, but not among the 2
        // species, Pike and Roach.
        QCOMPARE(homeSummary(catches.size(), bests, trips), (HomeSummary{4, 2, 5, 2}));
        QCOMPARE(homeSummary(0, PersonalBestMap(), {}), HomeSummary{});
        QCOMPARE(speciesOf(homePersonalBests(bests)), QStringList({"Pike"}));
    }

    void personalBestsHeaviestFirstNoWeightAsZero()
    {
        // Perch: length only (counts as 0 g); Bream and Tench weigh the same and keep the map's
        // order; Carp is heaviest.
        const QList<Catch> catches{fish("p", "Perch", {}, 300), fish("b", "Bream", 2000), fish("t", "Tench", 2000),
                                   fish("c", "Carp", 9000), fish("r", "Rudd")};
        // Sorted by grams this gives 9000, 2000, 2000, 0. Rudd has neither weight nor length, so
        // it gets no card, while Perch stays because a length is enough.
        const PersonalBestMap bests = computePersonalBests(catches);
        QCOMPARE(speciesOf(homePersonalBests(bests)), QStringList({"Carp", "Bream", "Tench", "Perch"}));
    }

    void personalBestCardOpensTheRecord()
    {
        // The two records are different catches with their own photos, so each result shows which
        // record was used.
        const Catch heavy = fish("h", "Pike", 5000, {}, {"2025/06/h.jpg", "2025/06/h2.jpg"});
        const Catch longOne = fish("l", "Pike", 1000, 900, {"2025/06/l.jpg"});
        const PersonalBest best{heavy, longOne};
        // The heaviest goes before the longest, and its first photo is taken. The longest is used
        // when there is no heaviest, and a record without photos gives an empty text.
        QCOMPARE(personalBestPhoto(best), QStringLiteral("2025/06/h.jpg"));
        QCOMPARE(personalBestPhoto(PersonalBest{std::nullopt, longOne}), QStringLiteral("2025/06/l.jpg"));
        QCOMPARE(personalBestPhoto(PersonalBest{std::nullopt, fish("x", "Pike", {}, 10)}), QString());

        // In the species' catches (newest first) at the heaviest; alone without a group.
        const SpeciesCatchGroups groups{{QStringLiteral("Pike"), {longOne, fish("o", "Pike"), heavy}}};
        // The 2 is the index of "h" in the group l, o, h, so the gallery opens at the heaviest
        // although the longest comes first.
        QCOMPARE(personalBestGalleryStart("Pike", best, groups), (GalleryStart{{"l", "o", "h"}, 2}));
        QCOMPARE(personalBestGalleryStart("Pike", PersonalBest{std::nullopt, longOne}, {}), (GalleryStart{{"l"}, 0}));
        // With no record there is nothing to open, even though the species has a group.
        QVERIFY(!personalBestGalleryStart("Pike", PersonalBest{}, groups));
    }

    void recentTripsAndTheirPhoto()
    {
        QList<TripWithCatches> trips;
        for (int day = 7; day >= 1; --day)
            trips << trip(day, std::nullopt);
        // The input runs from day 7 down to day 1, so the five kept are 7, 6, 5, 4 and 3. A
        // shorter list comes back whole.
        const QList<TripWithCatches> recent = recentTrips(trips);
        QCOMPARE(recent.size(), 5);
        QCOMPARE(recent.first().trip.id, QStringLiteral("7"));
        QCOMPARE(recent.last().trip.id, QStringLiteral("3"));
        QCOMPARE(recentTrips(trips.mid(0, 2)).size(), 2);

        // The first catch's first photo, even when a later catch has one and the first has none.
        QCOMPARE(recentTripPhoto(trip(1, {}, {fish("a", {}, {}, {}, {"a.jpg", "b.jpg"}), fish("c", {}, {}, {}, {"c.jpg"})})),
                 QStringLiteral("a.jpg"));
        QCOMPARE(recentTripPhoto(trip(1, {}, {fish("a", {}), fish("c", {}, {}, {}, {"c.jpg"})})), QString());
        QCOMPARE(recentTripPhoto(trip(1, {})), QString());
    }

    // Months count from 1 to 12, and delta may be negative or larger than a year.
    void stepMonthWrapsOverYearEnds_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("toYear");
        QTest::addColumn<int>("toMonth");
        QTest::newRow("Dec → Jan") << 2025 << 12 << 1 << 2026 << 1;
        QTest::newRow("Jan → Dec") << 2026 << 1 << -1 << 2025 << 12;
        QTest::newRow("inside a year") << 2025 << 6 << 1 << 2025 << 7;
        // Three steps back from March 2025 reach December 2024, and the other twelve reach
        // December 2023.
        QTest::newRow("many back") << 2025 << 3 << -15 << 2023 << 12;
    }
    void stepMonthWrapsOverYearEnds()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, delta);
        QFETCH(int, toYear);
        QFETCH(int, toMonth);
        QCOMPARE(stepMonth(year, month, delta), std::make_pair(toYear, toMonth));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
QTEST_GUILESS_MAIN(TestHomeDashboard)
#include "test_home_dashboard.moc"
