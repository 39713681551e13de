/*
 * Settles on one font family at construction and builds each scale font from it on request; the
 * monospace fonts do not use that family.
 */
#include "typography.h"

#include <QFontDatabase>
#include <QGuiApplication>

Typography::Typography(QObject *parent) : QObject(parent)
{
    m_family = QFontDatabase::families().contains(QStringLiteral("Roboto")) ? QStringLiteral("Roboto")
                                                                             : QGuiApplication::font().family();
}

void Typography::applyApplicationFont()
{
    // A temporary instance repeats the constructor's choice, so the application font and the type
    // scale agree on the family.
    const QString family = Typography().m_family;
    QFont font = QGuiApplication::font();
    if (font.family() == family)
        return;
    font.setFamily(family);
    QGuiApplication::setFont(font);
}

QFont Typography::make(int pixelSize, QFont::Weight weight, qreal letterSpacing) const
{
    QFont font(m_family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Set explicitly, so styles that upper-case their buttons do not win.
    font.setCapitalization(QFont::MixedCase);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont Typography::makeMonospace(int pixelSize)
{
    QFont font(QStringLiteral("monospace"));
    // The hint lets Qt fall back to a fixed-pitch font where no family is named "monospace".
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    return font;
}
