import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// Catalogue updates of downloaded venues: the count, the first names, "Update All" and a close
// button; a progress indicator while updating.
Rectangle {
    id: banner
    required property VenuesScreenState screenState
    objectName: "venues_updates_banner"
    visible: screenState.updatesShown
    implicitHeight: visible ? row.implicitHeight + 24 : 0
    radius: 12
    color: Theme.colors.primaryContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        Icon {
            name: "update"
            color: Theme.colors.onPrimaryContainer
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "venues_updates_title"
                Layout.fillWidth: true
                text: banner.screenState.updatesTitle
                font.family: Typography.titleSmall.family
                font.pixelSize: Typography.titleSmall.pixelSize
                font.weight: Font.DemiBold
                color: Theme.colors.onPrimaryContainer
                elide: Text.ElideRight
            }
            Text {
                objectName: "venues_updates_names"
                Layout.fillWidth: true
                visible: text !== ""
                text: banner.screenState.updatesNames
                font: Typography.bodySmall
                color: Theme.colors.onPrimaryContainer
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ProgressCircle {
            objectName: "venues_updates_progress"
            visible: banner.screenState.updating
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        TextButton {
            objectName: "venues_update_all"
            visible: !banner.screenState.updating
            text: "Update All"
            onClicked: banner.screenState.updateAll()
        }
        IconButton {
            objectName: "venues_updates_dismiss"
            visible: !banner.screenState.updating
            iconName: "close"
            toolTip: "Dismiss"
            onClicked: banner.screenState.dismissUpdates()
        }
    }
}
