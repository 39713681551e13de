import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The summary at the top of the statistics screen: three columns, each a large bold value in the
// primary colour over a small muted label.
AppCard {
    id: card
    property int speciesCount: 0
    property int catchCount: 0
    property string topSpecies: ""

    objectName: "species_stats_summary"

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: [
                { key: "species_stats_summary_species", value: String(card.speciesCount), label: "Species" },
                { key: "species_stats_summary_catches", value: String(card.catchCount), label: "Catches" },
                { key: "species_stats_summary_top", value: card.topSpecies, label: "Top Species" }
            ]
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1 // equal columns
                spacing: 2
                Text {
                    objectName: modelData.key
                    Layout.fillWidth: true
                    text: modelData.value
                    font.family: Typography.headlineSmall.family
                    font.pixelSize: Typography.headlineSmall.pixelSize
                    font.weight: Font.Bold
                    color: Theme.colors.primary
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.label
                    font: Typography.bodySmall
                    color: Theme.colors.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
            }
        }
    }
}
