import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A centred icon, a message, an optional second line and an optional text button.
Item {
    id: root
    property string iconName: ""
    property real iconSize: 48
    property color iconColor: Theme.colors.onSurfaceVariant
    property string message: ""
    property string detail: ""
    property string buttonText: ""
    property string buttonObjectName: ""
    property string messageObjectName: ""

    signal buttonClicked()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignHCenter
            visible: root.iconName !== ""
            name: root.iconName
            size: root.iconSize
            color: root.iconColor
        }
        Text {
            objectName: root.messageObjectName
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            font: Typography.titleMedium
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            visible: root.detail !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.detail
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        TextButton {
            objectName: root.buttonObjectName
            Layout.alignment: Qt.AlignHCenter
            visible: root.buttonText !== ""
            text: root.buttonText
            onClicked: root.buttonClicked()
        }
    }
}
