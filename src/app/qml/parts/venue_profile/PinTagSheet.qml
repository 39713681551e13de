import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Asks for a new pin's tags and label: the four type chips, the custom tag chips, "Custom Tag..."
// (a dialog adding one), an optional label, and "Place Pin (n tags)". Completing gives the first
// chosen tag as the pin's type, the chosen tags in the order they were chosen, and the label.
// Closing the sheet otherwise makes no pin.
BottomSheet {
    id: sheet
    required property VenueProfileState profileState
    property double latitude: 0
    property double longitude: 0
    property var selected: []
    property string lastAdded: ""
    readonly property var customTags: profileState.pinSheetCustomTags(lastAdded)
    signal completed(string type, var tags, string label)

    objectName: "venue_pin_tag_sheet"
    scrollControlled: true

    function toggle(tag) {
        selected = profileState.toggledPinTag(selected, tag)
    }

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        text: "Select Pin Tags"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }

    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 8
        Repeater {
            model: sheet.profileState.pinTypeChoices()
            delegate: ChipBase {
                required property var modelData
                readonly property bool chosen: sheet.selected.indexOf(modelData.type) >= 0
                objectName: "pin_tag_chip_" + modelData.type
                selectedLook: chosen
                iconName: chosen ? "check" : modelData.icon
                iconColor: modelData.color
                text: modelData.label
                onClicked: sheet.toggle(modelData.type)
            }
        }
        Repeater {
            model: sheet.customTags
            delegate: ChipBase {
                required property string modelData
                readonly property bool chosen: sheet.selected.indexOf(modelData) >= 0
                objectName: "pin_tag_chip_" + modelData
                selectedLook: chosen
                iconName: chosen ? "check" : "label"
                iconColor: "#673AB7"
                text: modelData
                onClicked: sheet.toggle(modelData)
            }
        }
        ActionChip {
            objectName: "pin_custom_tag"
            iconName: "add"
            text: "Custom Tag..."
            onClicked: customDialog.open()
        }
    }

    AppTextField {
        id: labelField
        objectName: "pin_label_field"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        label: "Label (optional)"
    }

    FilledButton {
        objectName: "pin_place_button"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        enabled: sheet.selected.length > 0
        text: sheet.profileState.placePinButtonText(sheet.selected.length)
        onClicked: {
            const tags = sheet.selected
            const label = labelField.text
            sheet.close()
            sheet.completed(tags[0], tags, label)
        }
    }

    AppDialog {
        id: customDialog
        objectName: "pin_custom_tag_dialog"
        title: "Custom Tag"
        actions: [{ text: "Cancel", objectName: "pin_custom_tag_cancel" }, { text: "Add", objectName: "pin_custom_tag_add" }]
        onAboutToShow: { customField.text = ""; customField.forceActiveFocus() }
        onActionTriggered: (index, text) => {
            const tag = customField.text.trim()
            if (text === "Add" && tag !== "") {
                sheet.lastAdded = tag
                if (sheet.selected.indexOf(tag) < 0)
                    sheet.selected = sheet.selected.concat([tag])
            }
        }
        AppTextField {
            id: customField
            objectName: "pin_custom_tag_field"
            Layout.fillWidth: true
            placeholderText: "e.g. Bait Shop, Dam Wall..."
            inputMethodHints: Qt.ImhPreferUppercase
        }
    }
}
