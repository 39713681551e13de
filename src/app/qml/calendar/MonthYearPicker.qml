import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A dialog to jump to a month and year: the shown year between previous/next-year buttons
// (2000 up to next year), and the twelve months in a 4 × 3 grid. The initial month is
// highlighted while its year is shown. Tapping a month emits `selected(year, month)` first and
// closes the dialog afterwards; the year buttons only change the shown year; dismissing the
// dialog changes nothing. Opens at `initialYear` each time.
AppDialog {
    id: dialog
    objectName: "month_year_picker"

    property int initialYear: new Date().getFullYear()
    property int initialMonth: new Date().getMonth() + 1

    signal selected(int year, int month)

    onAboutToShow: picker.reset()

    MonthYearPickerState {
        id: picker
        initialYear: dialog.initialYear
        initialMonth: dialog.initialMonth
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 16
        IconButton {
            objectName: "year_prev"
            iconName: "chevron_left"
            toolTip: "Previous year"
            enabled: picker.canGoBack
            onClicked: picker.previousYear()
        }
        Text {
            objectName: "picker_year"
            text: picker.shownYear
            font.family: Typography.family
            font.pixelSize: 20
            font.bold: true
            color: Theme.colors.onSurface
        }
        IconButton {
            objectName: "year_next"
            iconName: "chevron_right"
            toolTip: "Next year"
            enabled: picker.canGoForward
            onClicked: picker.nextYear()
        }
    }

    GridLayout {
        id: months
        Layout.fillWidth: true
        Layout.topMargin: 8
        columns: 4
        rowSpacing: 8
        columnSpacing: 8

        Repeater {
            model: picker.monthLabels
            Rectangle {
                id: monthCell
                required property int index
                required property string modelData
                readonly property int month: index + 1
                readonly property bool highlighted: picker.highlightedMonth === month
                objectName: "month_" + month
                Layout.fillWidth: true
                Layout.preferredWidth: 64
                Layout.preferredHeight: width / 2
                radius: 8
                color: highlighted ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
                Accessible.role: Accessible.Button
                Accessible.name: modelData + " " + picker.shownYear
                activeFocusOnTab: true

                Text {
                    anchors.centerIn: parent
                    text: monthCell.modelData
                    font.family: Typography.family
                    font.pixelSize: 14
                    font.bold: monthCell.highlighted
                    color: monthCell.highlighted ? Theme.colors.onPrimary : Theme.colors.onSurface
                }
                StateLayer {
                    radius: parent.radius
                    color: monthCell.highlighted ? Theme.colors.onPrimary : Theme.colors.onSurface
                    hovered: cellMouse.containsMouse
                    pressed: cellMouse.pressed
                    focused: monthCell.activeFocus
                }
                MouseArea {
                    id: cellMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: monthCell.choose()
                }
                Keys.onReturnPressed: choose()
                Keys.onSpacePressed: choose()

                function choose() {
                    dialog.selected(picker.shownYear, month)
                    dialog.close()
                }
            }
        }
    }
}
