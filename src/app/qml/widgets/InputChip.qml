import QtQuick
import Lunkerlog

// A Material 3 input chip: a piece of user input (a tag, a filter value) with a remove button at
// its end that emits `removeClicked`.
ChipBase {
    id: chip
    property bool removable: true
    signal removeClicked()

    iconColor: Theme.colors.onSurfaceVariant
    selectedLook: checked
    trailing: removable ? removeButton : null

    Component {
        id: removeButton
        Item {
            objectName: "input_chip_remove"
            width: 18
            height: 18
            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 18
                color: chip._label
            }
            TapHandler {
                margin: 6
                onTapped: chip.removeClicked()
            }
        }
    }
}
