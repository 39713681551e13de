import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The grid presentation: the search field, the chips of the set filters, then the trips as photo
// cards (2, 3 or 5 columns, tiles 1.1 times as wide as high), or what to do when none remain.
// Keyboard: Ctrl+F (the screen) focuses the search, Down from it enters the grid, the arrows move
// between cards and Enter opens one.
FocusScope {
    id: root
    required property FishingTripsState tripsState
    property int columns: 2

    signal openRequested(int row)

    function focusSearch() {
        search.input.forceActiveFocus()
        search.input.selectAll()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TripSearchField {
            id: search
            objectName: "trips_search_field"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            text: root.tripsState.searchText
            onEdited: text => root.tripsState.searchText = text
            onCleared: root.tripsState.clearSearch()
            KeyNavigation.down: grid
            Keys.onDownPressed: {
                if (grid.count > 0) {
                    grid.forceActiveFocus()
                    if (grid.currentIndex < 0)
                        grid.currentIndex = 0
                }
            }
        }

        Flow {
            objectName: "trips_filter_chips"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: TripFilters.active
            spacing: 8
            InputChip {
                objectName: "trips_filter_chip_year"
                visible: TripFilters.year !== undefined
                text: TripFilters.year !== undefined ? String(TripFilters.year) : ""
                onRemoveClicked: TripFilters.setYear(undefined)
            }
            InputChip {
                objectName: "trips_filter_chip_venue"
                visible: TripFilters.venue !== undefined
                text: TripFilters.venue !== undefined ? TripFilters.venue : ""
                onRemoveClicked: TripFilters.setVenue(undefined)
            }
            InputChip {
                objectName: "trips_filter_chip_species"
                visible: TripFilters.species !== undefined
                text: TripFilters.species !== undefined ? TripFilters.species : ""
                onRemoveClicked: TripFilters.setSpecies(undefined)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8

            GridView {
                id: grid
                objectName: "trips_grid"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                visible: !root.tripsState.gridEmpty
                clip: true
                model: root.tripsState.gridModel
                cellWidth: Math.floor(width / Math.max(1, root.columns))
                cellHeight: Math.floor(cellWidth / 1.1)
                cacheBuffer: cellHeight * 2
                currentIndex: -1
                keyNavigationEnabled: true
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onReturnPressed: root.openRequested(currentIndex)
                Keys.onEnterPressed: root.openRequested(currentIndex)
                Keys.onUpPressed: event => {
                    if (currentIndex < root.columns)
                        search.input.forceActiveFocus()
                    else
                        moveCurrentIndexUp()
                }

                delegate: Item {
                    id: cell
                    required property int index
                    required property string key
                    required property string dateText
                    required property string subtitle
                    required property string weatherLine
                    required property string photoPath
                    required property int catchCount
                    width: grid.cellWidth
                    height: grid.cellHeight

                    TripGridCard {
                        objectName: cell.key
                        anchors.fill: parent
                        anchors.margins: 4
                        dateText: cell.dateText
                        subtitle: cell.subtitle
                        weatherLine: cell.weatherLine
                        photoPath: cell.photoPath
                        catchCount: cell.catchCount
                        current: grid.activeFocus && grid.currentIndex === cell.index
                        onActivated: {
                            grid.currentIndex = cell.index
                            root.openRequested(cell.index)
                        }
                    }
                }
            }

            TripsEmptyState {
                objectName: "trips_grid_empty"
                anchors.fill: parent
                visible: root.tripsState.gridEmpty
                iconName: root.tripsState.searchText !== "" ? "search_off" : "filter_list"
                message: root.tripsState.gridEmptyText
                messageObjectName: "trips_grid_empty_text"
                buttonText: root.tripsState.searchText !== "" ? "Clear search"
                          : TripFilters.active ? "Clear all filters" : ""
                buttonObjectName: root.tripsState.searchText !== "" ? "trips_clear_search" : "trips_clear_filters"
                onButtonClicked: {
                    if (root.tripsState.searchText !== "")
                        root.tripsState.clearSearch()
                    else
                        TripFilters.clearAll()
                }
            }
        }
    }
}
