/*
 * Works out what the Sun and Moon do during one local day: rising, setting, the Moon's meridian
 * passages, its phase and its lit fraction. dayBounds turns a date into two Unix times, and
 * compute samples both bodies over that span into tracks. crossingsOf then walks the span looking
 * for sign changes, which refine narrows to an instant and eventOf turns into a result. phaseOf
 * serves both compute, which reads the tracks, and moonPhaseBetween, which evaluates positions
 * directly and keeps phases in a process-wide cache behind a mutex.
 */
#include "astro/sun_moon.h"

#include "astro/positions.h"
#include "astro/track.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

#include <array>
#include <cmath>
#include <numbers>

namespace astro {

using namespace detail;

namespace {

constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kAstronomicalUnitKm = 149597870.7;

// The instant in [a, b] where f changes sign (f(a) and f(b) of opposite signs), by regula falsi
// (the Illinois variant) to under a second.
template <typename F>
double refine(F f, double a, double b, double fa, double fb)
{
    // Julian days are the unit here, so the stopping width is one second expressed as a fraction
    // of a day.
    constexpr double kSecond = 1.0 / 86400.0;
    // Remembers which end moved last: -1 for `a`, 1 for `b`, 0 before the first round.
    int side = 0;
    double x = a;
    for (int i = 0; i < 30 && b - a > kSecond; ++i) {
        // Where the straight line between the two ends meets zero. The ends have opposite signs,
        // so the denominator is not zero.
        x = (a * fb - b * fa) / (fb - fa);
        const double fx = f(x);
        if ((fx < 0) == (fa < 0)) {
            a = x;
            fa = fx;
            // When the same end moves twice running, the value at the other end is halved to pull
            // the next estimate towards it; otherwise that end could stay put and the bracket
            // would not shrink to a second. With values -1 and 4 the estimate lies 0.2 of the way
            // along, and with 4 halved to 2 it lies 0.33.
            if (side == -1)
                fb /= 2;
            side = -1;
        } else {
            b = x;
            fb = fx;
            if (side == 1)
                fa /= 2;
            side = 1;
        }
        if (fx == 0)
            return x;
    }
    // The middle of what remains; after 30 rounds the bracket is accepted even if it is still
    // wider than a second.
    return (a + b) / 2;
}

DateTime instantOf(double jd)
{
    // Rounding happens before scaling to microseconds, so events fall on whole seconds.
    return DateTime::fromMicrosecondsSinceEpoch(qint64(std::llround(unixFromJulianDay(jd))) * 1000000, true);
}

struct Span {
    double start, end; // Julian days (UT)
    // Must be at least 1, since step() divides by it.
    int steps;         // about an hour each
    double step() const { return (end - start) / steps; }
};

// The first upward (rising) and downward (setting) zero of f in [start, end).
struct Crossings {
    std::optional<double> up, down;
    // Tells a day with one of its two events missing from a day on which the body never crosses at
    // all.
    bool any() const { return up || down; }
};

// Samples f at the ends of each step and refines where the sign changes. Two crossings inside one
// step leave equal signs at its ends and go unnoticed, so steps must be short beside the time
// between events. Set `wrapped` for angles and leave it false for continuous values such as
// altitude.
template <typename F>
Crossings crossingsOf(F f, const Span &span, bool wrapped)
{
    Crossings found;
    double a = span.start;
    double fa = f(a);
    for (int i = 1; i <= span.steps; ++i) {
        // The last step ends on span.end itself, so rounding in the multiplication cannot leave a
        // gap or overshoot.
        const double b = i == span.steps ? span.end : span.start + i * span.step();
        const double fb = f(b);
        // An angle wrapped into [-180, 180) jumps by 360° once a turn: that is no crossing.
        const bool jump = wrapped && std::abs(fb - fa) > 180.0;
        // Zero counts as the upper side. A sample of exactly 0 closes this step as a crossing and
        // opens the next as already up, so it is not found twice. Later crossings in the same
        // direction are ignored.
        if (!jump && fa < 0 && fb >= 0 && !found.up)
            found.up = refine(f, a, b, fa, fb);
        if (!jump && fa >= 0 && fb < 0 && !found.down)
            found.down = refine(f, a, b, fa, fb);
        a = b;
        fa = fb;
    }
    // An event exactly at the end belongs to the next day.
    if (found.up && *found.up >= span.end)
        found.up.reset();
    if (found.down && *found.down >= span.end)
        found.down.reset();
    return found;
}

// The order of the tests matters. A Moon that rises but does not set has one crossing, so its
// moonset is notThisDay; only without any crossing does the state at the start hold for the whole
// day and decide between up and down.
DayEvent eventOf(const std::optional<double> &jd, bool anyCrossing, bool upAtStart)
{
    if (jd)
        return {instantOf(*jd), NoEvent::none};
    if (anyCrossing)
        return {std::nullopt, NoEvent::notThisDay};
    return {std::nullopt, upAtStart ? NoEvent::upAllDay : NoEvent::downAllDay};
}

// The position series expect TT, while days and events here are in UT. Around 2025 the gap is
// about 74 seconds, in which the Moon moves roughly 0.01°.
double ttOf(double jdUt) { return jdUt + deltaTSeconds(jdUt) / 86400.0; }

// Elongation of the Moon from the Sun in ecliptic longitude, degrees 0..360.
double elongation(double jdUt)
{
    const double jde = ttOf(jdUt);
    return normalizeDegrees(moonPosition(jde).longitude - sunPosition(jde).longitude);
}

} // namespace

QString moonPhaseName(MoonPhase phase)
{
    switch (phase) {
    case MoonPhase::newMoon: return QStringLiteral("New Moon");
    case MoonPhase::waxingCrescent: return QStringLiteral("Waxing Crescent");
    case MoonPhase::firstQuarter: return QStringLiteral("First Quarter");
    case MoonPhase::waxingGibbous: return QStringLiteral("Waxing Gibbous");
    case MoonPhase::fullMoon: return QStringLiteral("Full Moon");
    case MoonPhase::waningGibbous: return QStringLiteral("Waning Gibbous");
    case MoonPhase::lastQuarter: return QStringLiteral("Last Quarter");
    case MoonPhase::waningCrescent: return QStringLiteral("Waning Crescent");
    }
    return {};
}

bool isPrincipalPhase(MoonPhase phase)
{
    return phase == MoonPhase::newMoon || phase == MoonPhase::firstQuarter || phase == MoonPhase::fullMoon
           || phase == MoonPhase::lastQuarter;
}

QPair<qint64, qint64> dayBounds(const QDate &date, const QTimeZone &zone)
{
    // The end is the next calendar midnight, not the start plus 86400, so days on which the clocks
    // change come out as 82800 or 90000 seconds when the shift is one hour.
    return {QDateTime(date, QTime(0, 0), zone).toSecsSinceEpoch(),
            QDateTime(date.addDays(1), QTime(0, 0), zone).toSecsSinceEpoch()};
}

QPair<qint64, qint64> dayBounds(const QDate &date)
{
    return {QDateTime(date, QTime(0, 0)).toSecsSinceEpoch(), QDateTime(date.addDays(1), QTime(0, 0)).toSecsSinceEpoch()};
}

namespace {

// The phase of the day [start, end) from the Moon's elongation from the Sun (degrees, a function
// of the Julian day), and the instant of its principal phase when it has one.
template <typename Elongation>
MoonPhase phaseOf(double start, double end, Elongation elongationAt, std::optional<double> *instant)
{
    // The end is unwrapped to lie above the start, so passing 360° still counts as progress. From
    // 355° to 7° the gain is 12°, e1 becomes 367, the quarter number goes from 3 to 4, and 4 % 4
    // selects New Moon. This holds only for spans shorter than one full lunar cycle.
    const double e0 = elongationAt(start);
    const double e1 = e0 + normalizeDegrees(elongationAt(end) - e0); // the Moon gains about 12° a day
    const int q0 = int(std::floor(e0 / 90.0));
    const int q1 = int(std::floor(e1 / 90.0));
    if (q1 > q0) {
        static constexpr MoonPhase principal[] = {MoonPhase::newMoon, MoonPhase::firstQuarter, MoonPhase::fullMoon,
                                                  MoonPhase::lastQuarter};
        // Refining costs further evaluations, so it is done only on request. `*instant` is left
        // untouched when the span has no principal phase.
        if (instant) {
            const double target = 90.0 * q1;
            // Measured from the target, the elongation is negative at the start and not negative
            // at the end, as refine needs. signedDegrees makes a target of 360° work like 0°.
            auto f = [&](double jd) { return signedDegrees(elongationAt(jd) - target); };
            *instant = refine(f, start, end, f(start), f(end));
        }
        return principal[q1 % 4];
    }
    static constexpr MoonPhase between[] = {MoonPhase::waxingCrescent, MoonPhase::waxingGibbous,
                                            MoonPhase::waningGibbous, MoonPhase::waningCrescent};
    // Both ends lie in the same quarter here, so their middle does too: 100° and 112° give 106°,
    // index 1, Waxing Gibbous.
    const double middle = normalizeDegrees((e0 + e1) / 2);
    return between[int(middle / 90.0) % 4];
}

} // namespace

MoonPhase moonPhaseBetween(qint64 startSeconds, qint64 endSeconds, std::optional<qint64> *instant)
{
    // The phase of a span never changes: spans asked for again (every day of a journal, each time
    // its statistics or calendar are redrawn) are answered from memory.
    static QMutex mutex;
    // Keyed by the bounds in seconds rather than by date, so the same date in another zone gets
    // its own entry. The mutex guards each access.
    static QHash<QPair<qint64, qint64>, MoonPhase> known;
    const QPair<qint64, qint64> key(startSeconds, endSeconds);
    // The cache stores the phase but not its instant, so a caller wanting the instant skips the
    // lookup and computes afresh.
    if (!instant) {
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
    }
    // Computed without holding the lock, so other threads are not kept waiting. Two threads may
    // work out the same span at once; both then insert the same phase.
    std::optional<double> jd;
    const MoonPhase phase = phaseOf(julianDayFromUnix(double(startSeconds)), julianDayFromUnix(double(endSeconds)),
                                    elongation, instant ? &jd : nullptr);
    // The caller's value is overwritten only when a principal phase was found, so it should be
    // passed in empty.
    if (instant && jd)
        *instant = qint64(std::llround(unixFromJulianDay(*jd)));
    QMutexLocker lock(&mutex);
    if (known.size() >= 50000) // beyond any journal; emptied rather than grown past it
        known.clear();
    known.insert(key, phase);
    return phase;
}

MoonPhase moonPhaseOn(const QDate &date, const QTimeZone &zone)
{
    const auto [start, end] = dayBounds(date, zone);
    return moonPhaseBetween(start, end);
}

MoonPhase moonPhaseOn(const QDate &date)
{
    const auto [start, end] = dayBounds(date);
    return moonPhaseBetween(start, end);
}

namespace {

// Meeus 48.2 and 48.3: elongation ψ and phase angle i, with the Sun at one astronomical unit.
double illuminationOf(double moonLongitude, double moonLatitude, double moonDistanceKm, double sunLongitude)
{
    const double cosPsi = std::cos(moonLatitude * kRad) * std::cos((moonLongitude - sunLongitude) * kRad);
    const double psi = std::acos(std::clamp(cosPsi, -1.0, 1.0));
    // Both distances are in kilometres. At an elongation of 180° the angle is 0 and the fraction
    // 1; at 0° the second argument is negative, the angle is 180° and the fraction 0. At 90° the
    // fraction is slightly above one half, because the Sun is not infinitely far away.
    const double i = std::atan2(kAstronomicalUnitKm * std::sin(psi), moonDistanceKm - kAstronomicalUnitKm * std::cos(psi));
    return (1.0 + std::cos(i)) / 2.0;
}

double illuminationAt(double jdUt)
{
    const double jde = ttOf(jdUt);
    const MoonPosition moon = moonPosition(jde);
    return illuminationOf(moon.longitude, moon.latitude, moon.distanceKm, sunPosition(jde).longitude);
}

SunMoonDay compute(const QDate &date, const GeoPosition &position, qint64 startSeconds, qint64 endSeconds)
{
    SunMoonDay day;
    day.date = date;
    day.position = position;
    day.start = DateTime::fromMicrosecondsSinceEpoch(startSeconds * 1000000, true);
    day.end = DateTime::fromMicrosecondsSinceEpoch(endSeconds * 1000000, true);

    const double start = julianDayFromUnix(double(startSeconds));
    const double end = julianDayFromUnix(double(endSeconds));
    // An ordinary day gives 24 steps and one shortened by an hour 23; the lower bound keeps a very
    // short span from having none.
    const Span span{start, end, std::max(1, int(std::lround((end - start) * 24.0)))};

    // The costly series run only at the tracks' sample points; the scans and refinements below
    // read the tracks instead.
    const Track moonTrack = moonTrackOver(start, end);
    const Track sunTrack = sunTrackOver(start, end);

    const Body sun{sunTrack, false};
    const Body moon{moonTrack, true};
    auto sunUp = [&](double jd) { return aboveHorizon(sun, jd, position); };
    auto moonUp = [&](double jd) { return aboveHorizon(moon, jd, position); };

    const Crossings sunCross = crossingsOf(sunUp, span, false);
    // Uses >= 0 to agree with crossingsOf, which also counts zero as up.
    const bool sunUpAtStart = sunUp(start) >= 0;
    day.sunrise = eventOf(sunCross.up, sunCross.any(), sunUpAtStart);
    day.sunset = eventOf(sunCross.down, sunCross.any(), sunUpAtStart);

    const Crossings moonCross = crossingsOf(moonUp, span, false);
    const bool moonUpAtStart = moonUp(start) >= 0;
    day.moonrise = eventOf(moonCross.up, moonCross.any(), moonUpAtStart);
    day.moonset = eventOf(moonCross.down, moonCross.any(), moonUpAtStart);

    // Meridian passages: the hour angle passes 0° (overhead) and 180° (underfoot). The Moon's
    // day is about 24 h 50 min, so about one day a month has no overhead or no underfoot passage.
    auto overhead = [&](double jd) { return signedDegrees(hourAngle(moonTrack.at(jd), jd, position.longitude)); };
    // Shifting by 180° turns the lower passage into a zero, so the same search finds it.
    auto underfoot = [&](double jd) {
        return signedDegrees(hourAngle(moonTrack.at(jd), jd, position.longitude) - 180.0);
    };
    // The hour angle grows steadily, so only upward crossings are passages. Its wrap, for example
    // from 172° to -173.5° in an hour, is a change of more than 180° and is skipped.
    const Crossings over = crossingsOf(overhead, span, true);
    const Crossings under = crossingsOf(underfoot, span, true);
    day.moonOverhead = over.up ? DayEvent{instantOf(*over.up), NoEvent::none} : DayEvent{std::nullopt, NoEvent::notThisDay};
    day.moonUnderfoot =
        under.up ? DayEvent{instantOf(*under.up), NoEvent::none} : DayEvent{std::nullopt, NoEvent::notThisDay};

    // The same quantity as elongation(), read from the tracks.
    auto trackElongation = [&](double jd) {
        return normalizeDegrees(moonTrack.longitudeAt(jd) - sunTrack.longitudeAt(jd));
    };
    std::optional<double> instant;
    day.phase = phaseOf(start, end, trackElongation, &instant);
    if (instant)
        day.phaseInstant = instantOf(*instant);
    // One lit fraction stands for the whole day, taken halfway between its bounds.
    const double middle = (start + end) / 2;
    day.illumination = illuminationOf(moonTrack.longitudeAt(middle), moonTrack.latitudeAt(middle),
                                      moonTrack.distanceAt(middle), sunTrack.longitudeAt(middle));
    return day;
}

} // namespace

namespace detail {

Track moonTrackOver(double start, double end)
{
    constexpr double step = 0.5;
    // A 24-hour day needs two half-day steps and gets five samples, from half a day before the
    // start to half a day after the end. The 1e-9 stops rounding noise from adding a step. kMax
    // caps the count, so a span too long for it is not fully covered.
    const int count = std::clamp(int(std::ceil((end - start) / step - 1e-9)) + 3, 4, Track::kMax);
    return Track(start - step, step, count, [](double jd) {
        const MoonPosition m = moonPosition(ttOf(jd));
        return Track::Values{m.equatorial.rightAscension, m.equatorial.declination, m.distanceKm, m.longitude,
                             m.latitude};
    });
}

Track sunTrackOver(double start, double end)
{
    constexpr double step = 0.5;
    const int count = std::clamp(int(std::ceil((end - start) / step - 1e-9)) + 3, 4, Track::kMax);
    return Track(start - step, step, count, [](double jd) {
        const SunPosition s = sunPosition(ttOf(jd));
        // SunPosition carries no distance or latitude; constants fill those two places.
        return Track::Values{s.equatorial.rightAscension, s.equatorial.declination, 1.0, s.longitude, 0.0};
    });
}

} // namespace detail

double moonIllumination(const DateTime &when)
{
    // Evaluates the series directly for a single instant, without building tracks.
    return illuminationAt(julianDayFromUnix(double(when.microsecondsSinceEpoch()) / 1e6));
}

SunMoonDay sunMoonDay(const QDate &date, const GeoPosition &position, const QTimeZone &zone)
{
    const auto [start, end] = dayBounds(date, zone);
    return compute(date, position, start, end);
}

SunMoonDay sunMoonDay(const QDate &date, const GeoPosition &position)
{
    const auto [start, end] = dayBounds(date);
    return compute(date, position, start, end);
}

} // namespace astro
