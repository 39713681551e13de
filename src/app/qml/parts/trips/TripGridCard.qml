import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A trip of the photo grid: the trip's photo filling a rounded tile, a dark gradient at the
// bottom with the date, the venue (or first species) and the weather line, and the number of
// catches at the top right. Shows hover, and a focus ring while it is the keyboard's current card.
Item {
    id: card

    property string dateText: ""
    property string subtitle: ""
    property string weatherLine: ""
    property string photoPath: ""
    property int catchCount: 0
    property bool current: false
    property color backgroundColor: Theme.colors.surface
    readonly property real radius: 12
    readonly property bool hovered: mouse.containsMouse

    signal activated()

    PlatformImage {
        id: photo
        objectName: "trip_card_photo"
        anchors.fill: parent
        path: card.photoPath
        fillMode: Image.PreserveAspectCrop
        progressive: true
        imageWidth: card.width
        imageHeight: card.height
        failure: Rectangle {
            objectName: "trip_card_broken_image"
            color: Theme.colors.surfaceContainerHighest
            Icon {
                anchors.centerIn: parent
                name: "broken_image"
                size: 28
                color: Theme.colors.onSurfaceVariant
            }
        }
    }

    Rectangle {
        id: overlay
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: lines.implicitHeight + 28
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
        }

        ColumnLayout {
            id: lines
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            spacing: 1

            Text {
                objectName: "trip_card_date"
                Layout.fillWidth: true
                text: card.dateText
                font.family: Typography.family
                font.pixelSize: 13
                font.bold: true
                color: "white"
                elide: Text.ElideRight
            }
            Text {
                objectName: "trip_card_subtitle"
                Layout.fillWidth: true
                visible: card.subtitle !== ""
                text: card.subtitle
                font.family: Typography.family
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.7)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "trip_card_weather"
                Layout.fillWidth: true
                visible: card.weatherLine !== ""
                text: card.weatherLine
                font.family: Typography.family
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.7)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    Rectangle {
        objectName: "trip_card_badge"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: Math.max(height, badgeText.implicitWidth + 12)
        height: badgeText.implicitHeight + 4
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.54)
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: card.catchCount
            font.family: Typography.family
            font.pixelSize: 10
            color: "white"
        }
    }

    // Hover and press veil.
    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: mouse.pressed ? 0.16 : card.hovered ? 0.10 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    RoundedCornerMask {
        anchors.fill: parent
        radius: card.radius
        color: card.backgroundColor
    }

    Rectangle {
        anchors.fill: parent
        visible: card.current
        radius: card.radius
        color: "transparent"
        border.width: 3
        border.color: Theme.colors.primary
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activated()
    }
}
