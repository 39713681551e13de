import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The first-run wizard: welcome, home country, library folder. Its state and rules are a
// SetupWizard made for this showing; the root gate replaces the screen once the root is saved.
Item {
    id: screen
    objectName: "setupScreen"

    SetupWizard {
        id: wizard
        settings: Settings
        platform: Platform
        imports: Imports
        prompts: Prompts
    }

    Keys.onBackPressed: event => {
        event.accepted = wizard.step > 0
        wizard.back()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.surface
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Title bar
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 4
            Layout.rightMargin: 16
            spacing: 4
            IconButton {
                objectName: "setup_back"
                visible: wizard.step > 0
                enabled: !wizard.finishing
                iconName: "arrow_back"
                toolTip: "Back"
                onClicked: wizard.back()
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: wizard.step > 0 ? 0 : 12
                text: "Welcome"
                font.pixelSize: 22
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "setup_step_text"
                text: wizard.stepText
                font.pixelSize: 12
                color: Theme.colors.onSurfaceVariant
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            color: Theme.colors.surfaceContainerHighest
            Rectangle {
                objectName: "setup_step_progress"
                // The fraction is animated, not the width, so resizing the window does not lag.
                property real fraction: (wizard.step + 1) / 3
                Behavior on fraction { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                width: parent.width * fraction
                height: parent.height
                color: Theme.colors.primary
            }
        }

        Banner {
            objectName: "setup_load_error_banner"
            Layout.fillWidth: true
            Layout.margins: 16
            visible: Settings.lastError !== ""
            tone: "error"
            text: Settings.lastError
            actionText: "Dismiss"
            actionObjectName: "setup_dismiss_error"
            onActionTriggered: Settings.clearError()
        }

        SwipeView {
            id: pages
            objectName: "setupPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            interactive: false
            clip: true
            currentIndex: wizard.step
            Component.onCompleted: contentItem.highlightMoveDuration = 300

            // Step 0: welcome
            Flickable {
                contentHeight: welcome.implicitHeight + 48
                clip: true
                ColumnLayout {
                    id: welcome
                    x: Math.round((parent.width - width) / 2)
                    y: 24
                    width: Math.min(520, pages.width - 48)
                    spacing: 16
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 128; height: 128; radius: 64
                        color: Theme.colors.primaryContainer
                        Icon {
                            anchors.centerIn: parent
                            name: "phishing"
                            size: 80
                            color: Theme.colors.onPrimaryContainer
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Welcome to Lunkerlog"
                        font.pixelSize: 28
                        color: Theme.colors.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Let's set up your library. It only takes a moment."
                        font.pixelSize: 16
                        color: Theme.colors.onSurfaceVariant
                    }
                    Repeater {
                        model: [
                            { icon: "map", title: "Log every catch", text: "Tag catches with species, size, and weather — then see them on a map." },
                            { icon: "photo_library", title: "Import from photos", text: "Drop photos into your library folder and catches are created from their GPS and date." },
                            { icon: "cloud_sync", title: "Works with your cloud", text: "Store the library in Dropbox, Google Drive, or OneDrive and sync across devices." }
                        ]
                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 16
                            Icon {
                                Layout.alignment: Qt.AlignTop
                                name: parent.modelData.icon
                                color: Theme.colors.primary
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    Layout.fillWidth: true
                                    text: parent.parent.modelData.title
                                    font.pixelSize: 16
                                    font.weight: Font.Medium
                                    color: Theme.colors.onSurface
                                }
                                Text {
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: parent.parent.modelData.text
                                    font.pixelSize: 14
                                    color: Theme.colors.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }

            // Step 1: country
            Item {
                ColumnLayout {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(520, pages.width - 48)
                    height: parent.height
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
                        font.pixelSize: 24
                        color: Theme.colors.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "This sets the default map location and the list of fish species and regions you see across the app. You can change it later in Settings."
                        font.pixelSize: 14
                        color: Theme.colors.onSurfaceVariant
                    }
                    AppTextField {
                        objectName: "setup_country_search"
                        Layout.fillWidth: true
                        leadingIconName: "search"
                        placeholderText: "Search countries..."
                        text: wizard.search
                        onTextChanged: wizard.search = text
                    }
                    ListView {
                        objectName: "setup_country_list"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: wizard.countries
                        // The selected country is in view when the list is first shown.
                        property bool revealed: false
                        function revealSelected() {
                            const rows = wizard.countries
                            for (let i = 0; i < rows.length; ++i) {
                                if (rows[i].code === wizard.selectedCountry) {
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
                            highlighted: modelData.code === wizard.selectedCountry
                            trailingIconName: highlighted ? "check_circle" : ""
                            onClicked: wizard.selectedCountry = modelData.code
                        }
                        Text {
                            objectName: "setup_country_no_match"
                            anchors.centerIn: parent
                            visible: parent.count === 0
                            text: wizard.noMatchText
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }

            // Step 2: folder
            Flickable {
                contentHeight: folder.implicitHeight + 48
                clip: true
                ColumnLayout {
                    id: folder
                    x: Math.round((parent.width - width) / 2)
                    y: 24
                    width: Math.min(520, pages.width - 48)
                    spacing: 12
                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "folder"
                        size: 48
                        color: Theme.colors.primary
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Choose your library folder"
                        font.pixelSize: 24
                        color: Theme.colors.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Your catches, photos, and venues will be stored here. Pick a cloud-synced folder (Dropbox, Google Drive, OneDrive) if you want to sync across devices."
                        font.pixelSize: 14
                        color: Theme.colors.onSurfaceVariant
                    }
                    ProgressCircle {
                        Layout.alignment: Qt.AlignHCenter
                        visible: wizard.loadingDefault
                        size: 32
                    }
                    AppCard {
                        objectName: "setup_location_card"
                        Layout.fillWidth: true
                        visible: !wizard.loadingDefault
                        variant: "outlined"
                        Text {
                            objectName: "setup_location_title"
                            Layout.fillWidth: true
                            text: wizard.locationTitle
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.colors.onSurface
                        }
                        TextEdit {
                            objectName: "setup_library_folder"
                            Layout.fillWidth: true
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            text: wizard.libraryFolderText
                            font.family: "monospace"
                            font.pixelSize: 13
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                    TextButton {
                        objectName: "setup_use_default_folder"
                        visible: !wizard.loadingDefault && wizard.showUseDefault
                        text: "Use default location"
                        iconName: "restore"
                        onClicked: wizard.useDefaultLocation()
                    }
                    OutlinedButton {
                        objectName: "setup_pick_custom_folder"
                        visible: !wizard.loadingDefault
                        enabled: !wizard.finishing
                        text: "Choose a different folder"
                        iconName: "folder_open"
                        onClicked: wizard.chooseFolder()
                    }
                    Text {
                        objectName: "setup_finish_error"
                        Layout.fillWidth: true
                        visible: wizard.finishError !== ""
                        wrapMode: Text.Wrap
                        text: wizard.finishError
                        color: Theme.colors.error
                        font.pixelSize: 14
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        radius: 12
                        color: Theme.colors.secondaryContainer
                        implicitHeight: info.implicitHeight + 24
                        RowLayout {
                            id: info
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 12
                            Icon { name: "info"; color: Theme.colors.onSecondaryContainer; size: 20 }
                            Text {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: "If the folder already contains fishing photos, you'll be asked whether to import them."
                                font.pixelSize: 14
                                color: Theme.colors.onSecondaryContainer
                            }
                        }
                    }
                }
            }
        }

        FilledButton {
            objectName: "setup_next_step_" + wizard.step
            Layout.fillWidth: true
            Layout.margins: 16
            text: wizard.step < 2 ? "Continue" : "Finish setup"
            iconName: wizard.step < 2 ? "arrow_forward" : "check"
            progressReplacesIcon: true
            loading: wizard.finishing
            enabled: wizard.canContinue
            onClicked: wizard.next()
        }
    }
}
