import QtQuick
import QtQuick.Templates as T
import Lunkerlog

// A Material 3 switch drawn with plain shapes (the style's knob is an effect that some scene
// graph backends do not draw): a 52 x 32 track, filled with the primary colour while on and
// outlined while off, and a thumb that grows from 16 to 24 when on and slides across.
T.Switch {
    id: control

    readonly property real _disabledAlpha: 0.38

    implicitWidth: 52 + leftPadding + rightPadding
    implicitHeight: 48
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    indicator: Rectangle {
        id: track
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 32
        radius: 16
        opacity: control.enabled ? 1 : control._disabledAlpha
        color: control.checked ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: Theme.colors.outline
        Behavior on color { ColorAnimation { duration: 150 } }

        // Hover, press and keyboard focus ring around the thumb.
        Rectangle {
            readonly property real size: 40
            x: thumb.x + thumb.width / 2 - size / 2
            anchors.verticalCenter: parent.verticalCenter
            width: size
            height: size
            radius: size / 2
            color: control.checked ? Theme.colors.primary : Theme.colors.onSurface
            opacity: control.pressed || control.visualFocus ? 0.12 : control.hovered ? 0.08 : 0
        }

        Rectangle {
            id: thumb
            objectName: "switch_thumb"
            property real size: control.pressed ? 28 : control.checked ? 24 : 16
            x: control.checked ? track.width - 4 - size : (track.height - size) / 2
            anchors.verticalCenter: parent.verticalCenter
            width: size
            height: size
            radius: size / 2
            color: control.checked ? Theme.colors.onPrimary : Theme.colors.outline
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on size { NumberAnimation { duration: 150 } }
        }
    }
}
