import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import Lunkerlog

// A 40 × 40 round icon button with a 24-point icon and an optional tooltip.
T.Button {
    id: control
    property string iconName: ""
    property color iconColor: Theme.colors.onSurfaceVariant
    property real iconSize: 24
    property string toolTip: ""

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: toolTip

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            size: control.iconSize
            color: control.enabled ? control.iconColor
                                   : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.38)
        }
    }
    background: Rectangle {
        radius: width / 2
        color: "transparent"
        clip: true
        StateLayer {
            radius: parent.radius
            color: control.iconColor
            hovered: control.enabled && control.hovered
            pressed: control.down
            focused: control.visualFocus
        }
    }

    ToolTip.visible: toolTip !== "" && hovered
    ToolTip.text: toolTip
    ToolTip.delay: 600
}
