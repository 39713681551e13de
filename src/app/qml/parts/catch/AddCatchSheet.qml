import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Add Catch": the photo, its position and time, the nearest of the user's venues, and the catch
// details. The caller makes the catch: with `submit` set, saving calls submit(input) and the sheet
// stays open, with every field as typed, until the caller answers finishSave(""), which closes it
// with the input as `result`, or finishSave(message), which shows why the catch was not stored.
// Without `submit`, saving closes the sheet with the input at once. A dismissed sheet closes with
// `result` undefined.
//   AddCatchSheet { latitude: …; longitude: …; dateTime: …; photoPath: …; submit: (input) => … }
BottomSheet {
    id: sheet
    objectName: "add_catch_sheet"
    scrollControlled: true

    property real latitude: 0
    property real longitude: 0
    property var dateTime: undefined   // a date, or undefined when unknown
    property string photoPath: ""
    property var submit: null          // function(input), answered by finishSave(message)
    readonly property bool saving: _pending !== undefined
    property var _pending: undefined

    function finishSave(message) {
        const input = _pending
        _pending = undefined
        if (message)
            form.errorText = message
        else if (input !== undefined)
            closeWith(input)
    }
    function _save(input) {
        form.errorText = ""
        if (typeof submit !== "function") {
            closeWith(input)
            return
        }
        _pending = input
        submit(input)
    }

    AddCatchSheetState {
        id: st
        venues: Venues
        latitude: sheet.latitude
        longitude: sheet.longitude
        dateTime: sheet.dateTime !== undefined ? sheet.dateTime : new Date(NaN)
    }

    Text {
        objectName: "add_catch_title"
        text: "Add Catch"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }

    PlatformImage {
        objectName: "add_catch_photo"
        Layout.fillWidth: true
        Layout.preferredHeight: 180
        path: sheet.photoPath
        radius: 12
        imageWidth: width
        imageHeight: 180
        failure: Rectangle {
            radius: 12
            color: Theme.colors.surfaceContainerHighest
            Icon {
                anchors.centerIn: parent
                name: "photo"
                size: 64
                color: Theme.colors.onSurfaceVariant
            }
        }
        // Rounds the photo's corners on the sheet's own colour.
        RoundedCornerMask {
            anchors.fill: parent
            z: 1
            radius: 12
            color: Theme.colors.surfaceContainerLow
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 16
        Row {
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "place"
                size: 18
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "add_catch_position"
                color: Theme.colors.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
                text: st.positionText
                font: Typography.bodyMedium
            }
        }
        Row {
            visible: st.dateText !== ""
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "calendar_today"
                size: 18
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "add_catch_date"
                anchors.verticalCenter: parent.verticalCenter
                text: st.dateText
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
    }

    // A position the journal would refuse (out of the latitude or longitude range).
    Text {
        objectName: "add_catch_position_error"
        Layout.fillWidth: true
        visible: st.positionError !== ""
        text: st.positionError
        font: Typography.bodySmall
        color: Theme.colors.error
        wrapMode: Text.Wrap
    }

    // The nearest venue, shown only.
    Rectangle {
        objectName: "add_catch_venue"
        Layout.fillWidth: true
        implicitHeight: venueRow.implicitHeight + 16
        radius: 20
        color: st.venueMatched ? Theme.colors.secondaryContainer : "transparent"
        border.width: st.venueMatched ? 0 : 1
        border.color: Theme.colors.outlineVariant
        RowLayout {
            id: venueRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            Icon {
                name: st.venueMatched ? st.venueIcon : "place"
                size: 20
                color: st.venueMatched ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "add_catch_venue_name"
                visible: st.venueMatched
                Layout.fillWidth: true
                text: st.venueName
                font.family: Typography.bodyMedium.family
                font.pixelSize: Typography.bodyMedium.pixelSize
                font.weight: Font.DemiBold
                color: Theme.colors.onSecondaryContainer
                elide: Text.ElideRight
            }
            Text {
                objectName: "add_catch_venue_text"
                Layout.fillWidth: !st.venueMatched
                text: st.venueMatched ? st.venueDistance : "No venue matched"
                font: Typography.bodySmall
                color: st.venueMatched ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
            }
        }
    }

    CatchDetailsForm {
        id: form
        Layout.fillWidth: true
        Layout.topMargin: 8
        buttonLabel: "Save Catch"
        busy: sheet.saving
        onSaved: (input) => { if (!sheet.saving) sheet._save(input) }
    }
}
