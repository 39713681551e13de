import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Sun & Moon" of one fishing day: the moon phase with its icon and illumination, the sun and
// moon times, the solunar periods with the day's rating, and which of the day's catches fell
// inside a period. The host gives the day, the place and the catches ([{title, date}]).
AppCard {
    id: card

    property alias date: st.date
    property alias latitude: st.latitude
    property alias longitude: st.longitude
    property alias catches: st.catches
    readonly property alias controller: st

    objectName: "sun_moon_card"

    SunMoonCardState { id: st }

    // Header: title, phase icon and name, illumination; the day's rating on the right.
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        MoonPhaseIcon {
            objectName: "sun_moon_phase_icon"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            phase: st.phase
            illumination: st.illumination
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: "Sun & Moon"
                font: Typography.titleMedium
                color: Theme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                objectName: "sun_moon_phase"
                Layout.fillWidth: true
                text: st.phaseName + (st.valid ? " · " + st.illuminationText + " lit" : "")
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Rectangle {
            objectName: "sun_moon_rating"
            visible: st.valid
            radius: 8
            color: st.rating >= 3 ? Theme.colors.primaryContainer : Theme.colors.surfaceContainerHighest
            implicitWidth: ratingText.implicitWidth + 16
            implicitHeight: ratingText.implicitHeight + 8
            Text {
                id: ratingText
                anchors.centerIn: parent
                text: "★".repeat(st.rating) + " " + st.ratingText
                font: Typography.labelLarge
                color: st.rating >= 3 ? Theme.colors.onPrimaryContainer : Theme.colors.onSurface
            }
        }
    }

    Text {
        objectName: "sun_moon_rating_reason"
        Layout.fillWidth: true
        visible: text !== ""
        text: st.ratingReason
        font: Typography.bodySmall
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.WordWrap
    }

    // Times: two columns of label and value.
    GridLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        columns: 2
        columnSpacing: 16
        rowSpacing: 6
        Repeater {
            model: st.times
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1 // equal columns
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: modelData.label
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "sun_moon_time_" + modelData.key
                    text: modelData.value
                    font: Typography.bodyMedium
                    color: modelData.happens ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
                }
            }
        }
    }

    Divider { Layout.fillWidth: true; Layout.topMargin: 8 }

    Text {
        Layout.fillWidth: true
        text: "Solunar periods"
        font: Typography.titleSmall
        color: Theme.colors.onSurface
    }
    Text {
        Layout.fillWidth: true
        visible: st.valid && st.periods.length === 0
        text: "No moonrise, moonset or meridian passage this day"
        font: Typography.bodySmall
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    Repeater {
        model: st.periods
        delegate: RowLayout {
            required property var modelData
            required property int index
            objectName: "sun_moon_period_" + index
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                radius: 4
                color: modelData.major ? Theme.colors.primary : Theme.colors.secondaryContainer
                implicitWidth: 52
                implicitHeight: kind.implicitHeight + 4
                Text {
                    id: kind
                    anchors.centerIn: parent
                    text: modelData.kind
                    font: Typography.labelMedium
                    color: modelData.major ? Theme.colors.onPrimary : Theme.colors.onSecondaryContainer
                }
            }
            Text {
                text: modelData.range
                font: Typography.bodyMedium
                color: Theme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: modelData.event
                font: Typography.bodySmall
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
    }

    // The day's catches and their periods.
    ColumnLayout {
        Layout.fillWidth: true
        visible: st.catchSummary !== ""
        spacing: 4
        Divider { Layout.fillWidth: true; Layout.topMargin: 4 }
        Text {
            objectName: "sun_moon_catch_summary"
            Layout.fillWidth: true
            text: st.catchSummary
            font: Typography.titleSmall
            color: Theme.colors.onSurface
            wrapMode: Text.WordWrap
        }
        Repeater {
            model: st.catchPeriods
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: modelData.time
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.title
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    text: modelData.inside ? modelData.period : "Outside the periods"
                    font: Typography.bodySmall
                    color: modelData.inside ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
