import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Step 2 of the set-up wizard: the library folder, the documents folder unless the user chooses
// another one.
ScrollingColumn {
    id: step
    required property SetupWizard wizard

    maxWidth: 520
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
        font: Typography.headlineSmall
        color: Theme.colors.onSurface
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Your catches, photos, and venues will be stored here. Pick a cloud-synced folder (Dropbox, Google Drive, OneDrive) if you want to sync across devices."
        font: Typography.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
    ProgressCircle {
        Layout.alignment: Qt.AlignHCenter
        visible: step.wizard.loadingDefault
        size: 32
    }
    AppCard {
        objectName: "setup_location_card"
        Layout.fillWidth: true
        visible: !step.wizard.loadingDefault
        variant: "outlined"
        Text {
            objectName: "setup_location_title"
            Layout.fillWidth: true
            text: step.wizard.locationTitle
            font: Typography.titleSmall
            color: Theme.colors.onSurface
        }
        TextEdit {
            objectName: "setup_library_folder"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            text: step.wizard.libraryFolderText
            font: Typography.monospaceSmall
            color: Theme.colors.onSurfaceVariant
        }
    }
    TextButton {
        objectName: "setup_use_default_folder"
        visible: !step.wizard.loadingDefault && step.wizard.showUseDefault
        text: "Use default location"
        iconName: "restore"
        onClicked: step.wizard.useDefaultLocation()
    }
    OutlinedButton {
        objectName: "setup_pick_custom_folder"
        visible: !step.wizard.loadingDefault
        enabled: !step.wizard.finishing
        text: "Choose a different folder"
        iconName: "folder_open"
        onClicked: step.wizard.chooseFolder()
    }
    Text {
        objectName: "setup_finish_error"
        Layout.fillWidth: true
        visible: step.wizard.finishError !== ""
        wrapMode: Text.Wrap
        text: step.wizard.finishError
        font: Typography.bodyMedium
        color: Theme.colors.error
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
                font: Typography.bodyMedium
                color: Theme.colors.onSecondaryContainer
            }
        }
    }
}
