// Sun and Moon figures: the values of 1,500 trip days (every fourth day over 16 years, places
// spread from Tromsø to Sydney): rise and set times, meridian passages, phase, illumination and
// solunar periods, in the journal's local days. Also the phase alone of the same days, as the
// calendar and the moon-phase chart ask for it. Target: 1,500 days ≤ 50 ms in all.
#include "astro/solunar.h"
#include "astro/sun_moon.h"

#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

template <typename F>
void measure(const char *what, int runs, F &&work)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double c0 = threadCpuMs();
        work();
        cpu.push_back(threadCpuMs() - c0);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-44s median %7.2f ms wall, %7.2f ms cpu (%d runs)\n", what, wall[wall.size() / 2], cpu[cpu.size() / 2],
                runs);
}
} // namespace

int main()
{
    constexpr int kDays = 1500;
    const GeoPosition places[] = {{53.27, -9.06}, {69.65, 18.96}, {-33.87, 151.21}, {40.71, -74.01}, {59.33, 18.07}};
    std::vector<std::pair<QDate, GeoPosition>> days;
    for (int i = 0; i < kDays; ++i)
        days.push_back({QDate(2010, 1, 1).addDays(4 * i), places[i % 5]});

    int periods = 0, rises = 0;
    measure("1,500 days: sun, moon, phase, solunar periods", 9, [&] {
        periods = rises = 0;
        for (const auto &[date, at] : days) {
            const astro::SunMoonDay day = astro::sunMoonDay(date, at);
            periods += int(astro::solunarDay(day).periods.size());
            rises += day.moonrise.happens() ? 1 : 0;
        }
    });
    int principal = 0;
    measure("1,500 days: phase name only", 9, [&] {
        principal = 0;
        for (const auto &[date, at] : days)
            principal += astro::isPrincipalPhase(astro::moonPhaseOn(date)) ? 1 : 0;
    });
    std::printf("%d solunar periods, %d moonrises, %d days of a principal phase (target: all days <= 50 ms)\n",
                periods, rises, principal);
    return 0;
}
