/*
 * Checks the colour calculations behind the app's theme, from single colours up to whole schemes.
 * A colour is first converted to Hct and back, then a palette of one hue is sampled at several
 * tones, and finally light and dark schemes are built from one blue seed. Results are mostly
 * compared with a small tolerance, since every colour ends up as 8-bit channels.
 */
#include <QtTest>

#include "utils/material_color.h"

class TestMaterialColor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hctRoundTrip_data();
    void hctRoundTrip();
    void tonesHaveTheirLightness();
    void blueSeedScheme();
};

static int channelDistance(const QColor &a, const QColor &b)
{
    // The largest single channel difference counts, not the sum: (0, 97, 164) against (1, 99, 164)
    // gives 2.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

void TestMaterialColor::hctRoundTrip_data()
{
    QTest::addColumn<QColor>("color");
    // Fully saturated colours lie at the edge of what sRGB can show and grey has almost no hue, so
    // these rows cover the awkward ends of the conversion.
    QTest::newRow("blue") << QColor("#2196F3");
    QTest::newRow("red") << QColor("#FF0000");
    QTest::newRow("green") << QColor("#00FF00");
    QTest::newRow("grey") << QColor("#777777");
    QTest::newRow("dark teal") << QColor("#004D40");
}

void TestMaterialColor::hctRoundTrip()
{
    QFETCH(QColor, color);
    const Hct hct = Hct::fromColor(color);
    QVERIFY2(channelDistance(hct.toColor(), color) <= 1, qPrintable(hct.toColor().name()));
}

void TestMaterialColor::tonesHaveTheirLightness()
{
    const TonalPalette palette(Hct::fromColor(QColor("#2196F3")).hue, 48);
    for (int tone : {10, 20, 40, 50, 80, 90, 98}) {
        const Hct back = Hct::fromColor(palette.tone(tone));
        // Rounding to 8-bit channels moves the tone slightly, so reading it back cannot give the
        // exact integer.
        QVERIFY2(std::abs(back.tone - tone) < 0.6, qPrintable(QString::number(back.tone)));
    }
    // The two ends are exact: at tone 0 and 100 no hue is left.
    QCOMPARE(palette.tone(0), QColor(Qt::black));
    QCOMPARE(palette.tone(100), QColor(Qt::white));
}

void TestMaterialColor::blueSeedScheme()
{
    // The flag selects the dark variant; the seed is the same for both.
    const ColorScheme light = ColorScheme::fromSeed(QColor("#2196F3"), false);
    const ColorScheme dark = ColorScheme::fromSeed(QColor("#2196F3"), true);
    // The familiar Material 3 blues of a blue seed.
    QVERIFY2(channelDistance(light.role("primary"), QColor("#0061A4")) <= 2, qPrintable(light.role("primary").name()));
    QVERIFY2(channelDistance(light.role("primaryContainer"), QColor("#D1E4FF")) <= 2,
             qPrintable(light.role("primaryContainer").name()));
    QVERIFY2(channelDistance(dark.role("primary"), QColor("#9ECAFF")) <= 2, qPrintable(dark.role("primary").name()));
    QCOMPARE(light.role("onPrimary"), QColor(Qt::white));
    // Surfaces step from lowest to highest: lighter to darker in light, darker to lighter in dark.
    QVERIFY(light.role("surfaceContainerLowest").lightness() > light.role("surfaceContainerHighest").lightness());
    QVERIFY(dark.role("surfaceContainerLowest").lightness() < dark.role("surfaceContainerHighest").lightness());
    // Walks the full role list, so a role added to the names but not filled in for either scheme
    // fails with its name.
    for (const QString &name : ColorScheme::roleNames())
        QVERIFY2(light.role(name).isValid() && dark.role(name).isValid(), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestMaterialColor)
#include "test_material_color.moc"
