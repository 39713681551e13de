import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Where the day was fished. A library venue of the trip's name: a box with its type's icon, name
// and label (tapping it opens the venue's profile) and "Change Venue". Otherwise a
// box with the trip's venue name or "No venue set" ("Not in your venue library" for a name the
// library lacks) and "Set Venue" / "Detect Venue". A venue the journal found from the day's
// catches says so under its name until the user changes it; a trip without venue says why the
// catches gave none.
ColumnLayout {
    id: section
    required property TripDetailState tripState
    spacing: 8

    Rectangle {
        objectName: "trip_venue_box"
        Layout.fillWidth: true
        implicitHeight: boxRow.implicitHeight + 24
        radius: 12
        color: section.tripState.venueMatched
               ? Qt.rgba(Theme.colors.primaryContainer.r, Theme.colors.primaryContainer.g, Theme.colors.primaryContainer.b, 80 / 255)
               : Qt.rgba(Theme.colors.surfaceContainerHighest.r, Theme.colors.surfaceContainerHighest.g,
                         Theme.colors.surfaceContainerHighest.b, 100 / 255)

        RowLayout {
            id: boxRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12
            Icon {
                name: section.tripState.venueMatched ? section.tripState.venueTypeIcon : "location_off"
                size: 24
                color: section.tripState.venueMatched ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "trip_venue_title"
                    Layout.fillWidth: true
                    text: section.tripState.venueBoxTitle
                    elide: Text.ElideRight
                    font: Typography.titleSmall
                    color: section.tripState.venueMatched ? Theme.colors.primary : Theme.colors.onSurface
                }
                Text {
                    objectName: "trip_venue_subtitle_line"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: section.tripState.venueMatched ? section.tripState.venueTypeLabel
                          : section.tripState.venueNotInLibrary ? "Not in your venue library"
                          : section.tripState.venueReasonText
                    font: Typography.bodySmall
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    objectName: "trip_venue_matched_from"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: section.tripState.venueMatchedFromText
                    elide: Text.ElideRight
                    font: Typography.labelSmall
                    color: Theme.colors.onSurfaceVariant
                }
            }
            Icon {
                visible: section.tripState.venueMatched
                name: "chevron_right"
                color: Theme.colors.onSurfaceVariant
            }
        }
        TapHandler {
            enabled: section.tripState.venueMatched
            onTapped: {
                const venue = section.tripState.matchedVenue()
                if (venue !== undefined && venue !== null)
                    Pages.open("screens/VenueProfileScreen.qml", { venue: venue })
            }
        }
    }

    TextButton {
        objectName: "trip_change_venue"
        Layout.alignment: Qt.AlignRight
        visible: section.tripState.venueMatched
        text: "Change Venue"
        onClicked: picker.openPicker()
    }

    RowLayout {
        Layout.fillWidth: true
        visible: !section.tripState.venueMatched
        spacing: 8
        OutlinedButton {
            objectName: "trip_set_venue"
            Layout.fillWidth: true
            text: "Set Venue"
            iconName: "list"
            onClicked: picker.openPicker()
        }
        OutlinedButton {
            objectName: "trip_detect_venue"
            Layout.fillWidth: true
            text: "Detect Venue"
            iconName: "search"
            onClicked: section.tripState.detectVenue()
        }
    }

    VenuePickerSheet {
        id: picker
        tripState: section.tripState
        onAnswered: (name) => section.tripState.setVenueName(name)
    }
}
