import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The month calendar of the trips screen, with the "Filtered" chip under it while a filter is set.
ColumnLayout {
    id: root
    required property FishingTripsState tripsState
    spacing: 8

    Item {
        objectName: "trips_calendar_slot"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: 360
    }

    ActionChip {
        objectName: "trips_calendar_filtered"
        Layout.leftMargin: 16
        Layout.bottomMargin: 8
        visible: TripFilters.active
        iconName: "filter_list"
        text: "Filtered"
    }
}
