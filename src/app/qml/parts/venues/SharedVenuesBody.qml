import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The catalogue browser ("Catalog"): search on Enter, type chips, then the page of results (or
// its loading, error and empty views) with the count line and page controls. A tile opens the
// catalogue detail screen.
ColumnLayout {
    id: body
    objectName: "sharedVenuesBody"
    readonly property alias sharedState: st
    spacing: 8

    SharedVenuesState { id: st }

    VenueSearchField {
        objectName: "shared_venues_search"
        Layout.fillWidth: true
        hint: "Search shared venues..."
        inputObjectName: "shared_venues_search_input"
        clearObjectName: "shared_venues_search_clear"
        onSubmitted: text => st.submit(text)
        onCleared: { input.text = ""; st.clearSearch() }
    }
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
                objectName: "shared_filter_all"
                text: "All"
                checkable: false
                checked: st.typeFilter < 0
                onClicked: st.clearType()
            }
            Repeater {
                model: [{ index: 0, name: "lake", label: "Lake" }, { index: 1, name: "river", label: "River" },
                        { index: 2, name: "reservoir", label: "Reservoir" }, { index: 3, name: "canal", label: "Canal" },
                        { index: 4, name: "estuary", label: "Estuary" }]
                FilterChip {
                    required property var modelData
                    objectName: "shared_filter_" + modelData.name
                    text: modelData.label
                    checkable: false
                    checked: st.typeFilter === modelData.index
                    onClicked: st.toggleType(modelData.index)
                }
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ProgressCircle {
            objectName: "shared_venues_loading"
            anchors.centerIn: parent
            visible: st.view === "loading"
            width: 40
            height: 40
        }
        ColumnLayout {
            objectName: "shared_venues_error"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 320)
            visible: st.view === "error"
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "cloud_off"
                size: 48
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Could not connect to server"
                font: Typography.bodyLarge
                color: Theme.colors.onSurface
                wrapMode: Text.Wrap
            }
            TonalButton {
                objectName: "shared_venues_retry"
                Layout.alignment: Qt.AlignHCenter
                text: "Retry"
                onClicked: st.retry()
            }
        }
        ColumnLayout {
            objectName: "shared_venues_empty"
            anchors.centerIn: parent
            visible: st.view === "empty"
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "search_off"
                size: 48
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "No shared venues found"
                font: Typography.bodyLarge
                color: Theme.colors.onSurface
            }
        }
        ColumnLayout {
            anchors.fill: parent
            visible: st.view === "results"
            spacing: 8
            Text {
                objectName: "shared_venues_count"
                Layout.fillWidth: true
                text: st.countText
                font: Typography.labelLarge
                color: Theme.colors.onSurfaceVariant
            }
            ListView {
                id: list
                objectName: "shared_venues_list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 8
                model: st.results
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: SharedVenueTile {
                    width: ListView.view.width
                    speciesChips: st.speciesChips(fishSpecies)
                    onClicked: Pages.open("screens/SharedVenueDetailScreen.qml", { venuePackage: st.packageAt(index) })
                }
            }
            RowLayout {
                objectName: "shared_venues_pages"
                Layout.alignment: Qt.AlignHCenter
                visible: st.totalPages > 1
                spacing: 8
                IconButton {
                    objectName: "shared_venues_previous"
                    iconName: "chevron_left"
                    toolTip: "Previous page"
                    enabled: st.page > 0
                    onClicked: st.previousPage()
                }
                Text {
                    objectName: "shared_venues_page_text"
                    text: st.pageText
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurface
                }
                IconButton {
                    objectName: "shared_venues_next"
                    iconName: "chevron_right"
                    toolTip: "Next page"
                    enabled: st.page < st.totalPages - 1
                    onClicked: st.nextPage()
                }
            }
        }
    }
}
