import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The details of one pin: its type's icon, label and the pin's own label, its tags (when it has
// more than one), its position, and "Delete Pin", which removes it at once and closes the sheet.
BottomSheet {
    id: sheet
    required property VenueProfileState profileState
    property string pinId: ""
    readonly property var pin: profileState.pinDetails(pinId)

    objectName: "venue_pin_sheet"

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 16
        Icon {
            name: sheet.pin.icon || "place"
            size: 32
            color: sheet.pin.color || "#673AB7"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "venue_pin_sheet_type"
                Layout.fillWidth: true
                text: sheet.pin.typeLabel || ""
                font: Typography.titleMedium
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "venue_pin_sheet_label"
                Layout.fillWidth: true
                visible: text !== ""
                text: sheet.pin.label || ""
                wrapMode: Text.WordWrap
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        visible: sheet.pin.tags !== undefined && sheet.pin.tags.length > 1
        spacing: 8
        Repeater {
            model: sheet.pin.tags || []
            delegate: ChipBase {
                required property var modelData
                focusPolicy: Qt.NoFocus
                iconName: modelData.icon
                iconColor: modelData.color
                text: modelData.label
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 8
        Icon { name: "place"; size: 18; color: Theme.colors.onSurfaceVariant }
        Text {
            objectName: "venue_pin_sheet_position"
            Layout.fillWidth: true
            text: sheet.pin.position || ""
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }

    OutlinedButton {
        objectName: "venue_pin_delete"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        iconName: "delete"
        text: "Delete Pin"
        contentColor: Theme.colors.error
        borderColor: Theme.colors.error
        onClicked: {
            sheet.profileState.deletePin(sheet.pinId)
            sheet.close()
        }
    }
}
