import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Select Pin Tags": chips for the pin types and the user's custom tags, "Custom Tag..." to add
// one, and the button that places the pin with the selection. Emits confirmed(type, tags, label)
// and closes; stores nothing (saving a new custom tag is the caller's).
//   PoiTypeSelector { customTags: [the saved tags]; onConfirmed: (type, tags, label) => … }
BottomSheet {
    id: sheet
    objectName: "poi_type_selector"
    destroyOnClose: true

    property var customTags: []
    signal confirmed(string type, var tags, var label)

    PoiTypeSelectorState {
        id: st
        customTags: sheet.customTags
    }

    Text {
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
                objectName: "poi_tag_" + modelData.key
                text: modelData.label
                iconName: modelData.icon
                iconColor: modelData.color
                selectedLook: modelData.selected
                onClicked: st.toggle(modelData.key)
            }
        }
        ActionChip {
            objectName: "poi_tag_custom"
            text: "Custom Tag..."
            iconName: "add"
            onClicked: customDialog.open()
        }
    }
    FilledButton {
        objectName: "poi_tag_confirm"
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
        objectName: "poi_tag_custom_dialog"
        label: "Tag"
        hint: "e.g. Bait Shop, Dam Wall..."
        onAdded: (text) => st.addCustomTag(text)
    }
}
