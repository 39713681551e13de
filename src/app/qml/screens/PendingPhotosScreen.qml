import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Pending Photos": the photos imported without a position, as a grid of cards (2, 3 or 5
// columns by window width). "Assign location" opens the location picker, then the add-catch
// sheet; saving it makes a catch of the photo at the picked position and takes the photo off the
// list, and the sheet closes once the catch is stored (a catch the journal refuses leaves the
// sheet open, as typed, with the reason). Leaving the picker or the sheet leaves the photo
// pending. "Delete" asks, then takes the photo off the list; the file stays in the library.
AppPage {
    id: page
    objectName: "pending_photos_screen"
    title: "Pending Photos"
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    maxContentWidth: 100000

    // The pending photos shown: the journal's, unless a page opener gives another holder.
    property QtObject photoSource: PendingPhotos

    PendingPhotosState {
        id: st
        pendingPhotos: page.photoSource
        catches: Catches
        prompts: Prompts
        trips: Trips
    }

    // Picker, then sheet, then the catch; nothing is stored unless both give a value.
    function assignLocation(photoId, imagePath) {
        const picker = Pages.open("screens/LocationPickerPage.qml", {})
        if (!picker)
            return
        picker.confirmed.connect((latitude, longitude) => {
            if (!page)
                return
            const date = st.photoDate(photoId)
            const sheet = addSheet.createObject(page, {
                latitude: latitude, longitude: longitude, photoPath: imagePath, photoId: photoId,
                dateTime: isNaN(date.getTime()) ? undefined : date,
                submit: (input) => st.assign(photoId, latitude, longitude, input)
            })
            sheet.open()
        })
    }

    Component {
        id: addSheet
        AddCatchSheet {
            id: addCatch
            property string photoId: ""
            destroyOnClose: true
            Connections {
                target: st
                function onAssigned(id) { if (id === addCatch.photoId) addCatch.finishSave("") }
                function onAssignFailed(id, message) { if (id === addCatch.photoId) addCatch.finishSave(message) }
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ColumnLayout {
            objectName: "pending_photos_empty"
            visible: st.count === 0
            anchors.centerIn: parent
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "photo_library"
                size: 64
                color: Theme.colors.outline
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "No pending photos"
                font: Typography.titleMedium
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Photos without GPS data will appear here"
                font: Typography.bodyMedium
                color: Theme.colors.outline
            }
        }

        GridView {
            id: grid
            objectName: "pending_photos_grid"
            visible: st.count > 0
            anchors.fill: parent
            anchors.margins: 4 // with the cards' own 4: 8 around the grid and 8 between cells
            clip: true
            readonly property int columns: Responsive.columns(page.Window.width > 0 ? page.Window.width : page.width, 2, 3, 5)
            cellWidth: width / columns
            cellHeight: cellWidth * 4 / 3
            model: st.photos
            delegate: Item {
                id: cell
                required property string photoId
                required property string imagePath
                width: grid.cellWidth
                height: grid.cellHeight

                AppCard {
                    objectName: "pending_photo_" + cell.photoId
                    anchors.fill: parent
                    anchors.margins: 4
                    padding: 0
                    variant: "filled"

                    PlatformImage {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        path: cell.imagePath
                        imageWidth: width
                        radius: 12
                        failure: Rectangle {
                            color: Theme.colors.surfaceContainerHigh
                            radius: 12
                            Icon {
                                anchors.centerIn: parent
                                name: "photo"
                                size: 48
                                color: Theme.colors.onSurfaceVariant
                            }
                        }
                    }
                    Text {
                        objectName: "pending_photo_name"
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        Layout.topMargin: 6
                        text: st.fileName(cell.imagePath)
                        font: Typography.bodySmall
                        color: Theme.colors.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "pending_photo_date"
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        text: st.dateText(cell.photoId)
                        font: Typography.bodySmall
                        color: Theme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.rightMargin: 4
                        spacing: 0
                        Item { Layout.fillWidth: true }
                        IconButton {
                            objectName: "pending_assign_" + cell.photoId
                            iconName: "place"
                            toolTip: "Assign location"
                            onClicked: page.assignLocation(cell.photoId, cell.imagePath)
                        }
                        IconButton {
                            objectName: "pending_delete_" + cell.photoId
                            iconName: "delete"
                            toolTip: "Delete"
                            onClicked: st.confirmDelete(cell.photoId)
                        }
                    }
                }
            }
        }
    }
}
