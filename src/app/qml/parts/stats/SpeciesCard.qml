import QtQuick
import QtQuick.Layouts
import Lunkerlog

// One species on the statistics screen: its name with the catch count in a pill, a bar filled
// relative to the top species, and the items present (records, top method, top bait). A card of
// a species with a record reacts to a click, Enter or Space; other cards do not react.
AppCard {
    id: card
    property string species: ""
    property int count: 0
    property real fraction: 0
    property bool tappable: false
    property var items: []

    objectName: "species_stats_card_" + species
    clickable: tappable
    activeFocusOnTab: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.Grouping
    Accessible.name: species

    Keys.onPressed: (event) => {
        if (tappable && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            card.clicked()
            event.accepted = true
        }
    }

    Rectangle {
        // Focus ring
        parent: card
        anchors.fill: parent
        anchors.margins: -2
        radius: card.radius + 2
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.primary
        visible: card.activeFocus
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            objectName: "species_stats_name"
            Layout.fillWidth: true
            text: card.species
            font: Typography.titleMedium
            color: Theme.colors.onSurface
            elide: Text.ElideRight
        }
        Rectangle {
            implicitWidth: Math.max(32, countText.implicitWidth + 20)
            implicitHeight: countText.implicitHeight + 6
            radius: height / 2
            color: Theme.colors.primaryContainer
            Text {
                id: countText
                objectName: "species_stats_count"
                anchors.centerIn: parent
                text: String(card.count)
                font.family: Typography.labelLarge.family
                font.pixelSize: Typography.labelLarge.pixelSize
                font.weight: Font.Bold
                color: Theme.colors.onPrimaryContainer
            }
        }
    }

    LinearProgress {
        objectName: "species_stats_bar"
        Layout.fillWidth: true
        Layout.preferredHeight: 6
        indeterminate: false
        value: card.fraction
    }

    Flow {
        Layout.fillWidth: true
        visible: card.items.length > 0
        spacing: 16
        Repeater {
            model: card.items
            delegate: Row {
                required property var modelData
                objectName: "species_stats_item_" + modelData.label
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.icon
                    size: 20
                    color: Theme.colors.primary
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "species_stats_item_value"
                        text: modelData.value
                        font.family: Typography.bodyMedium.family
                        font.pixelSize: Typography.bodyMedium.pixelSize
                        font.weight: Font.Bold
                        color: Theme.colors.onSurface
                    }
                    Text {
                        text: modelData.label
                        font: Typography.labelSmall
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
        }
    }
}
