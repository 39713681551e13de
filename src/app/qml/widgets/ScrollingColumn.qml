import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// A column of content centred in a box no wider than `maxWidth`, with `margins` left and right
// and `verticalMargins` above and below, scrolled when it is taller than the view. Children are
// laid out by a ColumnLayout (use the Layout attached properties).
//
// `scrollable: false` makes the column exactly as high as the view instead (children fill it with
// Layout.fillHeight), for content that scrolls by itself such as a list.
// `centerVertically` centres a column shorter than the view.
Flickable {
    id: flick

    property real maxWidth: 1200
    property real margins: 24
    property real verticalMargins: margins
    property alias spacing: column.spacing
    property bool scrollable: true
    property bool centerVertically: false
    default property alias content: column.data
    readonly property alias column: column

    contentWidth: width
    contentHeight: scrollable ? column.implicitHeight + 2 * verticalMargins : height
    interactive: scrollable
    clip: true
    ScrollBar.vertical: ScrollBar {
        policy: flick.scrollable ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }

    ConstrainedContent {
        id: frame
        x: flick.margins
        y: flick.scrollable && flick.centerVertically
           ? Math.round(Math.max(flick.verticalMargins, (flick.height - column.implicitHeight) / 2))
           : flick.verticalMargins
        width: Math.max(0, flick.width - 2 * flick.margins)
        height: flick.scrollable ? column.implicitHeight : Math.max(0, flick.height - 2 * flick.verticalMargins)
        maxWidth: flick.maxWidth

        ColumnLayout {
            id: column
            width: parent.width
            height: flick.scrollable ? implicitHeight : parent.height
            spacing: 16
        }
    }
}
