import QtQuick

// A Repeater for the rows of a sheet or dialog, laid out by the sheet's layout. A closed popup's
// items are out of the window, where a layout is never polished: it keeps the rows its Repeater
// destroys in its arrangement, and the next resize of the window crashes in it (Qt 6.4). The rows
// follow `rows` only while `live` (bind it to the popup's visibility) and stay as they are while
// it is closed; they catch up when it opens.
Repeater {
    id: repeater

    property var rows: []
    property bool live: true

    Binding on model {
        when: repeater.live
        value: repeater.rows
        restoreMode: Binding.RestoreNone
    }
}
