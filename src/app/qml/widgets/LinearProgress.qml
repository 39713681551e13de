import QtQuick
import Lunkerlog

// A Material 3 linear progress indicator: a bar filled to `value` (0 to 1), or, while
// `indeterminate`, a segment running across the track.
Item {
    id: root
    property bool indeterminate: true
    property real value: 0
    property color color: Theme.colors.primary
    property color trackColor: Theme.colors.secondaryContainer

    property real _phase: 0

    implicitWidth: 240
    implicitHeight: 4
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.trackColor
    }
    Rectangle {
        objectName: "linearProgressFill"
        visible: !root.indeterminate
        height: parent.height
        width: parent.width * Math.max(0, Math.min(1, root.value))
        radius: height / 2
        color: root.color
        Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        visible: root.indeterminate
        height: parent.height
        width: parent.width * (0.25 + 0.3 * Math.sin(Math.PI * root._phase))
        x: root._phase * (parent.width + width) - width
        radius: height / 2
        color: root.color
    }

    NumberAnimation on _phase {
        from: 0
        to: 1
        duration: 1600
        loops: Animation.Infinite
        running: root.indeterminate && root.visible
        easing.type: Easing.InOutQuad
    }
}
