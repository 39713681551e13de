import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The home dashboard's "Add a Catch" card: starts the manual photo import. A failing import is
// logged as "Photo import failed" (tag "HomeScreen") and reported in a snackbar.
AppCard {
    id: card
    objectName: "home_add_photo_cta"
    implicitWidth: 360
    variant: "filled"
    color: Theme.colors.primaryContainer
    clickable: true
    onClicked: Imports.pickPhotos("HomeScreen")

    RowLayout {
        Layout.fillWidth: true
        spacing: 16
        Icon {
            name: "add_a_photo"
            size: 32
            color: Theme.colors.onPrimaryContainer
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: "Add a Catch"
                font.family: Typography.titleMedium.family
                font.pixelSize: Typography.titleMedium.pixelSize
                font.weight: Font.Bold
                color: Theme.colors.onPrimaryContainer
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: "Take or pick a photo with GPS"
                font: Typography.bodySmall
                color: Theme.colors.onPrimaryContainer
                opacity: 0.8
                elide: Text.ElideRight
            }
        }
        Icon {
            name: "chevron_right"
            color: Theme.colors.onPrimaryContainer
        }
    }
}
