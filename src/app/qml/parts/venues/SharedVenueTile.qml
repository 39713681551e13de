import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A catalogue venue in the browser's list: its type icon, name, "Type · Region · by Publisher" and
// up to two species chips (the first species and "+N").
AppCard {
    id: tile
    required property int index
    required property string name
    required property string typeLabel
    required property string typeIcon
    required property string typeColor
    required property string region
    required property var publishedBy
    required property var fishSpecies
    // The first species and "+N" (SharedVenuesState.speciesChips).
    property var speciesChips: []
    objectName: "shared_venue_tile_" + name
    variant: "outlined"
    clickable: true
    padding: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Icon {
            name: tile.typeIcon
            size: 32
            color: tile.typeColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: tile.name
                font: Typography.titleMedium
                color: Theme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: tile.typeLabel + " · " + tile.region
                      + (tile.publishedBy !== null && tile.publishedBy !== undefined ? " · by " + tile.publishedBy : "")
                font: Typography.bodySmall
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Repeater {
            model: tile.speciesChips
            Rectangle {
                required property var modelData
                required property int index
                objectName: "shared_venue_species_" + index
                readonly property string text: modelData
                implicitWidth: chipText.implicitWidth + 16
                implicitHeight: 24
                radius: 8
                color: Theme.colors.secondaryContainer
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: parent.modelData
                    font: Typography.labelSmall
                    color: Theme.colors.onSecondaryContainer
                }
            }
        }
    }
}
