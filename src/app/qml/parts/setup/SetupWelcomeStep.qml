import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Step 0 of the set-up wizard: the greeting and what the application does.
ScrollingColumn {
    maxWidth: 520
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
        font: Typography.headlineMedium
        color: Theme.colors.onSurface
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Let's set up your library. It only takes a moment."
        font: Typography.bodyLarge
        color: Theme.colors.onSurfaceVariant
    }
    Repeater {
        model: [
            { icon: "map", title: "Log every catch", text: "Tag catches with species, size, and weather — then see them on a map." },
            { icon: "photo_library", title: "Import from photos", text: "Drop photos into your library folder and catches are created from their GPS and date." },
            { icon: "cloud_sync", title: "Works with your cloud", text: "Store the library in Dropbox, Google Drive, or OneDrive and sync across devices." }
        ]
        RowLayout {
            id: feature
            required property var modelData
            Layout.fillWidth: true
            spacing: 16
            Icon {
                Layout.alignment: Qt.AlignTop
                name: feature.modelData.icon
                color: Theme.colors.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: feature.modelData.title
                    font: Typography.titleMedium
                    color: Theme.colors.onSurface
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: feature.modelData.text
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
