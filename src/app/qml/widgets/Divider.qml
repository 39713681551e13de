import QtQuick
import Lunkerlog

// A one-unit rule in the outline-variant colour; vertical when `vertical`.
Rectangle {
    property bool vertical: false
    implicitWidth: vertical ? 1 : 100
    implicitHeight: vertical ? 100 : 1
    color: Theme.colors.outlineVariant
}
