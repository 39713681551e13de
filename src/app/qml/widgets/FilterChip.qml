import QtQuick
import Lunkerlog

// A Material 3 filter chip: toggles `checked` on click; while checked it is tonal and shows a
// check mark in front of its label.
ChipBase {
    id: chip
    property string uncheckedIconName: ""
    checkable: true
    selectedLook: checked
    iconName: checked ? "check" : uncheckedIconName
}
