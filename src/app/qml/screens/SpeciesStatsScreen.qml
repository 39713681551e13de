import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The angler's species: a summary, one card per species (most catches first) and, under them,
// the "Patterns" charts. A card of a species with a record opens the gallery of its catches at
// the record.
AppPage {
    id: page
    objectName: "speciesStatsScreen"
    title: "Species Stats"
    maxContentWidth: 800
    centerVertically: st.empty

    SpeciesStatsState {
        id: st
        objectName: "speciesStatsState"
        statistics: Statistics
        settings: Settings
        onGalleryRequested: (start) => Pages.open("screens/CatchGalleryScreen.qml", start)
    }

    Text {
        objectName: "species_stats_empty"
        visible: st.empty
        Layout.fillWidth: true
        text: "No species recorded yet"
        font: Typography.bodyLarge
        color: Theme.colors.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    StatsSummaryCard {
        visible: !st.empty
        Layout.fillWidth: true
        speciesCount: st.speciesCount
        catchCount: st.catchCount
        topSpecies: st.topSpecies
    }

    Repeater {
        model: st.empty ? null : st.species
        delegate: SpeciesCard {
            required species
            required count
            required fraction
            required tappable
            required items
            Layout.fillWidth: true
            onClicked: st.openSpecies(species)
        }
    }

    Text {
        objectName: "species_stats_patterns"
        visible: !st.empty
        Layout.fillWidth: true
        Layout.topMargin: 16
        text: "Patterns"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }

    Repeater {
        model: st.empty ? [] : st.charts
        delegate: BarChart {
            required property var modelData
            Layout.fillWidth: true
            chart: modelData
        }
    }
}
