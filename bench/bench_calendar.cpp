// Calendar figures: one month change of the calendar widget with a busy journal (a trip every
// other day, 7 catches each). Measures the rules alone (grid cells, week rows, statistics), the
// whole change in the QML calendar (controller, bindings and layout), and one frame drawn with the
// software renderer after it. Target: a month change well under 16 ms.
#include "domain/calendar_rules.h"
#include "fishing_calendar_state.h"
#include "utils/dates.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Median wall-clock time of `work`; `cpuMs` gets the median CPU time of this thread, which a
// busy machine disturbs less.
template <typename F>
double medianMs(int runs, F &&work, double *cpuMs = nullptr)
{
    std::vector<double> times, cpu;
    for (int i = 0; i < runs; ++i) {
        QCoreApplication::processEvents(); // what the event loop does between two clicks, untimed
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        work(i);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    if (cpuMs)
        *cpuMs = cpu[cpu.size() / 2];
    return times[times.size() / 2];
}

// The trips of a month: one every other day, 7 catches of 4 species, with venue and weather.
CalendarTrips monthTrips(int year, int month)
{
    static const char *species[] = {"Perch", "Pike", "Roach", "Bream"};
    CalendarTripMap map;
    const int days = QDate(year, month, 1).daysInMonth();
    for (int d = 1; d <= days; d += 2) {
        TripWithCatches t;
        t.trip.date = DateTime::local(year, month, d, 6);
        t.trip.venueName = QStringLiteral("Lough Ree");
        t.trip.weatherCode = 2;
        t.trip.temperatureLowCelsius = 9;
        t.trip.temperatureHighCelsius = 17;
        for (int c = 0; c < 7; ++c) {
            Catch fish;
            fish.date = t.trip.date.addSeconds(600 * c);
            fish.species = QString::fromLatin1(species[c % 4]);
            t.catches.append(fish);
        }
        map.emplace(DateTime::local(year, month, d), std::move(t));
    }
    return CalendarTrips(std::move(map));
}
} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    std::vector<CalendarTrips> months;
    for (int i = 0; i < 48; ++i)
        months.push_back(monthTrips(2022 + i / 12, 1 + i % 12));
    const DateTime now = DateTime::now();

    std::printf("bench_calendar: a trip every other day, 7 catches each\n");
    const double rules = medianMs(201, [&](int i) {
        const CalendarTrips &trips = months[size_t(i % 48)];
        const int year = 2022 + (i % 48) / 12, month = 1 + i % 12;
        const auto cells = calendar::monthCells(year, month, trips, std::nullopt, now);
        const DateTime start = calendar::_currentWeekStart(std::nullopt, year, month);
        const auto rows = calendar::weekRows(start, CalendarTrips(calendar::_tripsForWeek(start, trips)), std::nullopt, now);
        const auto stats = calendar::stats(trips);
        Q_UNUSED(cells);
        Q_UNUSED(rows);
        Q_UNUSED(stats);
    });
    std::printf("  rules of one month (cells, week rows, stats): %7.3f ms median\n", rules);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(640, 800);
    view.setInitialProperties({{QStringLiteral("year"), 2022},
                               {QStringLiteral("month"), 1},
                               {QStringLiteral("showNavigation"), true},
                               {QStringLiteral("showStats"), true},
                               {QStringLiteral("tripsByDay"), QVariant::fromValue(months[0])}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/calendar/FishingCalendar.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.show();
    view.grabWindow();
    auto *state = view.rootObject()->property("controller").value<FishingCalendarState *>();

    // What the trips screen does on "Next month": the calendar moves, the caller hands the new
    // month's trips; the controller, models and bindings update at once. Layout (polish) and
    // drawing come with the next frame, measured below with it.
    int step = 0;
    auto monthChange = [&] {
        ++step;
        state->_nextMonth();
        view.rootObject()->setProperty("tripsByDay", QVariant::fromValue(months[size_t(step % 48)]));
    };
    for (int i = 0; i < 5; ++i)
        monthChange();
    double changeCpu = 0, frameCpu = 0;
    const double change = medianMs(101, [&](int) { monthChange(); }, &changeCpu);
    std::printf("  month change in the QML calendar (bindings):  %7.3f ms median, %7.3f ms CPU  target < 16 ms: %s\n",
                change, changeCpu, change < 16 ? "met" : "MISSED");
    const double frame = medianMs(31, [&](int) {
        monthChange();
        view.grabWindow();
    }, &frameCpu);
    std::printf("  same with layout and one frame (software):   %7.3f ms median, %7.3f ms CPU (640x800)  target < 16 ms: %s\n",
                frame, frameCpu, frame < 16 ? "met" : "MISSED");
    std::printf("  (machine load %s)\n", qPrintable(QString::fromLatin1([] {
        QFile f(QStringLiteral("/proc/loadavg"));
        return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0) : QByteArray("unknown");
    }())));
    return 0;
}
