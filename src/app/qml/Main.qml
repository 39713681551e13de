import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Lunkerlog"
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    Material.primary: Material.Blue
    Material.accent: Material.Blue

    BusyIndicator {
        objectName: "startupProgress"
        anchors.centerIn: parent
        running: true
    }
}
