import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The card of one catch in a list: thumbnail, title, species, weight and length, method / bait /
// rig tags, and either edit and delete buttons (when `editHandler` or `deleteHandler` is given) or
// a trophy for a personal best. Tapping the card opens the gallery over `catches` at `index`.
//   CatchListTile { catchRecord: c.id; catches: ids; index: i; editHandler: () => edit(c.id) }
AppCard {
    id: tile
    property string catchRecord: ""        // the catch's id
    property var catches: []               // the ids handed to the gallery
    property int index: 0
    property var editHandler: null         // function(), or null for no edit button
    property var deleteHandler: null       // function(), or null for no delete button
    readonly property bool hasActions: typeof editHandler === "function" || typeof deleteHandler === "function"

    objectName: "catch_tile_" + catchRecord
    variant: "elevated"
    padding: 12
    clickable: true
    onClicked: Pages.open("screens/CatchGalleryScreen.qml", { catchIds: tile.catches, initialIndex: tile.index })

    CatchTileState {
        id: st
        catches: Catches
        settings: Settings
        statistics: Statistics
        catchId: tile.catchRecord
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        CatchThumbnail {
            Layout.alignment: Qt.AlignTop
            size: 72
            radius: 8
            photoPath: st.photoPath
            photoCount: st.photoCount
            backdrop: tile.color
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4

            Text {
                objectName: "catch_tile_title"
                Layout.fillWidth: true
                text: st.title
                font.family: Typography.titleMedium.family
                font.pixelSize: Typography.titleMedium.pixelSize
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                objectName: "catch_tile_species"
                Layout.fillWidth: true
                visible: st.species !== ""
                text: st.species
                font: Typography.bodyMedium
                color: Theme.colors.primary
                elide: Text.ElideRight
            }
            Flow {
                Layout.fillWidth: true
                visible: st.measurements.length > 0
                spacing: 12
                Repeater {
                    model: st.measurements
                    Row {
                        required property var modelData
                        spacing: 4
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.icon
                            size: 16
                            color: Theme.colors.onSurfaceVariant
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.text
                            font: Typography.bodyMedium
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                visible: st.tags.length > 0
                spacing: 6
                Repeater {
                    model: st.tags
                    Rectangle {
                        required property string modelData
                        width: tagText.implicitWidth + 12
                        height: tagText.implicitHeight + 4
                        radius: 4
                        color: Theme.colors.secondaryContainer
                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: modelData
                            font: Typography.labelSmall
                            color: Theme.colors.onSecondaryContainer
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            visible: tile.hasActions
            spacing: 0
            IconButton {
                objectName: "edit_catch_" + tile.catchRecord
                visible: typeof tile.editHandler === "function"
                iconName: "edit"
                toolTip: "Edit catch"
                onClicked: tile.editHandler()
            }
            IconButton {
                objectName: "delete_catch_" + tile.catchRecord
                visible: typeof tile.deleteHandler === "function"
                iconName: "delete"
                toolTip: "Delete catch"
                onClicked: tile.deleteHandler()
            }
        }

        Icon {
            objectName: "catch_tile_trophy"
            Layout.alignment: Qt.AlignTop
            visible: !tile.hasActions && st.personalBest
            name: "emoji_events"
            size: 24
            color: "#FFC107"
        }
    }
}
