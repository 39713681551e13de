/*
 * Holds one map from role name to colour and offers its entries to QML as typed, read-only
 * properties. The whole map is replaced at once through setRoles(), and a single signal then makes
 * the bindings on these properties read again. The getters look their colour up in the map on each
 * read, so there is no second copy to keep in step. The theme calls setRoles() once at
 * construction and again for the steps of an animated change.
 */
#pragma once
// ThemeColors: the Material 3 colour roles of the current scheme as typed properties
// (Theme.colors.primary, Theme.colors.onSurface, ...). All roles change together, while the theme
// animates from one scheme to the other.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// QML can read an instance through a property such as Theme.colors, but QML_ANONYMOUS gives the
// type no name there, so it cannot be created in QML. A new role needs a property, a getter and an
// entry of the same name in the maps passed to setRoles().
class ThemeColors : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changed)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)

public:
    using QObject::QObject;

    // Every role's colour, by role name.
    const QHash<QString, QColor> &roles() const { return m_roles; }
    // The name is case-sensitive, and an unknown one gives an invalid QColor rather than an error.
    QColor value(const QString &role) const { return m_roles.value(role); }
    // The new map replaces the old one and is not merged into it, so a role left out turns
    // invalid. It is taken by value, which lets a caller with a temporary map move it in, as the
    // theme's animation does.
    void setRoles(QHash<QString, QColor> roles)
    {
        // Equal maps send no signal. This spares the bindings a needless round, for example when
        // the last step of a blend gives the colours already stored.
        if (roles == m_roles)
            return;
        m_roles = std::move(roles);
        // Sent after the map is stored, because bindings call the getters again during the signal
        // and must find the new colours.
        Q_EMIT changed();
    }

    // The getters from here on repeat their own name as the key. A misspelled key would still
    // compile and show up as an invalid colour at run time, so the key, the getter and the
    // property have to be renamed together.
    QColor primary() const { return m_roles.value(QStringLiteral("primary")); }
    // In Material 3 an "on" role colours the text and icons drawn over the role it is named after,
    // so onPrimary is meant to be paired with primary.
    QColor onPrimary() const { return m_roles.value(QStringLiteral("onPrimary")); }
    QColor primaryContainer() const { return m_roles.value(QStringLiteral("primaryContainer")); }
    QColor onPrimaryContainer() const { return m_roles.value(QStringLiteral("onPrimaryContainer")); }
    QColor inversePrimary() const { return m_roles.value(QStringLiteral("inversePrimary")); }
    QColor secondary() const { return m_roles.value(QStringLiteral("secondary")); }
    QColor onSecondary() const { return m_roles.value(QStringLiteral("onSecondary")); }
    QColor secondaryContainer() const { return m_roles.value(QStringLiteral("secondaryContainer")); }
    QColor onSecondaryContainer() const { return m_roles.value(QStringLiteral("onSecondaryContainer")); }
    QColor tertiary() const { return m_roles.value(QStringLiteral("tertiary")); }
    QColor onTertiary() const { return m_roles.value(QStringLiteral("onTertiary")); }
    QColor tertiaryContainer() const { return m_roles.value(QStringLiteral("tertiaryContainer")); }
    QColor onTertiaryContainer() const { return m_roles.value(QStringLiteral("onTertiaryContainer")); }
    QColor error() const { return m_roles.value(QStringLiteral("error")); }
    QColor onError() const { return m_roles.value(QStringLiteral("onError")); }
    QColor errorContainer() const { return m_roles.value(QStringLiteral("errorContainer")); }
    QColor onErrorContainer() const { return m_roles.value(QStringLiteral("onErrorContainer")); }
    QColor surface() const { return m_roles.value(QStringLiteral("surface")); }
    QColor onSurface() const { return m_roles.value(QStringLiteral("onSurface")); }
    QColor surfaceDim() const { return m_roles.value(QStringLiteral("surfaceDim")); }
    QColor surfaceBright() const { return m_roles.value(QStringLiteral("surfaceBright")); }
    QColor surfaceContainerLowest() const { return m_roles.value(QStringLiteral("surfaceContainerLowest")); }
    QColor surfaceContainerLow() const { return m_roles.value(QStringLiteral("surfaceContainerLow")); }
    QColor surfaceContainer() const { return m_roles.value(QStringLiteral("surfaceContainer")); }
    QColor surfaceContainerHigh() const { return m_roles.value(QStringLiteral("surfaceContainerHigh")); }
    QColor surfaceContainerHighest() const { return m_roles.value(QStringLiteral("surfaceContainerHighest")); }
    QColor surfaceVariant() const { return m_roles.value(QStringLiteral("surfaceVariant")); }
    QColor onSurfaceVariant() const { return m_roles.value(QStringLiteral("onSurfaceVariant")); }
    QColor inverseSurface() const { return m_roles.value(QStringLiteral("inverseSurface")); }
    // Material's usual name for this role is inverseOnSurface. Lookups by name in this map have to
    // use the spelling here, onInverseSurface.
    QColor onInverseSurface() const { return m_roles.value(QStringLiteral("onInverseSurface")); }
    QColor outline() const { return m_roles.value(QStringLiteral("outline")); }
    QColor outlineVariant() const { return m_roles.value(QStringLiteral("outlineVariant")); }
    QColor shadow() const { return m_roles.value(QStringLiteral("shadow")); }
    QColor scrim() const { return m_roles.value(QStringLiteral("scrim")); }
    QColor surfaceTint() const { return m_roles.value(QStringLiteral("surfaceTint")); }
    QColor background() const { return m_roles.value(QStringLiteral("background")); }
    QColor onBackground() const { return m_roles.value(QStringLiteral("onBackground")); }

Q_SIGNALS:
    // The signal carries no role name: the properties share it, so a change of one colour makes
    // bindings on the others read again too.
    void changed();

private:
    // Empty until the first setRoles(), and until then the getters return invalid colours. The
    // theme fills it in its constructor, before QML can read it.
    QHash<QString, QColor> m_roles;
};
