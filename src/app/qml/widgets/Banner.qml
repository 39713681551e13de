import QtQuick
import QtQuick.Layouts
import Lunkerlog

// An inline message with an icon, its text and an optional action, in an error or an
// information tone.
Rectangle {
    id: root
    property string text: ""
    property string tone: "info" // "info" or "error"
    property string iconName: tone === "error" ? "error" : "info"
    property string actionText: ""
    property string actionObjectName: "banner_action"
    readonly property color _foreground: tone === "error" ? Theme.colors.onErrorContainer : Theme.colors.onSecondaryContainer

    signal actionTriggered()

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 2 * 12
    radius: 12
    color: tone === "error" ? Theme.colors.errorContainer : Theme.colors.secondaryContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: root.actionText !== "" ? 8 : 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: root.iconName
            color: root.tone === "error" ? Theme.colors.error : root._foreground
        }
        Text {
            objectName: "banner_text"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.text
            font: Typography.bodyMedium
            color: root._foreground
            wrapMode: Text.Wrap
        }
        TextButton {
            objectName: root.actionObjectName
            Layout.alignment: Qt.AlignVCenter
            visible: root.actionText !== ""
            text: root.actionText
            contentColor: root.tone === "error" ? Theme.colors.error : Theme.colors.primary
            onClicked: root.actionTriggered()
        }
    }
}
