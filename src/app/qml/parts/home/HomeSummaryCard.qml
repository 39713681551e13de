import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The summary card: catches, species, sessions and venues, spread evenly.
AppCard {
    id: card
    objectName: "home_stats_card"
    property HomeState homeState

    variant: "elevated"
    padding: 16

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [
                { key: "catches", label: "Catches", icon: "phishing", color: Theme.colors.primary, value: card.homeState.catchCount },
                { key: "species", label: "Species", icon: "pets", color: Theme.colors.tertiary, value: card.homeState.speciesCount },
                { key: "sessions", label: "Sessions", icon: "calendar_month", color: Theme.colors.secondary, value: card.homeState.sessionCount },
                { key: "venues", label: "Venues", icon: "place", color: Theme.colors.error, value: card.homeState.venueCount }
            ]
            ColumnLayout {
                required property var modelData
                objectName: "home_stat_" + modelData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                // A layout is no wider than its children want unless told: let the four share the row.
                Layout.maximumWidth: 100000
                spacing: 2
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: parent.modelData.icon
                    color: parent.modelData.color
                }
                Text {
                    objectName: "home_stat_value"
                    Layout.alignment: Qt.AlignHCenter
                    text: parent.modelData.value
                    font: Typography.headlineSmall
                    color: Theme.colors.onSurface
                    // Zero is no count before the journal is read.
                    opacity: card.homeState.journalLoaded ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: parent.modelData.label
                    font: Typography.labelSmall
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
