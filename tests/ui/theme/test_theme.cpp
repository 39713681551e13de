/*
 * Checks how Theme picks light or dark and how its colours follow. The first test sets the
 * animation time to zero so colours can be compared right after each change. The second leaves the
 * time alone and watches the colours move over several steps.
 */
#include <QtTest>

#include "theme/theme.h"

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modesAndSystemFollowing();
    void changeAnimates();
};

void TestTheme::modesAndSystemFollowing()
{
    Theme theme;
    theme.setAnimationMs(0);
    theme.setSystemDark(false);
    QCOMPARE(theme.mode(), QStringLiteral("system"));
    QVERIFY(!theme.dark());

    theme.setSystemDark(true); // "system" follows the desktop live
    QVERIFY(theme.dark());
    QCOMPARE(theme.colors()->value("surface"), ColorScheme::fromSeed(theme.seed(), true).role("surface"));

    theme.setMode("light"); // an explicit mode ignores the desktop
    QVERIFY(!theme.dark());
    // The desktop goes light first, so dark below can only come from the explicit mode, and light
    // after "nonsense" only from the desktop.
    theme.setSystemDark(false);
    theme.setMode("dark");
    QVERIFY(theme.dark());
    theme.setMode("nonsense"); // anything else is "system"
    QCOMPARE(theme.mode(), QStringLiteral("system"));
    QVERIFY(!theme.dark());
}

void TestTheme::changeAnimates()
{
    Theme theme;
    theme.setSystemDark(false);
    theme.setMode("light");
    const QColor lightSurface = theme.colors()->value("surface");
    QSignalSpy spy(&theme, &Theme::colorsChanged);
    QElapsedTimer timer;
    timer.start();
    theme.setMode("dark");
    QVERIFY(theme.dark()); // the mode flips at once, the colours follow over 200 ms
    const QColor darkSurface = ColorScheme::fromSeed(theme.seed(), true).role("surface");
    QTRY_COMPARE_WITH_TIMEOUT(theme.colors()->value("surface"), darkSurface, 2000);
    // 150 leaves slack under the 200 ms; an instant switch would fail here.
    QVERIFY(timer.elapsed() >= 150);
    QVERIFY(spy.count() > 2); // intermediate frames
    QVERIFY(lightSurface != darkSurface);
}

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
