// The "Sun & Moon" card on a fixed day and place, and the moon phase icons of the calendar's
// day cells.
#include <QtTest>

#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "screenshot.h"

// Pulls the QML module's static plugin into the executable, so `import Lunkerlog` in the host page
// can be resolved.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::QmlPageView;

namespace {
// Galway on the full moon of 18 September 2024 (the tests run in Europe/Dublin): moonset 07:31,
// underfoot 13:53, moonrise 19:54 eleven minutes after sunset.
const char *kHost = R"(import QtQuick
import QtQuick.Layouts
import Lunkerlog
Rectangle {
    color: Theme.colors.surface
    ColumnLayout {
        width: 600
        SunMoonCard {
            Layout.fillWidth: true
            date: new Date(2024, 8, 18, 12, 0)
            latitude: 53.2707
            longitude: -9.0568
            catches: [
                { title: "Pike", date: new Date(2024, 8, 18, 7, 10) },
                { title: "Perch", date: new Date(2024, 8, 18, 13, 40) },
                { title: "Roach", date: new Date(2024, 8, 18, 16, 5) }
            ]
        }
        FishingCalendar {
            Layout.fillWidth: true
            year: 2025
            month: 3
        }
    }
}
)";
} // namespace

// Both tests load the same host page. Its JavaScript dates count months from zero, so `new
// Date(2024, 8, 18)` is 18 September, while the calendar's `month: 3` is March.
class TestSunMoonCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardShowsTheDay();
    void calendarCellsShowPrincipalPhases();

private:
    std::unique_ptr<QmlPageView> open();
    QTemporaryDir m_dir;
};

std::unique_ptr<QmlPageView> TestSunMoonCard::open()
{
    QFile file(m_dir.filePath(QStringLiteral("host.qml")));
    // The file is written by the first test that gets here and reused by the next, as m_dir lives
    // as long as the test object. Each call still builds a new page.
    if (!file.exists()) {
        file.open(QIODevice::WriteOnly);
        file.write(kHost);
        file.close();
    }
    auto page = std::make_unique<QmlPageView>(QUrl::fromLocalFile(file.fileName()), QmlPageView::Options{});
    page->settle(50);
    return page;
}

void TestSunMoonCard::cardShowsTheDay()
{
    auto page = open();
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    auto text = [&](const char *name) {
        QQuickItem *item = page->findItem(QString::fromLatin1(name));
        // A missing item gives a text with its name, so the failed comparison says which one was
        // absent instead of crashing.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    };
    QCOMPARE(text("sun_moon_phase"), QStringLiteral("Full Moon · 100% lit"));
    QCOMPARE(text("sun_moon_time_sunrise"), QStringLiteral("7:15 AM"));
    QCOMPARE(text("sun_moon_time_moonrise"), QStringLiteral("7:54 PM"));
    QCOMPARE(text("sun_moon_time_moon_underfoot"), QStringLiteral("1:53 PM"));
    // The 07:10 catch lies near moonset at 07:31 and the 13:40 one near the moon underfoot at
    // 13:53; 16:05 is close to neither, which leaves 2 of 3.
    QCOMPARE(text("sun_moon_catch_summary"), QStringLiteral("2 of 3 catches inside a period"));
    QVERIFY(page->findItem(QStringLiteral("sun_moon_period_3")));
    // Together with the line above, this pins 3 as the last period's index.
    QVERIFY(!page->findItem(QStringLiteral("sun_moon_period_4")));
    QVERIFY(page->findItem(QStringLiteral("sun_moon_rating"))->isVisible());
    // Moonset falls 16 minutes after the 7:15 sunrise and moonrise 11 minutes after sunset, so the
    // day has minor periods at both.
    QCOMPARE(text("sun_moon_rating_reason"), QStringLiteral("Full Moon day, minor period at sunrise or sunset"));
}

void TestSunMoonCard::calendarCellsShowPrincipalPhases()
{
    auto page = open();
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    // March 2025: first quarter 6th, full 14th, last quarter 22nd, new 29th.
    auto moonShown = [&](int day) {
        QQuickItem *cell = page->findItem(QStringLiteral("calendar_day_%1").arg(day));
        // The moon icons share one objectName, so the search has to start from the day's own cell.
        // A missing cell counts as no moon.
        QQuickItem *moon = cell ? cell->findChild<QQuickItem *>(QStringLiteral("day_cell_moon")) : nullptr;
        return moon && moon->isVisible();
    };
    // Runs over the whole month, so an icon on a wrong day fails as surely as one missing from a
    // right day.
    for (int day = 1; day <= 31; ++day)
        QCOMPARE(moonShown(day), day == 6 || day == 14 || day == 22 || day == 29);
    QQuickItem *full = page->findItem(QStringLiteral("calendar_day_14"));
    // The loop has already shown that cell 14 exists, so `full` is not null here.
    QCOMPARE(full->property("moonPhaseName").toString(), QStringLiteral("Full Moon"));
}

QTEST_MAIN(TestSunMoonCard)
#include "test_sun_moon_card.moc"
