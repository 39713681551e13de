import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The angler's species: a summary, one card per species (most catches first) and, under them,
// the "Patterns" charts, shown for every catch, with a species or not (a journal without species
// shows its empty text over them). A card of a species with a record opens the gallery of its
// catches at the record. The month chart has a year selector when the journal spans more months
// than it shows.
AppPage {
    id: page
    objectName: "speciesStatsScreen"
    title: "Species Stats"
    maxContentWidth: 800
    centerVertically: st.empty && !st.hasCatches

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
        visible: st.hasCatches
        Layout.fillWidth: true
        Layout.topMargin: 16
        text: "Patterns"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }

    Flow {
        objectName: "stats_month_years"
        visible: st.hasCatches && st.monthYears.length > 0
        Layout.fillWidth: true
        spacing: 8
        ChipBase {
            objectName: "stats_month_year_latest"
            text: "Latest"
            selectedLook: st.monthYear === 0
            iconName: selectedLook ? "check" : ""
            onClicked: st.selectMonthYear(0)
        }
        Repeater {
            model: st.monthYears
            ChipBase {
                required property int modelData
                objectName: "stats_month_year_" + modelData
                text: String(modelData)
                selectedLook: st.monthYear === modelData
                iconName: selectedLook ? "check" : ""
                onClicked: st.selectMonthYear(modelData)
            }
        }
    }

    // Counted, not listed: a refresh of the statistics (a few a second while an import runs)
    // updates the charts in place instead of making them again.
    Repeater {
        model: st.hasCatches ? st.charts.length : 0
        delegate: BarChart {
            required property int index
            Layout.fillWidth: true
            chart: st.charts[index] || ({})
        }
    }
}
