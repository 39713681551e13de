import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Recent trips: the five newest trips with "See all" (switches to the Catches destination), or
// the "No trips yet" card for an empty journal.
ColumnLayout {
    id: section
    objectName: "home_recent_section"
    property HomeState homeState

    spacing: 8

    AppCard {
        objectName: "home_no_trips"
        // Not while the journal is still being read: it is not known to be empty yet.
        visible: section.homeState.journalLoaded && !section.homeState.hasTrips
        Layout.fillWidth: true
        variant: "filled"
        padding: 24
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "phishing"
            size: 48
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "No trips yet"
            font: Typography.titleMedium
            color: Theme.colors.onSurface
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Import photos to get started"
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    RowLayout {
        visible: section.homeState.hasTrips
        Layout.fillWidth: true
        spacing: 8
        Icon {
            name: "history"
            color: Theme.colors.primary
        }
        Text {
            Layout.fillWidth: true
            text: "Recent Trips"
            font: Typography.titleMedium
            color: Theme.colors.onSurface
        }
        TextButton {
            objectName: "home_see_all_trips"
            text: "See all"
            onClicked: section.homeState.seeAllTrips()
        }
    }

    Repeater {
        model: section.homeState.recentTrips
        delegate: RecentTripCard {
            required property int index
            required property string key
            required property string dayText
            required property string venueName
            required property string catchCountText
            required property var speciesTags
            required property string photoPath
            objectName: "home_recent_" + key
            Layout.fillWidth: true
            day: dayText
            venue: venueName
            countText: catchCountText
            tags: speciesTags
            photo: photoPath
            onClicked: section.homeState.openRecentTrip(index)
        }
    }
}
