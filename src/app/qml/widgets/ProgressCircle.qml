import QtQuick
import QtQuick.Shapes
import Lunkerlog

// A circular progress indicator: a spinning arc, or an arc filled to `value` (0 to 1).
Item {
    id: root
    property real size: 48
    property real strokeWidth: 4
    property color color: Theme.colors.primary
    property color trackColor: "transparent"
    property bool indeterminate: true
    property real value: 0

    property real _sweep: 30
    readonly property real _radius: (size - strokeWidth) / 2

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        ShapePath {
            strokeColor: root.trackColor
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.size / 2; centerY: root.size / 2
                radiusX: root._radius; radiusY: root._radius
                startAngle: 0; sweepAngle: 360
            }
        }
    }

    Shape {
        id: arc
        anchors.centerIn: parent
        width: root.size
        height: root.size
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2; centerY: root.size / 2
                radiusX: root._radius; radiusY: root._radius
                startAngle: -90
                sweepAngle: root.indeterminate ? root._sweep : 360 * Math.max(0, Math.min(1, root.value))
            }
        }
        RotationAnimator on rotation {
            from: 0; to: 360
            duration: 1400
            loops: Animation.Infinite
            running: root.indeterminate && root.visible
        }
    }

    SequentialAnimation on _sweep {
        running: root.indeterminate && root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 30; to: 270; duration: 700; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 270; to: 30; duration: 700; easing.type: Easing.InOutCubic }
    }
}
