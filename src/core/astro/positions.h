#pragma once
// Low-precision positions of the Sun and the Moon, after Meeus, "Astronomical Algorithms"
// (2nd ed.): the Sun of chapter 25 (about 0.01°), the Moon of chapter 47 with the larger terms
// of its series (a few arc-seconds in longitude), Greenwich sidereal time of chapter 12.
// Times are Julian days; angles are degrees.

namespace astro {

inline constexpr double kJulianDayUnixEpoch = 2440587.5; // 1970-01-01 00:00 UT
inline constexpr double kJ2000 = 2451545.0;

// Julian day (UT) of a Unix time in seconds, and back.
double julianDayFromUnix(double seconds);
double unixFromJulianDay(double jd);

// TT − UT in seconds for a Julian day (UT): the Espenak–Meeus polynomials for 1986–2150.
double deltaTSeconds(double jdUt);

struct Equatorial {
    double rightAscension = 0; // degrees, 0..360
    double declination = 0;    // degrees
};

struct SunPosition {
    double longitude = 0; // apparent ecliptic longitude, degrees 0..360
    Equatorial equatorial;
};

struct MoonPosition {
    double longitude = 0; // apparent ecliptic longitude, degrees 0..360
    double latitude = 0;  // ecliptic latitude, degrees
    double distanceKm = 0;
    Equatorial equatorial;
};

// Positions at a Julian Ephemeris Day (TT).
SunPosition sunPosition(double jde);
MoonPosition moonPosition(double jde);

// Greenwich mean sidereal time at a Julian day (UT), degrees 0..360.
double greenwichSiderealTime(double jdUt);

// Angle helpers.
double normalizeDegrees(double degrees);        // into [0, 360)
double signedDegrees(double degrees);           // into [-180, 180)
// Altitude of a body at hour angle `hourAngle` seen from `latitude`, all degrees.
double altitude(double latitude, double declination, double hourAngle);

} // namespace astro
