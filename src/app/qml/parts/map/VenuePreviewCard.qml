import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The preview of the venue whose marker was tapped: type icon, name and close icon; type, region
// and number of catches with a chevron; the venue's species when it lists any.
AppCard {
    id: card
    property string name: ""
    property string icon: ""
    property color iconColor: Theme.colors.primary
    property string detail: ""
    property string species: ""
    signal closeRequested()
    signal opened()

    objectName: "venue_preview_card"
    clickable: true
    padding: 12
    onClicked: card.opened()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                objectName: "venue_preview_icon"
                name: card.icon
                size: 24
                color: card.iconColor
            }
            Text {
                objectName: "venue_preview_name"
                Layout.fillWidth: true
                text: card.name
                maximumLineCount: 1
                elide: Text.ElideRight
                font: Typography.titleMedium
                color: Theme.colors.onSurface
            }
            IconButton {
                objectName: "venue_preview_close"
                iconName: "close"
                toolTip: "Close"
                onClicked: card.closeRequested()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "venue_preview_detail"
                Layout.fillWidth: true
                text: card.detail
                elide: Text.ElideRight
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
            Icon {
                name: "chevron_right"
                size: 20
                color: Theme.colors.onSurfaceVariant
            }
        }
        Text {
            objectName: "venue_preview_species"
            Layout.fillWidth: true
            visible: card.species !== ""
            text: card.species
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Typography.bodySmall
            color: Theme.colors.onSurfaceVariant
        }
    }
}
