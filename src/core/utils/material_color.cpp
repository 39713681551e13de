/*
 * Converts colours between sRGB and hue, chroma and tone, and derives a light or dark colour
 * scheme from one seed. The forward path runs from linear RGB through XYZ to CAM16 for hue and
 * chroma, while tone comes from luminance alone. The way back is a search: one bisection finds the
 * lightness that gives the tone's luminance, and another around it lowers the chroma until the
 * colour fits sRGB. Both directions share one set of viewing conditions, and linear RGB, XYZ and
 * luminance all run from 0 to 100.
 */
#include "utils/material_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Undoes the sRGB transfer curve, from 0..255 to 0..100. Components up to 10 lie on the straight
// piece near black (10 / 255 = 0.039), the rest on the power curve.
double linearized(int component)
{
    const double normalized = component / 255.0;
    return 100.0 * (normalized <= 0.040449936 ? normalized / 12.92
                                              : std::pow((normalized + 0.055) / 1.055, 2.4));
}

int delinearized(double component)
{
    const double n = component / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    // The clamp is needed because inGamut accepts values slightly outside 0..100.
    return std::clamp(int(std::lround(d * 255.0)), 0, 255);
}

double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    // A cube root has infinite slope at zero, so small values use a straight line that meets it at
    // e.
    return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvF(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    // Tests the cube against the same limit as labF, so the two functions switch pieces at the
    // same point and undo each other.
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

double yFromLstar(double lstar)
{
    // For L* 50 this is 66 / 116 = 0.569, cubed 0.184, so a luminance of about 18.4.
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return 116.0 * labF(y / 100.0) - 16.0;
}

double sanitizeDegrees(double d)
{
    // fmod keeps the sign of its argument, so a negative rest needs one more turn: -30 becomes
    // 330, and 370 becomes 10.
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// CAM16 viewing conditions of Material colour: D65, average surround, L* 50 background.
struct ViewingConditions {
    // make() fills these by position, so its return list must follow this order.
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    std::array<double, 3> rgbD;

    static const ViewingConditions &standard()
    {
        // The inputs are constants, so the values are computed once and shared by both conversion
        // directions.
        static const ViewingConditions vc = make();
        return vc;
    }

    static ViewingConditions make()
    {
        const std::array<double, 3> white{95.047, 100.0, 108.883};
        // Comes to about 11.7, from 63.66 times 0.184.
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        // These weights must equal those in cam16FromXyz; otherwise white would no longer come out
        // as J 100.
        const double rW = white[0] * 0.401288 + white[1] * 0.650173 + white[2] * -0.051461;
        const double gW = white[0] * -0.250268 + white[1] * 1.204414 + white[2] * 0.045854;
        const double bW = white[0] * -0.002079 + white[1] * 0.048952 + white[2] * 0.953127;
        const double f = 0.8 + surround / 10.0;
        // A surround of 2.0 gives f = 1.0, which selects the first branch and c = 0.69.
        const double c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        // About 0.845 here: the degree to which the eye is taken to adapt to the white point.
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // Blends between no correction (factor 1 when d is 0) and scaling white to 100 in each
        // channel (when d is 1).
        const std::array<double, 3> rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d,
                                         d * (100.0 / bW) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / white[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        // Compresses a response so that it levels off below 400. White's responses are positive,
        // so no sign handling is needed, unlike in cam16FromXyz.
        auto adapted = [&](double v, double dd) {
            const double af = std::pow(fl * dd * v / 100.0, 0.42);
            return 400.0 * af / (af + 27.13);
        };
        const double rA = adapted(rW, rgbD[0]);
        const double gA = adapted(gW, rgbD[1]);
        const double bA = adapted(bW, rgbD[2]);
        // The same sum as p2 times nbb in cam16FromXyz, so for white ac / aw is 1 and J is exactly
        // 100.
        const double aw = (2.0 * rA + gA + 0.05 * bA) * nbb;
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

struct Cam16 {
    double hue, chroma, j;
};

Cam16 cam16FromXyz(double x, double y, double z)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
    // The curve works on the magnitude and puts the sign back, because a fractional power of a
    // negative number is NaN.
    auto adapt = [&](double v, double d) {
        const double vd = d * v;
        const double af = std::pow(vc.fl * std::fabs(vd) / 100.0, 0.42);
        return (vd < 0 ? -1.0 : 1.0) * 400.0 * af / (af + 27.13);
    };
    const double rA = adapt(rC, vc.rgbD[0]);
    const double gA = adapt(gC, vc.rgbD[1]);
    const double bA = adapt(bC, vc.rgbD[2]);
    // The two opponent axes, a from red to green and b from yellow to blue; their angle is the
    // hue.
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    // A shift by 360 leaves the cosine below unchanged, so linearRgbFromCam16 gets the same eHue
    // from the plain hue.
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the division defined for black, where a, b and u are all 0; hue, chroma and
    // J then come out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// Linear RGB (0…100) of the CAM16 colour (J, C, h); may lie outside the sRGB gamut.
std::array<double, 3> linearRgbFromCam16(double j, double chroma, double hue)
{
    // Reverses cam16FromXyz step by step, so a change to a constant or formula there must be
    // mirrored here.
    const ViewingConditions &vc = ViewingConditions::standard();
    // Handles J 0 separately, as the division would otherwise be by zero.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * kPi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // Gives the distance from the grey axis along the hue, found from t and p2 in closed form; a
    // and b are its two components.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Solves the forward sums for the three channels. With a and b at 0 and equal channels r, p2
    // is 61r / 20 = 3.05r, and 460 / 1403 turns it back into r.
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    auto unadapt = [&](double v, double d) {
        // Inverts adapt. Past 400, the ceiling of the forward curve, the quotient turns negative,
        // and max keeps it from reaching pow.
        const double base = std::max(0.0, 27.13 * std::fabs(v) / (400.0 - std::fabs(v)));
        return (v < 0 ? -1.0 : 1.0) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / d;
    };
    const double rF = unadapt(rA, vc.rgbD[0]);
    const double gF = unadapt(gA, vc.rgbD[1]);
    const double bF = unadapt(bA, vc.rgbD[2]);
    const double x = 1.86206786 * rF - 1.01125463 * gF + 0.14918677 * bF;
    const double y = 0.38752654 * rF + 0.62144744 * gF - 0.00897398 * bF;
    const double z = -0.01584150 * rF - 0.03412294 * gF + 1.04996444 * bF;
    // The result is not clamped, since inGamut has to see how far a channel overshoots.
    return {3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z,
            -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z,
            0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z};
}

double yOfLinearRgb(const std::array<double, 3> &rgb)
{
    // The same weights as the luminance in Hct::fromColor, so the search aims at the quantity that
    // tone was measured from.
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

bool inGamut(const std::array<double, 3> &rgb)
{
    // A hundredth on a scale of 100 absorbs rounding in the matrices and the search, so colours on
    // the edge of the gamut are not rejected.
    constexpr double eps = 0.01;
    return std::all_of(rgb.begin(), rgb.end(), [](double v) { return v >= -eps && v <= 100.0 + eps; });
}

// The CAM16 lightness J at which (J, chroma, hue) has luminance y; y grows with J.
std::array<double, 3> solveForLuminance(double hue, double chroma, double y)
{
    double lo = 0.0;
    double hi = 100.0;
    std::array<double, 3> rgb{};
    // Raises the upper bound when J 100 is still too dark for this chroma and hue. It grows by
    // half each time and stops at about 1139 at the latest, so the loop ends even if y is never
    // reached.
    while (yOfLinearRgb(linearRgbFromCam16(hi, chroma, hue)) < y && hi < 1000.0)
        hi *= 1.5;
    // Sixty halvings shrink the interval to the limits of double precision.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        rgb = linearRgbFromCam16(mid, chroma, hue);
        if (yOfLinearRgb(rgb) < y)
            lo = mid;
        else
            hi = mid;
    }
    // Returns the linear RGB found at that J, not J itself.
    return linearRgbFromCam16((lo + hi) / 2, chroma, hue);
}

QColor colorFromLinear(const std::array<double, 3> &rgb)
{
    return QColor(delinearized(rgb[0]), delinearized(rgb[1]), delinearized(rgb[2]));
}

} // namespace

Hct Hct::fromColor(const QColor &color)
{
    // The colour may be stored in another model such as HSV, so it is converted first. Alpha plays
    // no part in the result.
    const QColor rgb = color.toRgb();
    const double r = linearized(rgb.red());
    const double g = linearized(rgb.green());
    const double b = linearized(rgb.blue());
    const double x = 0.41233895 * r + 0.35762064 * g + 0.18051042 * b;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = 0.01932141 * r + 0.11916382 * g + 0.95034478 * b;
    const Cam16 cam = cam16FromXyz(x, y, z);
    // Tone is taken from luminance, not from cam.j, so colours of equal tone have equal luminance
    // whatever their hue.
    return {cam.hue, cam.chroma, lstarFromY(y)};
}

QColor Hct::toColor() const
{
    // At the two ends of the tone range only black or white has the needed luminance, so hue and
    // chroma are ignored.
    if (tone <= 0.0001)
        return QColor(0, 0, 0);
    if (tone >= 99.9999)
        return QColor(255, 255, 255);
    const double y = yFromLstar(tone);
    // With equal channels the luminance equals the channel value, as the weights sum to 1, so no
    // search is needed: tone 50 gives 18.4 and grey 119.
    if (chroma < 0.0001) {
        const int grey = delinearized(y);
        return QColor(grey, grey, grey);
    }
    // The largest chroma not above the wanted one whose colour at this tone is in gamut.
    auto candidate = solveForLuminance(hue, chroma, y);
    if (inGamut(candidate))
        return colorFromLinear(candidate);
    // Bisects the chroma while hue and tone stay fixed. lo moves only to values that fit and hi
    // only to ones that don't; for a wanted chroma of 48 the first try is 24, then 12 or 36.
    double lo = 0.0;
    double hi = chroma;
    // The grey of this tone is the starting answer, used if no tried chroma fits.
    std::array<double, 3> best = solveForLuminance(hue, 0.0, y);
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        candidate = solveForLuminance(hue, mid, y);
        if (inGamut(candidate)) {
            lo = mid;
            best = candidate;
        } else {
            hi = mid;
        }
    }
    return colorFromLinear(best);
}

namespace {
// Ties a role to a palette and to its tone in each mode. The palette number indexes the array in
// ColorScheme::fromSeed, so the two orders must agree.
struct RoleTone {
    const char *name;
    int palette; // 0 primary, 1 secondary, 2 tertiary, 3 neutral, 4 neutral variant, 5 error
    double light;
    double dark;
};

// Paired roles take tones far apart to stay readable: onPrimary at 100 on primary at 40 in light
// mode, 20 on 80 in dark. The order here is also that of roleNames().
constexpr RoleTone kRoles[] = {
    {"primary", 0, 40, 80},
    {"onPrimary", 0, 100, 20},
    {"primaryContainer", 0, 90, 30},
    {"onPrimaryContainer", 0, 10, 90},
    {"inversePrimary", 0, 80, 40},
    {"secondary", 1, 40, 80},
    {"onSecondary", 1, 100, 20},
    {"secondaryContainer", 1, 90, 30},
    {"onSecondaryContainer", 1, 10, 90},
    {"tertiary", 2, 40, 80},
    {"onTertiary", 2, 100, 20},
    {"tertiaryContainer", 2, 90, 30},
    {"onTertiaryContainer", 2, 10, 90},
    {"error", 5, 40, 80},
    {"onError", 5, 100, 20},
    {"errorContainer", 5, 90, 30},
    {"onErrorContainer", 5, 10, 90},
    {"surface", 3, 98, 6},
    {"onSurface", 3, 10, 90},
    {"surfaceDim", 3, 87, 6},
    {"surfaceBright", 3, 98, 24},
    {"surfaceContainerLowest", 3, 100, 4},
    {"surfaceContainerLow", 3, 96, 10},
    {"surfaceContainer", 3, 94, 12},
    {"surfaceContainerHigh", 3, 92, 17},
    {"surfaceContainerHighest", 3, 90, 22},
    {"surfaceVariant", 4, 90, 30},
    {"onSurfaceVariant", 4, 30, 80},
    {"inverseSurface", 3, 20, 90},
    {"onInverseSurface", 3, 95, 20},
    {"outline", 4, 50, 60},
    {"outlineVariant", 4, 80, 30},
    {"shadow", 3, 0, 0},
    {"scrim", 3, 0, 0},
};
} // namespace

ColorScheme ColorScheme::fromSeed(const QColor &seed, bool dark)
{
    // Only the seed's hue and chroma are used; its tone has no influence, since each role brings
    // its own.
    const Hct hct = Hct::fromColor(seed);
    // The primary chroma is at least 48, so a dull seed of 20 is raised to 48 while 70 stays. The
    // tertiary hue wraps round, 330 giving 30, and the error palette doesn't depend on the seed.
    const TonalPalette palettes[] = {
        TonalPalette(hct.hue, std::max(48.0, hct.chroma)),      // primary
        TonalPalette(hct.hue, 16.0),                            // secondary
        TonalPalette(sanitizeDegrees(hct.hue + 60.0), 24.0),    // tertiary
        TonalPalette(hct.hue, 4.0),                             // neutral
        TonalPalette(hct.hue, 8.0),                             // neutral variant
        TonalPalette(25.0, 84.0),                               // error
    };
    ColorScheme scheme;
    for (const RoleTone &r : kRoles)
        scheme.roles.insert(QString::fromLatin1(r.name), palettes[r.palette].tone(dark ? r.dark : r.light));
    // These three roles copy finished ones, so they must follow the loop that fills the table's
    // roles.
    scheme.roles.insert(QStringLiteral("surfaceTint"), scheme.roles.value(QStringLiteral("primary")));
    scheme.roles.insert(QStringLiteral("background"), scheme.roles.value(QStringLiteral("surface")));
    scheme.roles.insert(QStringLiteral("onBackground"), scheme.roles.value(QStringLiteral("onSurface")));
    return scheme;
}

QStringList ColorScheme::roleNames()
{
    QStringList names;
    for (const RoleTone &r : kRoles)
        names << QString::fromLatin1(r.name);
    // The copied roles are not in kRoles, so this list must be kept in step with the inserts in
    // fromSeed.
    names << QStringLiteral("surfaceTint") << QStringLiteral("background") << QStringLiteral("onBackground");
    return names;
}
