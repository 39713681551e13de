/*
 * Checks how catches are grouped into species, which catch holds each species' weight and length
 * record, and what the statistics cards show and open. Most tests build a small list of catches,
 * pass it to computePersonalBests and hand the resulting map on to computeSpeciesStats, which
 * takes its records from that map and its counts from the catches. Card items and gallery starts
 * are then derived from those statistics. Order matters throughout: ties between catches, methods
 * and species are often settled by which came first in the list, so reordering a test's catches
 * can change its expected result.
 */
#include <QtTest>

#include "domain/personal_bests.h"
#include "domain/species_names.h"
#include "domain/species_stats.h"

using species_stats::_mostFrequent;

namespace {
using Opt = std::optional<QString>;
using OptD = std::optional<double>;

// The id is also the title. Catches made without a date share 1 May 2025 at 09:00, so a test that
// depends on recency must pass its own dates.
Catch fish(const QString &id, Opt species, OptD grams = {}, OptD mm = {}, Opt method = {}, Opt bait = {},
           DateTime date = DateTime::local(2025, 5, 1, 9))
{
    Catch c;
    c.id = id;
    c.title = id;
    c.species = std::move(species);
    c.weightGrams = grams;
    c.lengthMm = mm;
    c.method = std::move(method);
    c.bait = std::move(bait);
    c.date = date;
    return c;
}

// A missing record becomes "-", so the compact texts below can tell no record from a record with
// some id.
QString idOf(const std::optional<Catch> &c) { return c ? c->id : QStringLiteral("-"); }

// "species:heaviest/longest" for every entry, in map order.
QStringList describe(const PersonalBestMap &map)
{
    QStringList out;
    for (const auto &[species, best] : map.entries())
        out << species + QLatin1Char(':') + idOf(best.heaviest) + QLatin1Char('/') + idOf(best.longest);
    return out;
}
} // namespace

class TestSpeciesStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void personalBests_data();
    void personalBests();
    void isCatchPbMatchesEitherRecord();
    void mostFrequent_data();
    void mostFrequent();
    void speciesStatsCountsSortsAndTakesRecords();
    void cardItems_data();
    void cardItems();
    void barFraction();
    void galleryStart();
    void speciesGroupedLetterCaseAside();
};

// Statistics and lookups treat the spellings of a species as one; stored texts stay as they are.
void TestSpeciesStats::speciesGroupedLetterCaseAside()
{
    // Outer blanks and letter case do not matter for the key, but a blank inside the name does:
    // "Pik e" is another species.
    QCOMPARE(speciesKey(QStringLiteral("  PiKe ")), speciesKey(QStringLiteral("pike")));
    QVERIFY(speciesKey(QStringLiteral("Pike")) != speciesKey(QStringLiteral("Pik e")));
    SpeciesSpellings spellings;
    // Nothing has been added yet, so there is no spelling to prefer and the given text comes back
    // trimmed.
    QCOMPARE(spellings.displayOf(QStringLiteral(" Roach ")), QStringLiteral("Roach"));
    spellings.add(QStringLiteral("pike"), DateTime::local(2025, 1, 1));
    spellings.add(QStringLiteral("Pike"), DateTime::local(2024, 1, 1));
    spellings.add(QStringLiteral("Pike "), DateTime::local(2023, 1, 1));
    // "Pike" and "Pike " are the same spelling once trimmed, which makes two uses against one of
    // "pike". The count decides before the date, as "pike" has the latest date here and still
    // loses.
    QCOMPARE(spellings.display(speciesKey(QStringLiteral("PIKE"))), QStringLiteral("Pike")); // used twice
    // A key that was never added gives an empty text.
    QCOMPARE(spellings.display(QStringLiteral("perch")), QString());

    // "pike" is used twice and "Pike" once, so the group is shown as "pike". Fly is also counted
    // across both spellings, twice against one Spinning.
    const QList<Catch> catches{fish("a", "Pike", 5000, {}, "Spinning"), fish("b", "pike", 6000, {}, "Fly"),
                               fish("c", "pike", {}, {}, "Fly"), fish("d", "Perch")};
    const PersonalBestMap bests = computePersonalBests(catches);
    // Perch has no weight or length but still gets an entry in the map.
    QCOMPARE(bests.size(), 2);
    QVERIFY(bests.find(QStringLiteral("PIKE")));
    // 6000 g beats 5000 g although the two catches spell the species differently.
    QCOMPARE(idOf(bests.find(QStringLiteral("Pike"))->heaviest), QStringLiteral("b"));
    const QList<SpeciesStats> stats = computeSpeciesStats(catches, bests);
    QCOMPARE(stats.size(), 2);
    QCOMPARE(stats.first().species, QStringLiteral("pike"));
    QCOMPARE(stats.first().count, 3);
    QCOMPARE(stats.first().topMethod, std::optional<QString>(QStringLiteral("Fly")));
    QCOMPARE(idOf(stats.first().heaviest), QStringLiteral("b"));
    QCOMPARE(catches.first().species, std::optional<QString>(QStringLiteral("Pike"))); // not rewritten
}

// The expected texts have the form made by describe(), so each row checks the records and the
// order of the map together.
void TestSpeciesStats::personalBests_data()
{
    QTest::addColumn<QList<Catch>>("catches");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("equal weights: the earlier catch stays")
        << QList<Catch>{fish("a", "Pike", 5000), fish("b", "Pike", 5000), fish("c", "Pike", 4000)}
        << QStringList{"Pike:a/-"};
    // b takes the weight record with 3500 over 3000, but its 650 mm does not beat a's 700. c is
    // the lightest and still takes the length record with 800.
    QTest::newRow("strictly heavier and longer replace")
        << QList<Catch>{fish("a", "Pike", 3000, 700), fish("b", "Pike", 3500, 650), fish("c", "Pike", 2000, 800)}
        << QStringList{"Pike:b/c"};
    // Pike is caught first but has only a length, so Perch with its 400 g goes ahead of it.
    QTest::newRow("weighed species before length-only species, whatever the catch order")
        << QList<Catch>{fish("p", "Pike", {}, 800), fish("q", "Perch", 400)}
        << QStringList{"Perch:q/-", "Pike:-/p"};
    // Three groups follow each other: Perch has a weight, Tench only a length, and Roach and Bream
    // have neither and keep the order of their first catches.
    QTest::newRow("then species without any record, by first catch")
        << QList<Catch>{fish("r", "Roach"), fish("t", "Tench", {}, 300), fish("b", "Bream"), fish("p", "Perch", 200)}
        << QStringList{"Perch:p/-", "Tench:-/t", "Roach:-/-", "Bream:-/-"};
    // Order by when a species got its first heaviest, not by where its record now is.
    QTest::newRow("order follows the first heaviest")
        << QList<Catch>{fish("a1", "A", 100), fish("b1", "B", 100), fish("a2", "A", 900)}
        << QStringList{"A:a2/-", "B:b1/-"};
    // Trout starts with a length only and gets its first weight at t2, after Perch got its own at
    // p1, so Perch stays ahead. t1 remains the longest.
    QTest::newRow("a species whose weight comes after its length joins the weighed group")
        << QList<Catch>{fish("t1", "Trout", {}, 400), fish("p1", "Perch", 300), fish("t2", "Trout", 900)}
        << QStringList{"Perch:p1/-", "Trout:t2/t1"};
    // The 9000 g catch has no species and is left out. " pike " counts as "pike" once trimmed, so
    // that spelling wins two to one, and 200 g is the group's record.
    QTest::newRow("letter case and blanks aside, in the spelling used most; empty text is a species")
        << QList<Catch>{fish("x", std::nullopt, 9000, 900), fish("u", "Pike", 100), fish("l", "pike", 200),
                        fish("m", " pike ", 150), fish("e", QString(), 50)}
        << QStringList{"pike:l/-", ":e/-"};
    // Each spelling is used once, so b's later date makes PIKE the shown name. The record itself
    // still belongs to a with 100 g over 50 g.
    QTest::newRow("spellings used as often: the latest catch's")
        << QList<Catch>{fish("a", "Pike", 100, {}, {}, {}, DateTime::local(2025, 5, 2)),
                        fish("b", "PIKE", 50, {}, {}, {}, DateTime::local(2025, 5, 3)),
                        fish("c", "Perch", 10)}
        << QStringList{"PIKE:a/-", "Perch:c/-"};
    QTest::newRow("no catches") << QList<Catch>{} << QStringList{};
}

void TestSpeciesStats::personalBests()
{
    QFETCH(QList<Catch>, catches);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(computePersonalBests(catches)), expected);
}

void TestSpeciesStats::isCatchPbMatchesEitherRecord()
{
    // h is the heaviest and l the longest, so both count as personal bests. n is beaten in both,
    // and Roach is in the map but without a record.
    const PersonalBestMap map = computePersonalBests(
        {fish("h", "Pike", 5000, 600), fish("l", "Pike", 4000, 900), fish("n", "Pike", 100, 100), fish("r", "Roach")});
    QVERIFY(isCatchPb("h", map));
    QVERIFY(isCatchPb("l", map));
    QVERIFY(!isCatchPb("n", map));
    QVERIFY(!isCatchPb("r", map));
    QVERIFY(!isCatchPb("missing", map));
}

void TestSpeciesStats::mostFrequent_data()
{
    QTest::addColumn<QList<Opt>>("values");
    QTest::addColumn<Opt>("expected");
    // Both methods occur twice, and Spinning wins because it stands first in the list.
    QTest::newRow("tie goes to the first to occur")
        << QList<Opt>{"Spinning", "Fly", "Fly", "Spinning"} << Opt("Spinning");
    QTest::newRow("highest count wins") << QList<Opt>{"Spinning", "Fly", "Fly"} << Opt("Fly");
    QTest::newRow("absent values are not counted") << QList<Opt>{{}, {}, "Fly"} << Opt("Fly");
    // An empty text is a value and an absent one is not, so the two empty texts outvote the single
    // Fly. The expected QString() compares equal to "".
    QTest::newRow("empty text is counted") << QList<Opt>{"", "Fly", ""} << Opt(QString());
    QTest::newRow("all absent") << QList<Opt>{{}, {}} << Opt();
    QTest::newRow("nothing") << QList<Opt>{} << Opt();
}

void TestSpeciesStats::mostFrequent()
{
    QFETCH(QList<Opt>, values);
    QFETCH(Opt, expected);
    const Opt result = _mostFrequent(values);
    // Presence is compared first because QCOMPARE leaves the function when it fails. The values
    // are therefore read only when both sides hold one.
    QCOMPARE(result.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*result, *expected);
}

void TestSpeciesStats::speciesStatsCountsSortsAndTakesRecords()
{
    // The list mixes the species so that the order of first catch, Roach, Perch, Tench, differs
    // from alphabetical order. The last catch has no species and appears in no entry.
    const QList<Catch> catches{
        fish("r1", "Roach", {}, {}, "Float", "Maggot"), fish("p1", "Perch", 300, {}, "Spinning"),
        fish("t1", "Tench"),
        fish("p2", "Perch", 500, 250, "Fly", "Worm"), fish("r2", "Roach", {}, {}, {}, "Maggot"),
        fish("x", std::nullopt, 9000),
    };
    const PersonalBestMap bests = computePersonalBests(catches);
    const QList<SpeciesStats> stats = computeSpeciesStats(catches, bests);

    QCOMPARE(stats.size(), 3);
    // Equal counts keep the order of first catch: Roach before Perch.
    QCOMPARE(stats.at(0).species, QStringLiteral("Roach"));
    QCOMPARE(stats.at(1).species, QStringLiteral("Perch"));
    QCOMPARE(stats.at(2).species, QStringLiteral("Tench"));
    QCOMPARE(stats.at(0).count, 2);
    // The second Roach has no method, so Float wins with a single use.
    QCOMPARE(stats.at(0).topMethod, Opt("Float"));
    QCOMPARE(stats.at(0).topBait, Opt("Maggot"));
    QVERIFY(!stats.at(0).heaviest && !stats.at(0).longest);
    // 500 g beats 300 g, and p2 is also the only Perch with a length, so one catch holds both
    // records.
    QCOMPARE(idOf(stats.at(1).heaviest), QStringLiteral("p2"));
    QCOMPARE(idOf(stats.at(1).longest), QStringLiteral("p2"));
    // Spinning and Fly are used once each, and the earlier catch decides.
    QCOMPARE(stats.at(1).topMethod, Opt("Spinning"));
    QCOMPARE(stats.at(1).topBait, Opt("Worm"));
    QVERIFY(!stats.at(2).topMethod && !stats.at(2).topBait);

    // Records are taken from the map given, none when it lacks the species.
    const QList<SpeciesStats> withoutMap = computeSpeciesStats(catches, PersonalBestMap());
    QVERIFY(!withoutMap.at(1).heaviest && !withoutMap.at(1).longest);
    // The count comes from the catches, so it is right even with an empty map.
    QCOMPARE(withoutMap.at(1).count, 2);
}

// Each expected text is icon, value and label joined by "|", in the order in which the card shows
// them.
void TestSpeciesStats::cardItems_data()
{
    QTest::addColumn<SpeciesStats>("stats");
    QTest::addColumn<bool>("imperial");
    QTest::addColumn<QStringList>("expected");

    SpeciesStats full;
    full.species = "Pike";
    full.count = 3;
    // The weight and the length come from two different catches, so each item must read its own
    // record.
    full.heaviest = fish("h", "Pike", 1500);
    full.longest = fish("l", "Pike", {}, 812);
    full.topMethod = "Spinning";
    full.topBait = "Spoon";
    QTest::newRow("metric, all four")
        << full << false << QStringList{"scale|1.50 kg|PB weight", "straighten|81.2 cm|PB length",
                                        "phishing|Spinning|Top method", "pest_control|Spoon|Top bait"};
    // 1500 g is 3 lb (about 1360.8 g) plus about 139.2 g, which is 4.9 oz. 812 mm divided by 25.4
    // is 31.97, shown as 32.0 in.
    QTest::newRow("imperial")
        << full << true << QStringList{"scale|3 lb 4.9 oz|PB weight", "straighten|32.0 in|PB length",
                                       "phishing|Spinning|Top method", "pest_control|Spoon|Top bait"};

    SpeciesStats bare;
    bare.species = "Roach";
    bare.count = 1;
    // Each part that is missing drops its item, so a species with only a count has an empty list.
    QTest::newRow("nothing present") << bare << false << QStringList{};

    // Whether the value is present decides, not whether it has text, so this item appears with an
    // empty value.
    SpeciesStats emptyTexts = bare;
    emptyTexts.topMethod = QString();
    QTest::newRow("an empty top method is still an item") << emptyTexts << false << QStringList{"phishing||Top method"};
}

void TestSpeciesStats::cardItems()
{
    QFETCH(SpeciesStats, stats);
    QFETCH(bool, imperial);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const SpeciesStatItem &item : speciesStatItems(stats, imperial ? UnitSystem::imperial : UnitSystem::metric))
        got << item.icon + '|' + item.value + '|' + item.label;
    QCOMPARE(got, expected);
}

// The fraction is the count divided by the largest count, 3 / 6 = 0.5. A largest count of 0 gives
// 0.0 and not the NaN of a division by zero.
void TestSpeciesStats::barFraction()
{
    QCOMPARE(speciesBarFraction(6, 6), 1.0);
    QCOMPARE(speciesBarFraction(3, 6), 0.5);
    QCOMPARE(speciesBarFraction(0, 0), 0.0);
}

void TestSpeciesStats::galleryStart()
{
    const DateTime day = DateTime::local(2025, 5, 1, 9);
    // The oldest Pike is the heaviest and the newest is the longest, so the result shows that
    // weight decides where the gallery opens.
    const QList<Catch> catches{fish("old", "Pike", 6000, {}, {}, {}, day),
                               fish("new", "Pike", 2000, 900, {}, {}, day.addDays(3)),
                               fish("mid", "Pike", {}, {}, {}, {}, day.addDays(1)),
                               fish("t", "Trout", {}, 400, {}, {}, day),
                               fish("t2", "Trout", {}, {}, {}, {}, day.addDays(2)),
                               fish("r", "Roach", {}, {}, {}, {}, day)};
    const QList<SpeciesStats> stats = computeSpeciesStats(catches, computePersonalBests(catches));
    // Built by hand with the newest first: Pike runs from day 3 over day 1 to day 0, Trout from
    // day 2 to day 0. The list positions expected below depend on this order.
    const SpeciesCatchGroups groups{{"Pike", {catches[1], catches[2], catches[0]}},
                                    {"Trout", {catches[4], catches[3]}},
                                    {"Roach", {catches[5]}}};
    // The species must be among the statistics, spelled exactly as there, because the found
    // element is dereferenced directly.
    const auto find = [&stats](const QString &species) {
        return *std::find_if(stats.cbegin(), stats.cend(), [&](const SpeciesStats &s) { return s.species == species; });
    };

    // The heaviest, found in the newest-first list.
    QCOMPARE(galleryStartForSpecies(find("Pike"), groups), (GalleryStart{{"new", "mid", "old"}, 2}));
    // No heaviest: the longest.
    QCOMPARE(galleryStartForSpecies(find("Trout"), groups), (GalleryStart{{"t2", "t"}, 1}));
    // No record: the card does not react.
    QVERIFY(!galleryStartForSpecies(find("Roach"), groups));
    // No entry for the species: the record alone.
    QCOMPARE(galleryStartForSpecies(find("Pike"), {}), (GalleryStart{{"old"}, 0}));
    // The record is not in the list: position 0.
    const SpeciesCatchGroups stale{{"Pike", {catches[1], catches[2]}}};
    QCOMPARE(galleryStartForSpecies(find("Pike"), stale), (GalleryStart{{"new", "mid"}, 0}));
}

// Defines main() with a QCoreApplication, so the tests run without a display and cannot use
// widgets.
QTEST_GUILESS_MAIN(TestSpeciesStats)
#include "test_species_stats.moc"
