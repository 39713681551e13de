import QtQuick
import Lunkerlog

// "Swipe up for more photos": a label that fades in, holds and fades out over 2500 ms while it
// slides up by 16 % of its height. It takes no input; `finished` is emitted when the animation has
// run to its end.
Item {
    id: root
    signal finished()

    enabled: false   // all input passes through

    Rectangle {
        id: label
        objectName: "gallery_swipe_hint"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: slide
        property real slide: 0.08 * height
        width: content.implicitWidth + 32
        height: content.implicitHeight + 20
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.54)
        opacity: 0

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "keyboard_arrow_up"
                size: 24
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Swipe up for more photos"
                font: Typography.bodyLarge
                color: "white"
            }
        }
    }

    ParallelAnimation {
        id: animation
        running: true
        SequentialAnimation {
            NumberAnimation { target: label; property: "opacity"; from: 0; to: 1; duration: 375 }
            PauseAnimation { duration: 1250 }
            NumberAnimation { target: label; property: "opacity"; from: 1; to: 0; duration: 875 }
        }
        NumberAnimation {
            target: label
            property: "slide"
            from: 0.08 * label.height
            to: -0.08 * label.height
            duration: 2500
            easing.type: Easing.InOutQuad
        }
        onFinished: root.finished()
    }
}
