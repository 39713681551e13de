#pragma once
// Positions of the Sun or the Moon sampled at even steps and read in between by interpolation,
// and the altitudes and hour angles read from them. Shared by the day computations of astro/.

#include "astro/positions.h"
#include "utils/geo_position.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace astro::detail {

inline constexpr double kSunAltitude = -0.8333; // upper limb, standard refraction
inline constexpr double kEarthRadiusKm = 6378.14;

// Equatorial coordinates (and the distance, for the Moon) sampled at even steps across the day
// and a margin either side, read in between by cubic Lagrange interpolation. The positions
// change smoothly over hours, so this keeps the accuracy of the series at a fraction of its cost.
class Track {
public:
    static constexpr int kMax = 8;
    static constexpr int kChannels = 5; // right ascension, declination, distance, longitude, latitude
    using Values = std::array<double, kChannels>;

    template <typename Sample>
    Track(double firstJd, double step, int count, Sample sample) : m_first(firstJd), m_step(step), m_count(count)
    {
        for (int i = 0; i < count; ++i) {
            const Values v = sample(firstJd + i * step);
            for (int c = 0; c < kChannels; ++c)
                m_v[c][i] = v[c];
            if (i > 0) { // keep the angles continuous across 360°
                m_v[0][i] = m_v[0][i - 1] + signedDegrees(v[0] - m_v[0][i - 1]);
                m_v[3][i] = m_v[3][i - 1] + signedDegrees(v[3] - m_v[3][i - 1]);
            }
        }
    }

    struct Value {
        double ra, dec, distance;
    };

    Value at(double jd) const
    {
        const Weights w = weightsAt(jd);
        return {w.mix(m_v[0]), w.mix(m_v[1]), w.mix(m_v[2])};
    }
    double longitudeAt(double jd) const { return normalizeDegrees(weightsAt(jd).mix(m_v[3])); }
    double latitudeAt(double jd) const { return weightsAt(jd).mix(m_v[4]); }
    double distanceAt(double jd) const { return weightsAt(jd).mix(m_v[2]); }

private:
    struct Weights {
        int i;
        double w0, w1, w2, w3;
        double mix(const std::array<double, kMax> &v) const
        {
            return w0 * v[i] + w1 * v[i + 1] + w2 * v[i + 2] + w3 * v[i + 3];
        }
    };

    // Cubic Lagrange weights of the four samples around `jd`.
    Weights weightsAt(double jd) const
    {
        const double x = (jd - m_first) / m_step;
        const int i = std::clamp(int(std::floor(x)) - 1, 0, m_count - 4);
        const double u = x - i; // position among the points i … i+3, at 0, 1, 2, 3
        return {i, -(u - 1) * (u - 2) * (u - 3) / 6.0, u * (u - 2) * (u - 3) / 2.0, -u * (u - 1) * (u - 3) / 2.0,
                u * (u - 1) * (u - 2) / 6.0};
    }

    double m_first, m_step;
    int m_count;
    std::array<std::array<double, kMax>, kChannels> m_v{};
};

struct Body {
    const Track &track;
    bool moon;
};

inline double hourAngle(const Track::Value &v, double jd, double longitude)
{
    return greenwichSiderealTime(jd) + longitude - v.ra;
}

// Altitude above the body's rise/set altitude: positive while it is up.
inline double aboveHorizon(const Body &body, double jd, const GeoPosition &at)
{
    const Track::Value v = body.track.at(jd);
    double h0 = kSunAltitude;
    if (body.moon) {
        const double parallax = std::asin(kEarthRadiusKm / v.distance) / (std::numbers::pi / 180.0);
        h0 = 0.7275 * parallax - 0.5667;
    }
    return altitude(at.latitude, v.dec, hourAngle(v, jd, at.longitude)) - h0;
}


// A Moon track sampled every 12 hours and a Sun track every 12 hours over [start, end] (Julian
// days, UT) with a margin of one step either side.
Track moonTrackOver(double start, double end);
Track sunTrackOver(double start, double end);

} // namespace astro::detail
