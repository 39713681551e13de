/*
 * Evaluates polynomials in time and sums of sines and cosines to place the Sun and the Moon in the
 * sky. A caller turns Unix seconds into a Julian day, adds deltaTSeconds to reach ephemeris time
 * and passes that to sunPosition or moonPosition; greenwichSiderealTime takes the UT day instead,
 * because it follows the Earth's turn. Both position functions finish in toEquatorial. The
 * functions keep no state between calls.
 */
#include "astro/positions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace astro {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

double sinDeg(double d) { return std::sin(d * kRad); }
double cosDeg(double d) { return std::cos(d * kRad); }

// Julian centuries since J2000.0.
double centuries(double jd) { return (jd - kJ2000) / 36525.0; }

// Turns ecliptic coordinates into equatorial ones. Both atan2 arguments carry the factor
// cos(latitude), which avoids dividing by it near the ecliptic poles. Longitude 90°, latitude 0°
// and obliquity 23.44° give right ascension 90° and declination 23.44°.
Equatorial toEquatorial(double longitude, double latitude, double obliquity)
{
    const double sl = sinDeg(longitude), cl = cosDeg(longitude);
    const double sb = sinDeg(latitude), cb = cosDeg(latitude);
    const double se = sinDeg(obliquity), ce = cosDeg(obliquity);
    const double ra = std::atan2(sl * ce * cb - sb * se, cl * cb) / kRad;
    // Rounding can push the sum just past ±1, where asin would return NaN.
    const double dec = std::asin(std::clamp(sb * ce + cb * se * sl, -1.0, 1.0)) / kRad;
    return {normalizeDegrees(ra), dec};
}

// Mean obliquity of the ecliptic (Meeus 22.2, first terms) corrected for nutation (25.8).
double trueObliquity(double t, double omega)
{
    // `t` is in Julian centuries from J2000.0 and `omega` is the longitude of the Moon's ascending
    // node in degrees.
    return 23.4392911 - 0.0130042 * t - 1.64e-7 * t * t + 0.00256 * cosDeg(omega);
}

// One periodic term of the lunar series: multiples of D, M, M', F and the coefficient.
struct Term {
    // The multiples are bounded by the tables moonPosition builds: at most 4 for d, 2 for m, 3 for
    // mp and 3 for f, in either sign. A term beyond that needs a larger Multiples.
    signed char d, m, mp, f;
    double coefficient;
};

// Meeus table 47.A, longitude (1e-6 degrees), the terms above 0.001°.
constexpr Term kLongitude[] = {
    {0, 0, 1, 0, 6288774}, {2, 0, -1, 0, 1274027}, {2, 0, 0, 0, 658314},   {0, 0, 2, 0, 213618},
    {0, 1, 0, 0, -185116}, {0, 0, 0, 2, -114332},  {2, 0, -2, 0, 58793},   {2, -1, -1, 0, 57066},
    {2, 0, 1, 0, 53322},   {2, -1, 0, 0, 45758},   {0, 1, -1, 0, -40923},  {1, 0, 0, 0, -34720},
    {0, 1, 1, 0, -30383},  {2, 0, 0, -2, 15327},   {0, 0, 1, 2, -12528},   {0, 0, 1, -2, 10980},
    {4, 0, -1, 0, 10675},  {0, 0, 3, 0, 10034},    {4, 0, -2, 0, 8548},    {2, 1, -1, 0, -7888},
    {2, 1, 0, 0, -6766},   {1, 0, -1, 0, -5163},   {1, 1, 0, 0, 4987},     {2, -1, 1, 0, 4036},
    {2, 0, 2, 0, 3994},    {4, 0, 0, 0, 3861},     {2, 0, -3, 0, 3665},    {0, 1, -2, 0, -2689},
    {2, 0, -1, 2, -2602},  {2, -1, -2, 0, 2390},   {1, 0, 1, 0, -2348},    {2, -2, 0, 0, 2236},
    {0, 1, 2, 0, -2120},   {0, 2, 0, 0, -2069},    {2, -2, -1, 0, 2048},   {2, 0, 1, -2, -1773},
    {2, 0, 0, 2, -1595},   {4, -1, -1, 0, 1215},   {0, 0, 2, 2, -1110},
};

// Table 47.A, distance (metres).
constexpr Term kDistance[] = {
    {0, 0, 1, 0, -20905355}, {2, 0, -1, 0, -3699111}, {2, 0, 0, 0, -2955968}, {0, 0, 2, 0, -569925},
    {0, 1, 0, 0, 48888},     {0, 0, 0, 2, -3149},     {2, 0, -2, 0, 246158},  {2, -1, -1, 0, -152138},
    {2, 0, 1, 0, -170733},   {2, -1, 0, 0, -204586},  {0, 1, -1, 0, -129620}, {1, 0, 0, 0, 108743},
    {0, 1, 1, 0, 104755},    {2, 0, 0, -2, 10321},    {0, 0, 1, -2, 79661},   {4, 0, -1, 0, -34782},
    {0, 0, 3, 0, -23210},    {4, 0, -2, 0, -21636},   {2, 1, -1, 0, 24208},   {2, 1, 0, 0, 30824},
    {1, 0, -1, 0, -8379},    {1, 1, 0, 0, -16675},    {2, -1, 1, 0, -12831},  {2, 0, 2, 0, -10445},
    {4, 0, 0, 0, -11650},    {2, 0, -3, 0, 14403},    {0, 1, -2, 0, -7003},   {2, -1, -2, 0, 10056},
    {1, 0, 1, 0, 6322},      {2, -2, 0, 0, -9884},    {0, 1, 2, 0, 5751},
};

// Table 47.B, latitude (1e-6 degrees).
constexpr Term kLatitude[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},
};

// The eccentricity factor for terms with M (E) or 2M (E²).
double eccentricityFactor(const Term &term, double e)
{
    // The sign of the multiple does not matter here, only its size; anything above 1 is treated as
    // 2.
    const int m = term.m < 0 ? -term.m : term.m;
    return m == 0 ? 1.0 : m == 1 ? e : e * e;
}

// cos and sin of an angle; multiplying two adds their angles.
struct Rotation {
    double cos = 1, sin = 0;
    Rotation operator*(const Rotation &o) const { return {cos * o.cos - sin * o.sin, sin * o.cos + cos * o.sin}; }
};

// The rotations of -n·x … n·x for one angle x (degrees).
class Multiples {
public:
    // `n` may be at most 4, the last index of m_positive. Entries above `n` stay at the identity
    // rotation, so asking for one later would silently give angle 0.
    Multiples(double degrees, int n)
    {
        const Rotation one{cosDeg(degrees), sinDeg(degrees)};
        m_positive[0] = Rotation{};
        for (int k = 1; k <= n; ++k)
            m_positive[k] = m_positive[k - 1] * one;
    }
    // Negative multiples need no storage: cosine is even and sine is odd, so flipping the sine of
    // k·x gives -k·x. The size of `k` must not exceed the `n` given to the constructor.
    Rotation of(int k) const
    {
        const Rotation r = m_positive[k < 0 ? -k : k];
        return k < 0 ? Rotation{r.cos, -r.sin} : r;
    }

private:
    Rotation m_positive[5];
};

} // namespace

// A double near today's Julian days resolves about 40 microseconds, which limits the round trip
// through these two functions.
double julianDayFromUnix(double seconds) { return kJulianDayUnixEpoch + seconds / 86400.0; }
double unixFromJulianDay(double jd) { return (jd - kJulianDayUnixEpoch) * 86400.0; }

// The decimal year selects the polynomial. For 2025, t is 25 and the result is 62.92 + 8.05 +
// 3.49, about 74.5 seconds.
double deltaTSeconds(double jdUt)
{
    const double year = 2000.0 + (jdUt - kJ2000) / 365.25;
    const double t = year - 2000.0;
    if (year < 2005.0 && year >= 1986.0)
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t
               + 0.00002373599 * t * t * t * t * t;
    if (year >= 2005.0 && year < 2050.0)
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    // The long-term parabola counts centuries from 1820. At 2050 the extra linear term brings it
    // to 93.0 seconds, matching the branch above, and it fades to zero at 2150, so neither
    // boundary makes a visible jump. Years before 1986 also fall through to the plain parabola.
    const double u = (year - 1820.0) / 100.0;
    if (year >= 2050.0 && year < 2150.0)
        return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - year);
    return -20.0 + 32.0 * u * u;
}

double normalizeDegrees(double degrees)
{
    // fmod keeps the sign of its input: -30 stays -30 and needs a full turn added to become 330.
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360.0;
    return d;
}

// 270 becomes -90 and 180 becomes -180. Searches for a passage rely on the result changing sign at
// 0°.
double signedDegrees(double degrees)
{
    const double d = normalizeDegrees(degrees);
    return d >= 180.0 ? d - 360.0 : d;
}

double altitude(double latitude, double declination, double hourAngle)
{
    // At hour angle 0 the body is on the meridian: latitude 40° and declination 20° give an
    // altitude of 70°.
    const double s = sinDeg(latitude) * sinDeg(declination) + cosDeg(latitude) * cosDeg(declination) * cosDeg(hourAngle);
    return std::asin(std::clamp(s, -1.0, 1.0)) / kRad;
}

double greenwichSiderealTime(double jdUt)
{
    const double t = centuries(jdUt);
    // The daily rate exceeds 360° by about 0.9856° because the Earth turns slightly more than once
    // against the stars in a solar day.
    return normalizeDegrees(280.46061837 + 360.98564736629 * (jdUt - kJ2000) + 0.000387933 * t * t
                            - t * t * t / 38710000.0);
}

SunPosition sunPosition(double jde)
{
    const double t = centuries(jde);
    // l0 is the mean longitude and m the mean anomaly; c, the equation of centre, corrects for the
    // elliptical orbit by up to about 1.9°.
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * sinDeg(m)
                     + (0.019993 - 0.000101 * t) * sinDeg(2 * m) + 0.000289 * sinDeg(3 * m);
    const double omega = 125.04 - 1934.136 * t;
    // Apparent longitude: aberration and nutation in longitude (Meeus 25, "apparent").
    const double longitude = normalizeDegrees(l0 + c - 0.00569 - 0.00478 * sinDeg(omega));
    SunPosition sun;
    sun.longitude = longitude;
    // The Sun is taken to lie exactly on the ecliptic, hence latitude 0.
    sun.equatorial = toEquatorial(longitude, 0.0, trueObliquity(t, omega));
    return sun;
}

MoonPosition moonPosition(double jde)
{
    const double t = centuries(jde);
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    // Mean longitude of the Moon, its mean elongation, the Sun's and the Moon's mean anomalies,
    // and the argument of latitude, in that order. They grow far beyond 360°, which the
    // trigonometric functions accept.
    const double lp = 218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841.0 - t4 / 65194000.0;
    const double d = 297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868.0 - t4 / 113065000.0;
    const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0;
    const double mp = 134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699.0 - t4 / 14712000.0;
    const double f = 93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000.0 + t4 / 863310000.0;
    const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
    const double a1 = 119.75 + 131.849 * t;
    const double a2 = 53.09 + 479264.290 * t;
    const double a3 = 313.45 + 481266.484 * t;

    // The terms' arguments are small multiples of D, M, M' and F: their sines and cosines are
    // built from the multiples' by the angle-addition rule instead of a sine per term.
    const Multiples md(d, 4), mm(m, 2), mmp(mp, 3), mf(f, 3);
    // The row {2, 0, -1, 0} becomes the angle 2D - M'; the unused arguments contribute the
    // identity rotation.
    auto rotation = [&](const Term &term) {
        return md.of(term.d) * mm.of(term.m) * mmp.of(term.mp) * mf.of(term.f);
    };
    // sumL and sumB collect millionths of a degree from sines, sumR metres from cosines. Mixing up
    // sine and cosine would shift every term by a quarter turn.
    double sumL = 0, sumR = 0, sumB = 0;
    for (const Term &term : kLongitude)
        sumL += term.coefficient * eccentricityFactor(term, e) * rotation(term).sin;
    for (const Term &term : kDistance)
        sumR += term.coefficient * eccentricityFactor(term, e) * rotation(term).cos;
    for (const Term &term : kLatitude)
        sumB += term.coefficient * eccentricityFactor(term, e) * rotation(term).sin;
    // These additive terms come from Venus, Jupiter and the Earth's flattening. They share the
    // units of the sums, so they must be added before the division by 1e6.
    sumL += 3958 * sinDeg(a1) + 1962 * sinDeg(lp - f) + 318 * sinDeg(a2);
    sumB += -2235 * sinDeg(lp) + 382 * sinDeg(a3) + 175 * sinDeg(a1 - f) + 175 * sinDeg(a1 + f)
            + 127 * sinDeg(lp - mp) - 115 * sinDeg(lp + mp);

    // Nutation in longitude, its two largest terms (Meeus 22).
    const double omega = 125.04452 - 1934.136261 * t;
    const double sunMean = 280.4665 + 36000.7698 * t;
    // The coefficients are arc-seconds; dividing by 3600 gives degrees, at most about 0.005°.
    const double nutation = (-17.20 * sinDeg(omega) - 1.32 * sinDeg(2 * sunMean)) / 3600.0;

    MoonPosition moon;
    moon.longitude = normalizeDegrees(lp + sumL / 1e6 + nutation);
    moon.latitude = sumB / 1e6;
    moon.distanceKm = 385000.56 + sumR / 1000.0;
    // The longitude already includes nutation, so the obliquity must include it too for both to
    // refer to the same equator and equinox.
    moon.equatorial = toEquatorial(moon.longitude, moon.latitude, trueObliquity(t, omega));
    return moon;
}

} // namespace astro
