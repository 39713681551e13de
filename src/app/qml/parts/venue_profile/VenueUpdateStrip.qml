import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Shown while the catalogue has a newer version of the venue: the message and "Update" (a small
// progress indicator while the update runs).
Rectangle {
    id: root
    required property VenueProfileState profileState
    objectName: "venue_update_strip"
    implicitHeight: row.implicitHeight + 16
    color: Theme.colors.primaryContainer

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        Icon { name: "update"; size: 20; color: Theme.colors.onPrimaryContainer }
        Text {
            Layout.fillWidth: true
            text: "A newer version of this venue is available"
            wrapMode: Text.WordWrap
            font: Typography.bodyMedium
            color: Theme.colors.onPrimaryContainer
        }
        TextButton {
            objectName: "venue_update_button"
            visible: !root.profileState.updating
            text: "Update"
            onClicked: root.profileState.applyUpdate()
        }
        ProgressCircle {
            objectName: "venue_update_progress"
            visible: root.profileState.updating
            size: 20
            strokeWidth: 2
            Layout.rightMargin: 12
        }
    }
}
