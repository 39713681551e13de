import QtQuick
import Lunkerlog

// The Material 3 state layer: the content colour laid over a component at 8 % while hovered and
// 10 % while pressed or focused by the keyboard.
Rectangle {
    property bool hovered: false
    property bool pressed: false
    property bool focused: false

    anchors.fill: parent
    color: "black"
    opacity: pressed ? 0.10 : focused ? 0.10 : hovered ? 0.08 : 0
    Behavior on opacity { NumberAnimation { duration: 120 } }
}
