// The trips screen's rules: the filter, the lists of the filter panel, the text search, the month
// map and the texts of the cards.
#include <QtTest>

#include "domain/trip_search.h"
#include "domain/trip_texts.h"

namespace {
// Species is optional so that a case can tell absent from empty: fish(date) leaves it unset,
// fish(date, QString()) stores an empty one. The default photo spares each case from naming one.
Catch fish(const DateTime &date, std::optional<QString> species = {}, QStringList photos = {"p.jpg"})
{
    Catch c;
    c.title = QStringLiteral("c");
    c.date = date;
    c.species = std::move(species);
    c.imagePaths = std::move(photos);
    return c;
}

// A day of the journal: its trip at local midnight with the given catches (a catch at 09:00
// without species when none is given).
TripWithCatches day(int y, int m, int d, std::optional<QString> venue = {}, QList<Catch> catches = {})
{
    TripWithCatches t;
    // Month and day are written without leading zeros, so day(2024, 9, 1) gets the id "2024-9-1",
    // the form used in the expected lists.
    t.trip.id = QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d);
    t.trip.date = DateTime::local(y, m, d);
    t.trip.venueName = std::move(venue);
    // An empty list means "not given", so this helper cannot build a trip without catches. A case
    // that needs one has to clear the list afterwards.
    t.catches = catches.isEmpty() ? QList<Catch>{fish(DateTime::local(y, m, d, 9))} : std::move(catches);
    return t;
}

// Comparing these ids checks both which trips came back and in which order.
QStringList ids(const QList<TripWithCatches> &trips)
{
    QStringList out;
    for (const TripWithCatches &t : trips)
        out << t.trip.id;
    return out;
}

// Newest first, as the journal's list is.
QList<TripWithCatches> journal()
{
    // The four trips differ on purpose: two venues that differ only in letter case, one absent
    // venue and one empty one, with "Pike" and "pike" on separate days and an empty species in the
    // last trip. Several tests share this list, so a changed row shifts their expected results
    // too.
    return {
        day(2025, 6, 14, QStringLiteral("Lough Ree"),
            {fish(DateTime::local(2025, 6, 14, 7), QStringLiteral("Pike")),
             fish(DateTime::local(2025, 6, 14, 8), QStringLiteral("Perch"))}),
        day(2025, 5, 3, QStringLiteral("lough ree"), {fish(DateTime::local(2025, 5, 3, 7), QStringLiteral("pike"))}),
        day(2024, 9, 1, std::nullopt, {fish(DateTime::local(2024, 9, 1, 7), QStringLiteral("Bream"))}),
        day(2024, 6, 30, QString(), {fish(DateTime::local(2024, 6, 30, 7), QString())}),
    };
}
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", so the two names must stay in step.
class TestTripSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterTrips_data();
    void filterTrips();
    void noFilterGivesTheListItself();
    void panelLists();
    void tripsWithoutVenueKeepsOrder();
    void search_data();
    void search();
    void searchTextAgreesWithTheRule();
    void monthMapLaterTripWins();
    void dates();
    void cardTexts_data();
    void cardTexts();
    void cardPhoto_data();
    void cardPhoto();
    void headers();
};

void TestTripSearch::filterTrips_data()
{
    QTest::addColumn<TripFilters>("filters");
    QTest::addColumn<QStringList>("expected");
    // The braces fill year, venue and species in that order, and {} leaves that criterion out.
    QTest::newRow("year") << TripFilters{2024, {}, {}} << QStringList{"2024-9-1", "2024-6-30"};
    QTest::newRow("venue is exact and case-sensitive")
        << TripFilters{{}, QStringLiteral("Lough Ree"), {}} << QStringList{"2025-6-14"};
    // QString() here is a filter that is set, to an empty name. It finds the trip of 30 June,
    // whose venue name is empty, and not the one of 1 September, which has none.
    QTest::newRow("empty venue name is a venue") << TripFilters{{}, QString(), {}} << QStringList{"2024-6-30"};
    QTest::newRow("species of any catch") << TripFilters{{}, {}, QStringLiteral("Perch")} << QStringList{"2025-6-14"};
    // Species ignore letter case and blanks at the ends, while venues above are compared exactly.
    // "PIKE " therefore finds "Pike" as well as "pike".
    QTest::newRow("species letter case aside")
        << TripFilters{{}, {}, QStringLiteral("PIKE ")} << QStringList{"2025-6-14", "2025-5-3"};
    // The criteria must hold together: 2025 leaves two trips, and the exact spelling of the venue
    // then drops 2025-5-3.
    QTest::newRow("all three") << TripFilters{2025, QStringLiteral("Lough Ree"), QStringLiteral("Pike")}
                               << QStringList{"2025-6-14"};
    QTest::newRow("nothing passes") << TripFilters{2024, QStringLiteral("Lough Ree"), {}} << QStringList{};
}

void TestTripSearch::filterTrips()
{
    QFETCH(TripFilters, filters);
    QFETCH(QStringList, expected);
    // The leading :: is needed because inside the class the plain name means the test slot, which
    // hides the free function.
    QCOMPARE(ids(::filterTrips(journal(), filters)), expected);
}

void TestTripSearch::noFilterGivesTheListItself()
{
    const QList<TripWithCatches> trips = journal();
    const QList<TripWithCatches> same = ::filterTrips(trips, TripFilters{});
    // QList shares its data between copies, so equal data pointers prove that the list was handed
    // back without building a new one. The list is kept in a variable because each call of
    // journal() builds fresh data.
    QVERIFY(same.constData() == trips.constData());
    QVERIFY(::filterTrips(trips, TripFilters{2025, {}, {}}).constData() != trips.constData());
}

void TestTripSearch::panelLists()
{
    // The journal runs newest first, but the years come out ascending and each one once.
    QCOMPARE(extractTripYears(journal()), (QList<int>{2024, 2025}));
    QCOMPARE(extractTripYears({day(2025, 1, 1), day(2025, 12, 31)}), QList<int>{2025});
    // Code-unit order: "" first, capitals before lower case; absent names left out.
    QCOMPARE(extractTripVenueNames(journal()), (QStringList{"", "Lough Ree", "lough ree"}));
    // Empty and absent species left out; Pike and pike are one (used once each: the latest's).
    QCOMPARE(extractTripSpecies(journal()), (QStringList{"Bream", "Perch", "Pike"}));
    QVERIFY(extractTripYears({}).isEmpty());
}

void TestTripSearch::tripsWithoutVenueKeepsOrder()
{
    QList<TripWithCatches> trips = journal();
    // The added trip has no venue, so two trips now qualify and their order can be checked: newest
    // first, as in the input.
    trips.prepend(day(2025, 7, 1));
    // An empty venue name is a venue; only absent ones count.
    QCOMPARE(ids(tripsWithoutVenue(trips)), (QStringList{"2025-7-1", "2024-9-1"}));
}

void TestTripSearch::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty leaves all") << QString() << QStringList{"2025-6-14", "2025-5-3", "2024-9-1", "2024-6-30"};
    QTest::newRow("venue, any case") << QStringLiteral("REE") << QStringList{"2025-6-14", "2025-5-3"};
    // Perch belongs to the second catch of its trip, so a search that looked at the first catch
    // alone would miss it.
    QTest::newRow("second catch's species") << QStringLiteral("perc") << QStringList{"2025-6-14"};
    QTest::newRow("jun finds June by the date") << QStringLiteral("jun") << QStringList{"2025-6-14", "2024-6-30"};
    // The query runs across weekday, month, day and year, so it matches only if the date is
    // searched as one text, "Sat, Jun 14, 2025", with letter case ignored.
    QTest::newRow("weekday and year") << QStringLiteral("sat, jun 14, 2025") << QStringList{"2025-6-14"};
    QTest::newRow("year text") << QStringLiteral("2024") << QStringList{"2024-9-1", "2024-6-30"};
    QTest::newRow("nothing") << QStringLiteral("xyz") << QStringList{};
}

void TestTripSearch::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(searchTrips(journal(), query)), expected);
}

void TestTripSearch::searchTextAgreesWithTheRule()
{
    // The screen searches a prepared text per trip; it must agree with the rule for every query
    // that can be typed into one line.
    const QStringList queries{"jun", "ree", "PIKE", "sat", ", 2025", "bream", "mon, sep 1", "x", " ", "e\n"};
    for (const TripWithCatches &trip : journal()) {
        const QString text = tripSearchText(trip);
        for (const QString &q : queries) {
            // Agreement is not asked for a query with a line break, so the last entry of the list
            // is passed over.
            if (q.contains(QLatin1Char('\n')))
                continue;
            // Only the query is lowered here, so the prepared text must already be in lower case:
            // "PIKE" becomes "pike" and would not be found in a text that still held "Pike".
            QCOMPARE(text.contains(q.toLower()), tripMatchesSearch(trip, q));
        }
    }
}

void TestTripSearch::monthMapLaterTripWins()
{
    TripWithCatches first = day(2025, 6, 14, QStringLiteral("A"));
    TripWithCatches second = day(2025, 6, 14, QStringLiteral("B"));
    // At 15:00 this trip differs from the first in time but not in day, so both must fall on the
    // same key.
    second.trip.date = DateTime::local(2025, 6, 14, 15); // same day, later in the list
    // The trip of July 2025 has the right year and that of June 2024 the right month, so both
    // parts have to be compared to leave a single entry.
    const TripsByDay map = tripsOfMonth({first, second, day(2025, 7, 1), day(2024, 6, 2)}, 2025, 6);
    QCOMPARE(int(map.size()), 1);
    // The key is the day's local midnight, even though the trip that won carries 15:00.
    QCOMPARE(map.begin()->first, DateTime::local(2025, 6, 14));
    QCOMPARE(map.begin()->second.trip.venueName, std::optional<QString>(QStringLiteral("B")));
}

void TestTripSearch::dates()
{
    // The time of 18:30 must not show up in the texts or change the day.
    const DateTime d = DateTime::local(2025, 6, 14, 18, 30);
    QCOMPARE(formatDateYMMMEd(d), QStringLiteral("Sat, Jun 14, 2025"));
    QCOMPARE(formatDateMMMEd(d), QStringLiteral("Sat, Jun 14"));
    QCOMPARE(formatDateMMMd(DateTime::local(2025, 1, 5)), QStringLiteral("Jan 5"));
    // The key has no leading zeros: 4 June 2025 gives "2025-6-4".
    QCOMPARE(tripCardKey(DateTime::local(2025, 6, 4)), QStringLiteral("trip_card_2025-6-4"));
    QCOMPARE(tripCardKey(DateTime::local(2024, 12, 31)), QStringLiteral("trip_card_2024-12-31"));
}

void TestTripSearch::cardTexts_data()
{
    QTest::addColumn<TripWithCatches>("trip");
    // The unit system travels as an int and is turned back into UnitSystem in cardTexts().
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("weather");
    QTest::addColumn<QStringList>("tags");

    // Six catches: the first without species, Pike twice, and four different species in all. The
    // tags keep the order of first appearance, name Pike once and stop after three, so Tench is
    // left out.
    TripWithCatches full = day(2025, 6, 14, QStringLiteral("Lough Ree"),
                               {fish(DateTime::local(2025, 6, 14, 7), {}), fish(DateTime::local(2025, 6, 14, 8), QStringLiteral("Pike")),
                                fish(DateTime::local(2025, 6, 14, 9), QStringLiteral("Perch")),
                                fish(DateTime::local(2025, 6, 14, 10), QStringLiteral("Pike")),
                                fish(DateTime::local(2025, 6, 14, 11), QStringLiteral("Bream")),
                                fish(DateTime::local(2025, 6, 14, 12), QStringLiteral("Tench"))});
    full.trip.weatherCode = 2;
    full.trip.conditions = QStringLiteral("Partly cloudy");
    full.trip.temperatureLowCelsius = 12;
    full.trip.temperatureHighCelsius = 18;
    QTest::newRow("venue, weather, three species") << full << int(UnitSystem::metric) << "Lough Ree"
                                                  << QString::fromUtf8("\u26C5 Partly cloudy 12°C / 18°C")
                                                  << QStringList{"Pike", "Perch", "Bream"};
    // The Fahrenheit values are rounded after conversion: 12°C is 53.6°F and shows as 54, 18°C is
    // 64.4°F and shows as 64.
    QTest::newRow("imperial temperatures") << full << int(UnitSystem::imperial) << "Lough Ree"
                                           << QString::fromUtf8("\u26C5 Partly cloudy 54°F / 64°F")
                                           << QStringList{"Pike", "Perch", "Bream"};

    TripWithCatches noTemps = day(2025, 6, 15, {}, {fish(DateTime::local(2025, 6, 15, 7), QString()),
                                                    fish(DateTime::local(2025, 6, 15, 8), QStringLiteral("Roach"))});
    noTemps.trip.weatherCode = 61;
    noTemps.trip.conditions = QStringLiteral("Slight rain");
    noTemps.trip.temperatureHighCelsius = 14; // the low is missing: no range
    // The first catch has an empty species, which is skipped, so Roach of the second catch serves
    // both as subtitle and as the only tag.
    QTest::newRow("no venue: first present species; no range")
        << noTemps << int(UnitSystem::metric) << "Roach" << QString::fromUtf8("\U0001F327\uFE0F Slight rain")
        << QStringList{"Roach"};

    TripWithCatches bare = day(2025, 6, 16);
    bare.trip.weatherCode = 4; // no icon for this code
    QTest::newRow("neither venue nor species nor weather")
        << bare << int(UnitSystem::metric) << "" << "" << QStringList{};
    TripWithCatches tempsOnly = day(2025, 6, 17, QString());
    // Halves round away from zero: -0.5 shows as -1 and 6.5 as 7. With no code and no conditions,
    // the line holds the range alone, without a blank in front.
    tempsOnly.trip.temperatureLowCelsius = -0.5;
    tempsOnly.trip.temperatureHighCelsius = 6.5;
    QTest::newRow("empty venue name, temperatures only")
        << tempsOnly << int(UnitSystem::metric) << "" << QString::fromUtf8("-1°C / 7°C") << QStringList{};
}

void TestTripSearch::cardTexts()
{
    QFETCH(TripWithCatches, trip);
    QFETCH(int, units);
    QFETCH(QString, subtitle);
    QFETCH(QString, weather);
    QFETCH(QStringList, tags);
    const TripCard card = makeTripCard(trip, UnitSystem(units));
    QCOMPARE(card.subtitle, subtitle);
    QCOMPARE(card.weatherLine, weather);
    QCOMPARE(card.speciesTags, tags);
    // The expected count text follows from the trip itself and so needs no column; only one catch
    // takes the singular.
    QCOMPARE(card.catchCountText, trip.catches.size() == 1 ? QStringLiteral("1 catch")
                                                           : QStringLiteral("%1 catches").arg(trip.catches.size()));
    QCOMPARE(card.key, tripCardKey(trip.trip.date));
}

void TestTripSearch::cardPhoto_data()
{
    // Each inner list holds the photos of one catch, in order.
    QTest::addColumn<QList<QStringList>>("photosPerCatch");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first photo of the first catch") << QList<QStringList>{{"a.jpg", "b.jpg"}, {"c.jpg"}} << "a.jpg";
    QTest::newRow("first catch without photos") << QList<QStringList>{{}, {"c.jpg", "d.jpg"}} << "c.jpg";
    QTest::newRow("no photos at all") << QList<QStringList>{{}, {}} << "";
}

void TestTripSearch::cardPhoto()
{
    QFETCH(QList<QStringList>, photosPerCatch);
    QFETCH(QString, expected);
    QList<Catch> catches;
    for (const QStringList &photos : photosPerCatch)
        catches << fish(DateTime::local(2025, 6, 14, 7), {}, photos);
    // Even in the row without photos the list has two catches, so day() does not put in its own
    // default catch, whose "p.jpg" would spoil the result.
    QCOMPARE(tripCardPhoto(day(2025, 6, 14, {}, catches)), expected);
}

void TestTripSearch::headers()
{
    // Zero takes the plural, like every count here but one.
    QCOMPARE(sessionsThisMonthText(0), QStringLiteral("0 sessions this month"));
    QCOMPARE(sessionsThisMonthText(1), QStringLiteral("1 session this month"));
    QCOMPARE(sessionsThisMonthText(12), QStringLiteral("12 sessions this month"));
    QCOMPARE(tripsWithoutVenueText(1), QStringLiteral("1 trips without venue"));
    QCOMPARE(noSearchResultsText(QStringLiteral("xyz")), QStringLiteral("No results for \"xyz\""));
    // A typed "%1" must come out unchanged and not be taken for a placeholder of the message.
    QCOMPARE(noSearchResultsText(QStringLiteral("%1")), QStringLiteral("No results for \"%1\""));
}

// This main creates a QCoreApplication, so no display is needed. The .moc include below is
// required because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestTripSearch)
#include "test_trip_search.moc"
