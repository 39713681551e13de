import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// "My Venues": search, the filter panel (while shown), the count line, the two banners and the
// venue grid or its empty view.
ColumnLayout {
    id: body
    required property VenuesScreenState screenState
    property int columns: 1
    spacing: 8

    VenueSearchField {
        objectName: "venues_search_field"
        Layout.fillWidth: true
        hint: "Search venues..."
        inputObjectName: "venues_search_input"
        clearObjectName: "venues_search_clear"
        text: body.screenState.searchText
        onEdited: text => body.screenState.searchText = text
        onCleared: body.screenState.searchText = ""
    }
    // Always in the layout, only its height follows the panel: a layout item that becomes visible
    // after the first layout is not placed again (Qt 6.4).
    Flickable {
        objectName: "venues_filter_panel"
        Layout.fillWidth: true
        Layout.preferredHeight: body.screenState.filtersShown ? Math.min(panel.implicitHeight, body.height / 2) : 0
        contentHeight: panel.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        VenueFilterPanel {
            id: panel
            visible: body.screenState.filtersShown
            width: parent.width
            screenState: body.screenState
        }
    }
    Text {
        objectName: "venues_count"
        Layout.fillWidth: true
        text: body.screenState.countText
        font: Typography.labelLarge
        color: Theme.colors.onSurfaceVariant
    }
    VenueUpdatesBanner {
        Layout.fillWidth: true
        screenState: body.screenState
    }
    VenueSuggestionsBanner {
        Layout.fillWidth: true
        screenState: body.screenState
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ColumnLayout {
            objectName: "venues_empty"
            visible: body.screenState.emptyState !== ""
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 360)
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: body.screenState.emptyState === "filtered" ? "search_off" : "location_off"
                size: 64
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "venues_empty_title"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: body.screenState.emptyState === "filtered" ? "No venues match your filters." : "No venues downloaded"
                font: Typography.titleMedium
                color: Theme.colors.onSurface
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: body.screenState.emptyState === "none"
                horizontalAlignment: Text.AlignHCenter
                text: "Browse the Catalog tab to download venues"
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            FilledButton {
                objectName: "venues_empty_clear"
                Layout.alignment: Qt.AlignHCenter
                visible: body.screenState.emptyState === "filtered"
                text: "Clear all filters"
                onClicked: body.screenState.clearAllFilters()
            }
        }

        GridView {
            id: grid
            objectName: "venues_list"
            anchors.fill: parent
            anchors.rightMargin: -12
            visible: body.screenState.emptyState === ""
            clip: true
            model: body.screenState.venues
            cellWidth: Math.floor((width) / Math.max(1, body.columns))
            cellHeight: (cellWidth - 12) / 1.4 + 12
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: cell
                required property string name
                required property string typeLabel
                required property string typeIcon
                required property string typeColor
                required property bool isAreaType
                required property string region
                required property real latitude
                required property real longitude
                required property var boundaryPoints
                width: grid.cellWidth
                height: grid.cellHeight
                VenueCard {
                    width: parent.width - 12
                    height: parent.height - 12
                    name: cell.name
                    typeLabel: cell.typeLabel
                    typeIcon: cell.typeIcon
                    typeColor: cell.typeColor
                    areaType: cell.isAreaType
                    region: cell.region
                    latitude: cell.latitude
                    longitude: cell.longitude
                    boundaryPoints: cell.boundaryPoints
                    tilesEnabled: body.screenState.tilesEnabled
                    onClicked: {
                        const venue = body.screenState.openVenue(cell.name)
                        if (venue !== undefined && venue !== null)
                            Pages.open("screens/VenueProfileScreen.qml", { venue: venue })
                    }
                }
            }
        }
    }
}
