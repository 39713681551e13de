/*
 * Pins down the text and numbers shown to the user for measures, wind and weather. Rounding comes
 * first, since the expected unit strings follow the same rule of halves going away from zero.
 * After that come unit formatting, compass sectors, parsing of typed entries and the weather code
 * tables. Most cases are data rows whose values sit on or right beside a boundary, so a change in
 * a comparison or a conversion factor shows up as one named row.
 */
#include <QtTest>

#include "utils/units.h"
#include "utils/weather_codes.h"

#include <cmath>
#include <limits>

class TestUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedRounding_data();
    void fixedRounding();
    void wholeRounding_data();
    void wholeRounding();
    void formats_data();
    void formats();
    void compass_data();
    void compass();
    void windDirectionValues();
    void entries();
    void weatherCodeTables();
};

void TestUnits::fixedRounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    // Rounding looks at the exact binary value, not the decimal literal. 1.005 is stored as
    // 1.00499999999999989..., which is below the half and gives 1.00. Only values such as 0.125,
    // which binary holds exactly, are true ties, and those go away from zero.
    QTest::newRow("1.005 is below the half") << 1.005 << 2 << "1.00";
    QTest::newRow("exact tie 0.125 goes up") << 0.125 << 2 << "0.13";
    QTest::newRow("exact tie -0.125 goes down") << -0.125 << 2 << "-0.13";
    QTest::newRow("exact tie 1.25") << 1.25 << 1 << "1.3";
    QTest::newRow("1.35 is just above") << 1.35 << 1 << "1.4";
    // Stored just under 1.45. Multiplying by 10 in double arithmetic yields exactly 14.5, so a
    // scale-and-round approach would print 1.5 here, and 1.0 for 0.95 below.
    QTest::newRow("1.45 is just below") << 1.45 << 1 << "1.4";
    QTest::newRow("0.95 is just below") << 0.95 << 1 << "0.9";
    QTest::newRow("9.995 is just below") << 9.995 << 2 << "9.99";
    QTest::newRow("carry into the integer") << 99.96 << 1 << "100.0";
    QTest::newRow("no digits, tie") << 2.5 << 0 << "3";
    QTest::newRow("no digits, negative tie") << -2.5 << 0 << "-3";
    QTest::newRow("no digits below the half") << 123.456 << 0 << "123";
    QTest::newRow("padding") << 7.0 << 3 << "7.000";
    QTest::newRow("small fraction") << 0.05 << 1 << "0.1";
    QTest::newRow("tiny value") << 1e-300 << 2 << "0.00";
    // A negative value that rounds to zero loses its sign, so "-0.0" is never shown.
    QTest::newRow("negative rounding to zero") << -0.04 << 1 << "0.0";
    QTest::newRow("negative") << -12.345 << 1 << "-12.3";
    QTest::newRow("large") << 1e20 << 1 << "100000000000000000000.0";
    // The literal itself already becomes 9007199254740992, because doubles above 2^53 cannot hold
    // odd integers. The text shows the stored value in full.
    QTest::newRow("beyond 2^53") << 9007199254740993.0 << 0 << "9007199254740992";
    QTest::newRow("NaN") << std::nan("") << 1 << "NaN";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << 1 << "-Infinity";
}

void TestUnits::fixedRounding()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(fixed(value, digits), expected);
}

void TestUnits::wholeRounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half up") << 12.5 << "13";
    QTest::newRow("half away from zero") << -0.5 << "-1";
    QTest::newRow("negative below half") << -0.4 << "0";
    // Adding 0.5 to this value gives exactly 1.0 in double arithmetic, so floor(value + 0.5) would
    // wrongly return 1.
    QTest::newRow("largest below a half") << 0.49999999999999994 << "0";
    QTest::newRow("54.5") << 54.5 << "55";
    // Larger than a signed 64-bit integer can hold (about 9.22e18), so the result cannot go
    // through qint64.
    QTest::newRow("large") << 1e19 << "10000000000000000000";
}

void TestUnits::wholeRounding()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(whole(value), expected);
}

void TestUnits::formats_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The formatters run here, while the table is being built; the "actual" column carries
    // finished text and formats() merely compares two strings.
    const auto m = UnitSystem::metric;
    const auto i = UnitSystem::imperial;

    // The unit is chosen from the unrounded weight. 999.6 is below 1000, so it stays in grams
    // although it then rounds to 1000.
    QTest::newRow("999.6 g stays in grams") << formatWeight(m, 999.6) << "1000 g";
    QTest::newRow("1000 g") << formatWeight(m, 1000) << "1.00 kg";
    QTest::newRow("2500 g") << formatWeight(m, 2500) << "2.50 kg";
    QTest::newRow("1250 g") << formatWeight(m, 1250) << "1.25 kg";
    QTest::newRow("850.4 g") << formatWeight(m, 850.4) << "850 g";
    QTest::newRow("200 g imperial") << formatWeight(i, 200) << "7.1 oz";
    QTest::newRow("453.592 g imperial") << formatWeight(i, 453.592) << "1 lb";
    // 500 / 28.3495 is 17.64 oz; taking out one pound of 16 oz leaves 1.64, shown as 1.6.
    QTest::newRow("500 g imperial") << formatWeight(i, 500) << "1 lb 1.6 oz";
    QTest::newRow("460 g imperial") << formatWeight(i, 460) << "1 lb 0.2 oz";
    // The rest is 2.408 g, or 0.085 oz. It would round to 0.1 but is dropped as negligible, while
    // the 0.23 oz of the row above is kept.
    QTest::newRow("456 g imperial") << formatWeight(i, 456) << "1 lb";
    // Pounds are split off before the ounces are rounded, so a rest of 15.96 shows as 16.0 oz and
    // does not carry into a second pound. The next row does the same below one pound.
    QTest::newRow("rest of 15.96 oz") << formatWeight(i, 31.96 * 28.3495) << "1 lb 16.0 oz";
    QTest::newRow("just under a pound") << formatWeight(i, 453.5) << "16.0 oz";
    QTest::newRow("254 mm metric") << formatLength(m, 254) << "25.4 cm";
    QTest::newRow("254 mm imperial") << formatLength(i, 254) << "10.0 in";
    QTest::newRow("12.5 C") << formatTemperature(m, 12.5) << "13°C";
    // 12.5 °C is 54.5 °F. Rounding happens after the conversion; converting the rounded 13 °C
    // would give 55.4.
    QTest::newRow("12.5 C imperial") << formatTemperature(i, 12.5) << "55°F";
    QTest::newRow("-0.5 C") << formatTemperature(m, -0.5) << "-1°C";
    QTest::newRow("range") << formatTemperatureRange(m, 6.5, 14) << "7°C / 14°C";
    QTest::newRow("range imperial") << formatTemperatureRange(i, 0, 100) << "32°F / 212°F";
    QTest::newRow("20 km/h") << formatWindSpeed(m, 20) << "20.0 km/h";
    QTest::newRow("20 km/h imperial") << formatWindSpeed(i, 20) << "12.4 mph";
    QTest::newRow("pressure") << formatPressure(998.7) << "999 hPa";
    QTest::newRow("humidity") << formatHumidity(64.5) << "65%";
    QTest::newRow("precipitation") << formatPrecipitation(2.25) << "2.3 mm";
    QTest::newRow("one catch") << catchCountLabel(1) << "1 catch";
    QTest::newRow("no catches") << catchCountLabel(0) << "0 catches";
    QTest::newRow("two catches") << catchCountLabel(2) << "2 catches";
}

void TestUnits::formats()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestUnits::compass_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << 0.0 << "N";
    QTest::newRow("22.4") << 22.4 << "N";
    // Each of the eight sectors is 45° wide, centred on its bearing, and includes its lower edge.
    // NE runs from 22.5 up to but not including 67.5, and N wraps round from 337.5 to 22.5.
    QTest::newRow("22.5") << 22.5 << "NE";
    QTest::newRow("44.9") << 44.9 << "NE";
    QTest::newRow("67.4") << 67.4 << "NE";
    QTest::newRow("67.5") << 67.5 << "E";
    QTest::newRow("180") << 180.0 << "S";
    QTest::newRow("200") << 200.0 << "S";
    QTest::newRow("270") << 270.0 << "W";
    QTest::newRow("337.4") << 337.4 << "NW";
    QTest::newRow("337.5") << 337.5 << "N";
    QTest::newRow("359") << 359.0 << "N";
    QTest::newRow("360") << 360.0 << "N";
    QTest::newRow("-10") << -10.0 << "N";
    QTest::newRow("-45") << -45.0 << "NW";
    // Adding 360 to so small a negative number gives exactly 360.0, so wrapping into range can
    // still land on the upper end, which must also read as N.
    QTest::newRow("-1e-20") << -1e-20 << "N";
    QTest::newRow("725") << 725.0 << "N";
}

void TestUnits::compass()
{
    QFETCH(double, degrees);
    QFETCH(QString, label);
    QCOMPARE(windDirectionToCompass(degrees), label);
    QCOMPARE(WindDirection::fromDegrees(degrees).label(), label);
}

void TestUnits::windDirectionValues()
{
    QCOMPARE(WindDirection::fromDegrees(200), WindDirection::s);
    QCOMPARE(WindDirection::fromDegrees(-45), WindDirection::nw);
    QCOMPARE(WindDirection(WindDirection::s).toString(), QStringLiteral("WindDirection.s"));
    QCOMPARE(WindDirection(WindDirection::nw).toString(), QStringLiteral("WindDirection.nw"));
    QStringList labels;
    QList<int> bearings;
    for (WindDirection d : WindDirection::values()) {
        labels << d.label();
        bearings << d.degrees();
        // Each direction's own bearing must map back to it, so degrees() and fromDegrees() have to
        // change together.
        QCOMPARE(WindDirection::fromDegrees(d.degrees()), d);
    }
    QCOMPARE(labels, (QStringList{"N", "NE", "E", "SE", "S", "SW", "W", "NW"}));
    QCOMPARE(bearings, (QList<int>{0, 45, 90, 135, 180, 225, 270, 315}));
}

void TestUnits::entries()
{
    const auto m = UnitSystem::metric;
    const auto i = UnitSystem::imperial;
    // Metric weights are typed in kilograms and lengths in centimetres, imperial ones in pounds
    // and inches; results are grams and millimetres. Surrounding spaces are ignored.
    QCOMPARE(weightEntryToGrams(m, " 2.5 "), std::optional<double>(2500));
    QCOMPARE(weightEntryToGrams(i, "2"), std::optional<double>(907.184));
    QCOMPARE(lengthEntryToMillimetres(m, "30"), std::optional<double>(300));
    QCOMPARE(lengthEntryToMillimetres(i, "10"), std::optional<double>(254));
    // A typed measure must be a finite number above zero with a point as decimal separator and no
    // unit. NaN and Infinity need explicit rejection, since number parsers often accept them.
    for (const QString &rejected : QStringList{"", "abc", "0", "-1", "NaN", "Infinity", "1,5", "2 kg"}) {
        QVERIFY2(!weightEntryToGrams(m, rejected), qPrintable(rejected));
        QVERIFY2(!lengthEntryToMillimetres(i, rejected), qPrintable(rejected));
    }

    QCOMPARE(rawMeasureEntryText(2500), QStringLiteral("2500.0"));
    // Raw entries take no unit system and have looser rules: zero, negative and exponent forms
    // pass, and only text that is not a number is refused.
    QCOMPARE(rawMeasureFromEntry("0"), std::optional<double>(0));
    QCOMPARE(rawMeasureFromEntry("-5"), std::optional<double>(-5));
    QCOMPARE(rawMeasureFromEntry("1e3"), std::optional<double>(1000));
    QVERIFY(!rawMeasureFromEntry(""));
    QVERIFY(!rawMeasureFromEntry("five"));

    QCOMPARE(temperatureToDisplay(i, 20), 68.0);
    QCOMPARE(temperatureFromDisplay(i, 68), 20.0);
    QCOMPARE(temperatureToDisplay(m, 20), 20.0);
    QCOMPARE(windSpeedFromDisplay(i, 10), 16.0934);
    // Compared as text with one digit, so a last-bit error from the division does not matter.
    QCOMPARE(fixed(windSpeedToDisplay(i, 16.0934), 1), QStringLiteral("10.0"));
}

void TestUnits::weatherCodeTables()
{
    const QList<int> codes{0, 1, 2, 3, 45, 48, 51, 53, 55, 56, 57, 61, 63, 65, 66, 67, 71, 73, 75, 77, 80, 81, 82, 85,
                           86, 95, 96, 99};
    // Sweeps past both ends of the list, so a code added to or missing from either table is
    // caught. A mismatch returns from the test, which means the dereferences further down only run
    // when those codes have values.
    for (int code = -1; code <= 200; ++code) {
        QCOMPARE(wmoCodeToCondition(code).has_value(), codes.contains(code));
        QCOMPARE(wmoCodeToIcon(code).has_value(), codes.contains(code));
    }
    QVERIFY(!wmoCodeToCondition(std::nullopt));
    QVERIFY(!wmoCodeToIcon(std::nullopt));

    QCOMPARE(*wmoCodeToCondition(61), QStringLiteral("Slight rain"));
    QCOMPARE(*wmoCodeToCondition(48), QStringLiteral("Depositing rime fog"));
    QCOMPARE(*wmoCodeToCondition(99), QStringLiteral("Thunderstorm with heavy hail"));

    // Compares code points because QString stores UTF-16: U+1F324 takes two units there, so size()
    // would not count symbols.
    const auto codePoints = [](int code) { return wmoCodeToIcon(code)->toUcs4(); };
    QCOMPARE(codePoints(2), (QList<uint>{0x26C5}));
    QCOMPARE(wmoCodeToIcon(2)->size(), 1);
    // U+FE0F asks for the coloured emoji form of a symbol that may otherwise be drawn as plain
    // text. U+26C5 above is an emoji by default and goes without it.
    QCOMPARE(codePoints(0), (QList<uint>{0x2600, 0xFE0F}));
    QCOMPARE(codePoints(1), (QList<uint>{0x1F324, 0xFE0F}));
    QCOMPARE(codePoints(3), (QList<uint>{0x2601, 0xFE0F}));
    QCOMPARE(codePoints(45), (QList<uint>{0x1F32B, 0xFE0F}));
    QCOMPARE(codePoints(57), (QList<uint>{0x1F326, 0xFE0F}));
    QCOMPARE(codePoints(82), (QList<uint>{0x1F327, 0xFE0F}));
    QCOMPARE(codePoints(86), (QList<uint>{0x1F328, 0xFE0F}));
    QCOMPARE(codePoints(96), (QList<uint>{0x26C8, 0xFE0F}));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file, and it must come after the class.
QTEST_GUILESS_MAIN(TestUnits)
#include "test_units.moc"
