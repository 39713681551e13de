import QtQuick
import Lunkerlog

// Plain markers from a model: the delegate is a MapMarker placed at its coordinate.
Item {
    id: layer
    anchors.fill: parent
    property alias model: repeater.model
    property alias delegate: repeater.delegate
    property alias count: repeater.count

    function itemAt(index) { return repeater.itemAt(index) }

    Repeater { id: repeater }
}
