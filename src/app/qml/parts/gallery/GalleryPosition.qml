import QtQuick
import Lunkerlog

// Where the current catch stands in the list: a dot per catch (the current one larger and
// white), or the text "3 of 12" for longer lists.
Item {
    id: root
    property int count: 0
    property int currentIndex: 0
    property bool showDots: true
    property string text: ""

    implicitWidth: showDots ? dots.implicitWidth : label.implicitWidth
    implicitHeight: Math.max(8, showDots ? dots.implicitHeight : label.implicitHeight)

    Row {
        id: dots
        objectName: "gallery_dots"
        anchors.centerIn: parent
        visible: root.showDots
        spacing: 6
        Repeater {
            model: root.showDots ? root.count : 0
            Rectangle {
                required property int index
                readonly property bool current: index === root.currentIndex
                objectName: "gallery_dot_" + index
                anchors.verticalCenter: parent.verticalCenter
                width: current ? 8 : 6
                height: width
                radius: width / 2
                color: current ? "white" : Qt.rgba(1, 1, 1, 0.38)
            }
        }
    }

    Text {
        id: label
        objectName: "gallery_position_text"
        anchors.centerIn: parent
        visible: !root.showDots
        text: root.text
        font: Typography.labelLarge
        color: Qt.rgba(1, 1, 1, 0.6)
    }
}
