import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The preview of the catch whose dot was tapped: thumbnail, species (or title), title, close icon.
// Tapping the card opens the gallery.
AppCard {
    id: card
    property string title: ""
    property string subtitle: ""
    property string photoPath: ""
    property int photoCount: 0
    signal closeRequested()
    signal opened()

    objectName: "catch_preview_card"
    clickable: true
    padding: 12
    onClicked: card.opened()

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        CatchThumbnail {
            objectName: "catch_preview_thumbnail"
            size: 56
            radius: 8
            photoPath: card.photoPath
            photoCount: card.photoCount
            backdrop: card.color
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "catch_preview_title"
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                font: Typography.titleMedium
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "catch_preview_subtitle"
                Layout.fillWidth: true
                text: card.subtitle
                elide: Text.ElideRight
                font: Typography.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
        IconButton {
            objectName: "catch_preview_close"
            iconName: "close"
            toolTip: "Close"
            onClicked: card.closeRequested()
        }
    }
}
