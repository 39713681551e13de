import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Select Venue": a filter over the library's venue names, "No venue" when the trip has one, the
// catalogue's venues near the trip that the library lacks (saved into it when tapped), the
// nearest library venue as a suggestion, and the library's names (the current one checked).
// answered(name) gives the chosen name, "" for no venue; closing it otherwise answers nothing.
BottomSheet {
    id: sheet
    objectName: "venue_picker_sheet"
    required property TripDetailState tripState
    signal answered(string name)

    scrollControlled: true
    draggable: true
    initialFraction: 0.7
    minFraction: 0.4
    maxFraction: 0.9

    property string filterText: ""
    readonly property var shownNames: tripState.libraryVenueNames.length >= 0 ? tripState.filterVenueNames(filterText) : []

    function openPicker() {
        filterText = ""
        filter.text = ""
        open()
        catalogue.opened(tripState.latitude, tripState.longitude, tripState.libraryVenueNames)
    }
    function choose(name) {
        close()
        answered(name)
    }
    onClosed: catalogue.closed()

    VenuePickerState {
        id: catalogue
        onAnswered: name => sheet.choose(name)
    }

    Text {
        text: "Select Venue"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }

    AppTextField {
        id: filter
        objectName: "venue_picker_filter"
        Layout.fillWidth: true
        placeholderText: "Filter venues..."
        leadingIconName: "search"
        clearable: true
        onTextChanged: sheet.filterText = text
    }

    ListItem {
        objectName: "venue_picker_none"
        Layout.fillWidth: true
        visible: sheet.tripState.venueName !== ""
        iconName: "clear"
        text: "No venue"
        onClicked: sheet.choose("")
    }

    RowLayout {
        objectName: "venue_picker_searching"
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Layout.leftMargin: 16
        visible: catalogue.searching && sheet.filterText === ""
        spacing: 12
        ProgressCircle {
            size: 16
            strokeWidth: 2
        }
        Text {
            Layout.fillWidth: true
            text: "Searching nearby venues..."
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }

    Text {
        objectName: "venue_picker_download_label"
        Layout.topMargin: 8
        visible: catalogue.searched && catalogue.downloadable.length > 0 && sheet.filterText === ""
        text: "Available to Download"
        font: Typography.labelLarge
        color: Theme.colors.onSurfaceVariant
    }

    SheetRepeater {
        live: sheet.visible
        rows: catalogue.searched && sheet.filterText === "" ? catalogue.downloadable : []
        delegate: ListItem {
            required property var modelData
            objectName: "venue_picker_download_" + modelData.name
            Layout.fillWidth: true
            iconName: modelData.icon
            iconColor: Theme.colors.tertiary
            text: modelData.name
            supportingText: modelData.subtitle
            trailingIconName: "download"
            trailingBusy: catalogue.savingId === modelData.id
            background: Rectangle {
                radius: 12
                color: Qt.rgba(Theme.colors.tertiaryContainer.r, Theme.colors.tertiaryContainer.g,
                               Theme.colors.tertiaryContainer.b, 40 / 255)
            }
            onClicked: catalogue.save(modelData.id)
        }
    }

    ListItem {
        objectName: "venue_picker_suggestion"
        Layout.fillWidth: true
        visible: sheet.tripState.suggestedVenueName !== "" && sheet.filterText === ""
        iconName: "auto_awesome"
        text: sheet.tripState.suggestedVenueName
        supportingText: "Suggested (nearest venue)"
        background: Rectangle { color: Qt.rgba(1, 0.76, 0.03, 20 / 255) }
        onClicked: sheet.choose(sheet.tripState.suggestedVenueName)
    }

    Text {
        objectName: "venue_picker_library_label"
        Layout.topMargin: 8
        visible: sheet.shownNames.length > 0 && sheet.filterText === ""
        text: "Your Venues"
        font: Typography.labelLarge
        color: Theme.colors.onSurfaceVariant
    }

    SheetRepeater {
        live: sheet.visible
        rows: sheet.shownNames
        delegate: ListItem {
            required property string modelData
            objectName: "venue_picker_name_" + modelData
            Layout.fillWidth: true
            text: modelData
            trailingIconName: modelData === sheet.tripState.venueName ? "check" : ""
            onClicked: sheet.choose(modelData)
        }
    }
}
