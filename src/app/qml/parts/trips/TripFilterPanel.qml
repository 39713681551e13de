import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The trip filter's choices: "Clear all" while a filter is set, then the Year (only with more
// than one year), Venue and Species rows, from every trip of the journal. Follows the filter
// values at once.
ColumnLayout {
    id: panel
    spacing: 12

    ActionChip {
        objectName: "trips_filter_clear_all"
        visible: TripFilters.active
        text: "Clear all"
        iconName: "clear"
        onClicked: TripFilters.clearAll()
    }
    TripFilterRow {
        objectName: "trips_filter_row_year"
        Layout.fillWidth: true
        visible: TripFilters.years.length > 1
        label: "Year"
        values: TripFilters.years
        current: TripFilters.year
        chipPrefix: "trips_filter_year_"
        onChosen: value => TripFilters.setYear(value)
    }
    TripFilterRow {
        objectName: "trips_filter_row_venue"
        Layout.fillWidth: true
        visible: TripFilters.venueNames.length > 0
        label: "Venue"
        values: TripFilters.venueNames
        current: TripFilters.venue
        chipPrefix: "trips_filter_venue_"
        onChosen: value => TripFilters.setVenue(value)
    }
    TripFilterRow {
        objectName: "trips_filter_row_species"
        Layout.fillWidth: true
        visible: TripFilters.speciesList.length > 0
        label: "Species"
        values: TripFilters.speciesList
        current: TripFilters.species
        chipPrefix: "trips_filter_species_"
        onChosen: value => TripFilters.setSpecies(value)
    }
}
