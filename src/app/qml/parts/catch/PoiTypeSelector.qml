import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Select Pin Tags": chips for the pin types and the user's custom tags, "Custom Tag..." to add
// one, and the button that places the pin with the selection. Emits confirmed(type, tags, label)
// and closes; the type is the first selected pin type, else the first tag. Stores nothing
// (saving a new custom tag is the caller's). The one pin tag sheet of the application: the venue
// profile opens it (with the tapped position) for a new pin.
//   PoiTypeSelector { customTags: [the saved tags]; onConfirmed: (type, tags, label) => … }
BottomSheet {
    id: sheet
    objectName: "poi_type_selector"
    destroyOnClose: true

    property var customTags: []
    // Where the pin goes, for the caller.
    property double latitude: 0
    property double longitude: 0
    signal confirmed(string type, var tags, var label)

    PoiTypeSelectorState {
        id: st
        customTags: sheet.customTags
    }

    Text {
        objectName: "pin_tag_title"
        text: "Select Pin Tags"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: st.chips
            ChipBase {
                required property var modelData
                objectName: "pin_tag_chip_" + modelData.key
                text: modelData.label
                iconName: modelData.selected ? "check" : modelData.icon
                iconColor: modelData.color
                selectedLook: modelData.selected
                onClicked: st.toggle(modelData.key)
            }
        }
        ActionChip {
            objectName: "pin_custom_tag"
            text: "Custom Tag..."
            iconName: "add"
            onClicked: customDialog.open()
        }
    }
    FilledButton {
        objectName: "pin_place_button"
        Layout.fillWidth: true
        Layout.topMargin: 8
        enabled: st.selection.length > 0
        text: st.buttonText
        onClicked: {
            const choice = st.choice()
            sheet.confirmed(choice.type, choice.tags, choice.label)
            sheet.close()
        }
    }

    CustomValueDialog {
        id: customDialog
        objectName: "pin_custom_tag_dialog"
        label: "Tag"
        hint: "e.g. Bait Shop, Dam Wall..."
        onAdded: (text) => st.addCustomTag(text)
    }
}
