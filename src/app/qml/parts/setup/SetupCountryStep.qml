import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Step 1 of the set-up wizard: the home country, chosen from a searchable list.
ScrollingColumn {
    id: step
    required property SetupWizard wizard

    maxWidth: 520
    scrollable: false
    verticalMargins: 0
    spacing: 12

    Icon {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 24
        name: "public"
        size: 48
        color: Theme.colors.primary
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "Where do you fish?"
        font: Typography.headlineSmall
        color: Theme.colors.onSurface
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "This sets the default map location and the list of fish species and regions you see across the app. You can change it later in Settings."
        font: Typography.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
    AppTextField {
        objectName: "setup_country_search"
        Layout.fillWidth: true
        leadingIconName: "search"
        placeholderText: "Search countries..."
        text: step.wizard.search
        onTextChanged: step.wizard.search = text
    }
    ListView {
        id: list
        objectName: "setup_country_list"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: step.wizard.countries
        // The selected country is in view when the list is first shown.
        property bool revealed: false
        function revealSelected() {
            const rows = step.wizard.countries
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].code === step.wizard.selectedCountry) {
                    positionViewAtIndex(i, ListView.Center)
                    return
                }
            }
        }
        onHeightChanged: {
            if (!revealed && height > 0) {
                revealed = true
                Qt.callLater(revealSelected)
            }
        }
        delegate: ListItem {
            required property var modelData
            objectName: "setup_country_" + modelData.code
            width: ListView.view.width
            text: modelData.name
            highlighted: modelData.code === step.wizard.selectedCountry
            trailingIconName: highlighted ? "check_circle" : ""
            onClicked: step.wizard.selectedCountry = modelData.code
        }
        Text {
            objectName: "setup_country_no_match"
            anchors.centerIn: parent
            visible: list.count === 0
            text: step.wizard.noMatchText
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }
}
