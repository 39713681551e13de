import QtQuick
import QtQuick.Shapes
import Lunkerlog

// A square photo thumbnail of a catch: the photo covers the square (decoded at twice its side),
// with rounded corners; a grey photo icon stands in for a photo that cannot be loaded; with more
// than one photo a badge at the bottom right shows the count.
// The corners are rounded by painting the `backdrop` colour over them: give the colour the
// thumbnail sits on.
Item {
    id: root
    property string photoPath: ""
    property real size: 72
    property real radius: 8
    property int photoCount: 0
    property color backdrop: Theme.colors.surfaceContainerLow

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    PlatformImage {
        id: photo
        objectName: "catch_thumbnail_image"
        anchors.fill: parent
        path: root.photoPath
        fillMode: Image.PreserveAspectCrop
        progressive: true
        imageWidth: root.size
        imageHeight: root.size
        radius: root.radius
        failure: Rectangle {
            objectName: "catch_thumbnail_placeholder"
            radius: root.radius
            color: Theme.colors.surfaceContainerHighest
            Icon {
                anchors.centerIn: parent
                name: "photo"
                size: Math.max(16, root.size * 0.4)
                color: "#9E9E9E"
            }
        }
    }

    // The four corners outside the rounded square, in the backdrop colour.
    Shape {
        anchors.fill: parent
        visible: root.radius > 0
        ShapePath {
            fillColor: root.backdrop
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            PathSvg {
                readonly property real w: root.width
                readonly property real h: root.height
                readonly property real r: Math.min(root.radius, w / 2, h / 2)
                path: "M0,0 H" + w + " V" + h + " H0 Z "
                      + "M" + r + ",0 H" + (w - r) + " A" + r + "," + r + " 0 0 1 " + w + "," + r
                      + " V" + (h - r) + " A" + r + "," + r + " 0 0 1 " + (w - r) + "," + h
                      + " H" + r + " A" + r + "," + r + " 0 0 1 0," + (h - r)
                      + " V" + r + " A" + r + "," + r + " 0 0 1 " + r + ",0 Z"
            }
        }
    }

    Rectangle {
        objectName: "catch_thumbnail_count"
        visible: root.photoCount > 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 2
        width: badgeRow.implicitWidth + 8
        height: badgeRow.implicitHeight + 2
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.87)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 2
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "photo_library"
                size: 12
                color: "white"
            }
            Text {
                objectName: "catch_thumbnail_count_text"
                anchors.verticalCenter: parent.verticalCenter
                text: root.photoCount
                font.family: Typography.labelSmall.family
                font.pixelSize: Typography.labelSmall.pixelSize
                font.bold: true
                color: "white"
            }
        }
    }
}
