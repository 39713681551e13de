import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Personal bests: a header with "View all" and a horizontal row of record cards, heaviest first.
// Not shown at all while no species has a record.
ColumnLayout {
    id: section
    objectName: "home_pbs_section"
    property HomeState homeState

    visible: homeState.hasPersonalBests
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon {
            name: "emoji_events"
            color: Theme.colors.tertiary
        }
        Text {
            Layout.fillWidth: true
            text: "Personal Bests"
            font: Typography.titleMedium
            color: Theme.colors.onSurface
        }
        TextButton {
            objectName: "home_view_all_stats"
            text: "View all"
            onClicked: Pages.open("screens/SpeciesStatsScreen.qml")
        }
    }

    ListView {
        objectName: "home_pbs_list"
        Layout.fillWidth: true
        Layout.preferredHeight: 120
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.homeState.personalBests
        delegate: PersonalBestCard {
            required property string species
            required property string photoPath
            required property string weightText
            required property string lengthText
            objectName: "home_pb_" + species
            speciesName: species
            photo: photoPath
            weight: weightText
            length: lengthText
            onClicked: section.homeState.openPersonalBest(species)
        }
    }
}
