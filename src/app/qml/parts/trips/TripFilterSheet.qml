import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The filter sheet: opens at 60 % of the window's height and is dragged between 30 % and 90 %
// (dragged below 30 % it closes). "Clear all" at the top clears every filter and closes it.
BottomSheet {
    id: sheet
    objectName: "trips_filter_sheet"
    scrollControlled: true
    draggable: true
    initialFraction: 0.6
    minFraction: 0.3
    maxFraction: 0.9

    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: "Filters"
            font: Typography.titleLarge
            color: Theme.colors.onSurface
        }
        TextButton {
            objectName: "trips_filter_sheet_clear_all"
            text: "Clear all"
            onClicked: {
                TripFilters.clearAll()
                sheet.close()
            }
        }
    }
    // Made while the sheet is shown: a closed sheet keeps no layout of rows that may go away
    // (Qt 6.4 lays out a closed popup's destroyed rows again on the next resize, and crashes).
    Loader {
        Layout.fillWidth: true
        Layout.topMargin: 8
        active: sheet.visible
        sourceComponent: TripFilterPanel {}
    }
}
