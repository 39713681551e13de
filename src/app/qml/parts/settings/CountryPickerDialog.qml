import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Select Country": a search field over the list of countries; the home country is marked with a
// green check. Tapping a country picks it and closes the dialog; "Cancel" closes it without one.
// Shown by the settings screen through Prompts.showDialog with its `screenState`.
AppDialog {
    id: dialog
    objectName: "settings_country_dialog"
    property SettingsScreenState screenState
    title: "Select Country"
    destroyOnClose: true
    actions: [{ text: "Cancel", objectName: "settings_country_cancel" }]
    height: parent ? Math.min(400, parent.height - 48) : 400
    width: parent ? Math.min(560, parent.width - 48) : 400

    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 400
        spacing: 8

        AppTextField {
            id: search
            objectName: "settings_country_search"
            Layout.fillWidth: true
            placeholderText: "Search countries..."
            leadingIconName: "search"
        }
        ListView {
            objectName: "settings_country_list"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(120, dialog.height - 210)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.screenState ? dialog.screenState.countryRows(search.text) : []
            delegate: ListItem {
                id: countryRow
                required property var modelData
                objectName: "settings_country_" + modelData.code
                width: ListView.view.width
                text: modelData.name
                supportingText: modelData.code
                highlighted: modelData.current
                rightPadding: 56
                onClicked: {
                    dialog.screenState.pickCountry(modelData.code)
                    dialog.close()
                }
                Icon {
                    objectName: "settings_country_check"
                    visible: countryRow.modelData.current
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    color: "#2E7D32"
                }
            }
        }
    }
}
