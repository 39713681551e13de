import QtQuick
import QtQuick.Templates as T
import Lunkerlog

// The common body of the Material 3 chips: 32 high, 8-rounded, optional leading icon and
// trailing item, outlined or tonal.
T.Button {
    id: chip
    property string iconName: ""
    property color iconColor: Theme.colors.primary
    property bool selectedLook: false
    property Component trailing: null

    readonly property color _label: !enabled ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.38)
                                  : selectedLook ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant

    implicitWidth: Math.ceil(implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 32
    leftPadding: iconName !== "" ? 8 : 16
    rightPadding: trailing ? 8 : 16
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Typography.labelLarge

    contentItem: Row {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.iconName !== ""
            name: chip.iconName
            size: 18
            color: chip.enabled ? (chip.selectedLook ? Theme.colors.onSecondaryContainer : chip.iconColor) : chip._label
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: chip.font
            color: chip._label
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: chip.trailing !== null
            visible: active
            sourceComponent: chip.trailing
        }
    }

    background: Rectangle {
        radius: 8
        color: chip.selectedLook ? Theme.colors.secondaryContainer : "transparent"
        border.width: chip.selectedLook ? 0 : 1
        border.color: chip.enabled ? Theme.colors.outlineVariant
                                   : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.12)
        StateLayer {
            radius: 8
            color: chip._label
            hovered: chip.enabled && chip.hovered
            pressed: chip.down
            focused: chip.visualFocus
        }
    }
}
