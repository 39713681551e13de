#pragma once
// Material 3 colour maths: the HCT colour space (CAM16 hue and chroma, L* tone), tonal palettes
// and the light and dark colour roles generated from one seed colour.

#include <QColor>
#include <QHash>
#include <QString>

struct Hct {
    double hue = 0;    // CAM16 hue, degrees
    double chroma = 0; // CAM16 chroma
    double tone = 0;   // CIE L*, 0 (black) … 100 (white)

    static Hct fromColor(const QColor &color);
    // The sRGB colour of this hue and tone with the largest chroma not above `chroma`.
    QColor toColor() const;
};

class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    QColor tone(double tone) const { return Hct{m_hue, m_chroma, tone}.toColor(); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

// The colour roles of a scheme, by their Material names ("primary", "onPrimary",
// "surfaceContainerHighest", …).
struct ColorScheme {
    QHash<QString, QColor> roles;
    QColor role(const QString &name) const { return roles.value(name); }

    static ColorScheme fromSeed(const QColor &seed, bool dark);
    static QStringList roleNames();
};
