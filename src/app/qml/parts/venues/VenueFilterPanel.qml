import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The filter panel of "My Venues": type chips with "With catches" and "Show hidden", the region
// and species drop-downs and, while any filter is active, "Clear all filters".
ColumnLayout {
    id: panel
    required property VenuesScreenState screenState
    spacing: 8

    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        contentWidth: chips.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: chips
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            FilterChip {
                objectName: "venue_filter_all"
                text: "All"
                checkable: false
                checked: panel.screenState.typeFilter < 0
                onClicked: panel.screenState.clearType()
            }
            Repeater {
                model: panel.screenState.venueTypes
                FilterChip {
                    required property var modelData
                    objectName: "venue_filter_" + modelData.name
                    text: modelData.label
                    checkable: false
                    checked: panel.screenState.typeFilter === modelData.index
                    onClicked: panel.screenState.toggleType(modelData.index)
                }
            }
            FilterChip {
                objectName: "venue_filter_with_catches"
                text: "With catches"
                checkable: false
                checked: panel.screenState.filters ? panel.screenState.filters.withCatches : false
                onClicked: panel.screenState.filters.withCatches = !checked
            }
            FilterChip {
                objectName: "venue_filter_show_hidden"
                text: "Show hidden"
                checkable: false
                checked: panel.screenState.filters ? panel.screenState.filters.showHidden : false
                onClicked: panel.screenState.filters.showHidden = !checked
            }
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        VenueFilterDropdown {
            objectName: "venue_region_dropdown"
            width: Math.min(260, panel.width)
            label: "Region"
            noneText: "All Counties"
            values: panel.screenState.regions
            current: panel.screenState.filters ? panel.screenState.filters.regionFilter : null
            onChosen: value => panel.screenState.filters.regionFilter = value
        }
        VenueFilterDropdown {
            objectName: "venue_species_dropdown"
            width: Math.min(260, panel.width)
            label: "Fish Species"
            noneText: "All Species"
            values: panel.screenState.species
            current: panel.screenState.filters ? panel.screenState.filters.speciesFilter : null
            onChosen: value => panel.screenState.filters.speciesFilter = value
        }
    }
    ActionChip {
        objectName: "venue_clear_filters"
        visible: panel.screenState.anyFilterActive
        text: "Clear all filters"
        iconName: "clear"
        onClicked: panel.screenState.clearAllFilters()
    }
}
