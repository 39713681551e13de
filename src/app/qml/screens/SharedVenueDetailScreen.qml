import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// A catalogue venue: the map (outline, the user's catches nearby, published points of interest,
// the venue's marker) over its details, and "Download to Library". Opened with the package:
// Pages.open("screens/SharedVenueDetailScreen.qml", { package: … }).
AppPage {
    id: screen
    objectName: "sharedVenueDetailScreen"
    property var venuePackage
    readonly property alias detailState: st
    title: st.name
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    contentSpacing: 0
    maxContentWidth: 100000

    SharedVenueDetailState {
        id: st
        venuePackage: screen.venuePackage
        onCloseRequested: screen.goBack()
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        MapView {
            id: map
            objectName: "shared_venue_map"
            Layout.fillWidth: true
            Layout.preferredHeight: parent.height * 3 / 5
            clip: true
            backgroundColor: "#E0E0E0"
            latitude: st.latitude
            longitude: st.longitude
            zoom: st.zoom

            Loader {
                objectName: "shared_venue_tiles"
                anchors.fill: parent
                sourceComponent: MapConfig.tileLayerOrNull(st.tilesEnabled)
            }
            VenueMapShapes {
                points: st.hasOutline ? st.outline : null
                area: st.isAreaType
                color: st.typeColor
                fillAlpha: 40
            }
            Repeater {
                model: st.nearbyCatches
                MapMarker {
                    required property var modelData
                    required property int index
                    objectName: "shared_venue_catch_" + index
                    latitude: modelData.latitude
                    longitude: modelData.longitude
                    width: 18
                    height: 18
                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: "#2196F3"
                        border.color: "white"
                        border.width: 1
                        Icon {
                            anchors.centerIn: parent
                            name: "phishing"
                            size: 12
                            color: "white"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Pages.open("screens/CatchGalleryScreen.qml",
                                              { catchIds: st.nearbyCatchIds, initialIndex: index })
                    }
                }
            }
            Repeater {
                model: st.pois
                MapMarker {
                    required property var modelData
                    latitude: modelData.latitude
                    longitude: modelData.longitude
                    width: 36
                    height: 36
                    Icon {
                        anchors.centerIn: parent
                        name: modelData.icon
                        size: 32
                        color: modelData.color
                    }
                }
            }
            MapMarker {
                latitude: st.latitude
                longitude: st.longitude
                width: 24
                height: 24
                Icon {
                    anchors.centerIn: parent
                    name: st.typeIcon
                    size: 24
                    color: st.typeColor
                }
            }
        }

        Flickable {
            objectName: "shared_venue_details"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: details.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: details
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Icon {
                        name: st.typeIcon
                        size: 28
                        color: st.typeColor
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "shared_venue_name"
                            Layout.fillWidth: true
                            text: st.name
                            font: Typography.headlineSmall
                            color: Theme.colors.onSurface
                            wrapMode: Text.Wrap
                        }
                        Text {
                            Layout.fillWidth: true
                            text: st.subtitle
                            font: Typography.bodyMedium
                            color: Theme.colors.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                    }
                }
                RowLayout {
                    visible: st.publishedBy !== ""
                    spacing: 8
                    Icon {
                        name: "person"
                        size: 18
                        color: Theme.colors.onSurfaceVariant
                    }
                    Text {
                        text: "Published by " + st.publishedBy
                        font: Typography.bodyMedium
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                Text {
                    Layout.fillWidth: true
                    visible: st.description !== ""
                    text: st.description
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurface
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "shared_venue_nearby_heading"
                    visible: st.nearbyCatchIds.length > 0
                    text: "Your Catches Nearby (" + st.nearbyCatchIds.length + ")"
                    font: Typography.titleMedium
                    color: Theme.colors.onSurface
                }
                Repeater {
                    model: st.nearbyCatchIds
                    CatchListTile {
                        required property string modelData
                        // The tile's own `index` is where the gallery opens (a delegate's
                        // `required property int index` would shadow it and leave it 0).
                        Layout.fillWidth: true
                        catchRecord: modelData
                        catches: st.nearbyCatchIds
                        index: st.nearbyCatchIds.indexOf(modelData)
                    }
                }

                Text {
                    visible: st.fishSpecies.length > 0
                    text: "Fish Species"
                    font: Typography.titleMedium
                    color: Theme.colors.onSurface
                }
                Flow {
                    Layout.fillWidth: true
                    visible: st.fishSpecies.length > 0
                    spacing: 8
                    Repeater {
                        model: st.fishSpecies
                        ActionChip {
                            required property string modelData
                            text: modelData
                            enabled: true
                        }
                    }
                }

                Text {
                    objectName: "shared_venue_pois_heading"
                    visible: st.pois.length > 0
                    text: "Points of Interest (" + st.pois.length + ")"
                    font: Typography.titleMedium
                    color: Theme.colors.onSurface
                }
                Flow {
                    Layout.fillWidth: true
                    visible: st.pois.length > 0
                    spacing: 8
                    Repeater {
                        model: st.pois
                        ActionChip {
                            required property var modelData
                            text: modelData.label
                            iconName: modelData.icon
                            iconColor: modelData.color
                        }
                    }
                }

                FilledButton {
                    objectName: "shared_venue_download"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    iconName: "download"
                    text: st.downloading ? "Downloading..." : "Download to Library"
                    loading: st.downloading
                    enabled: !st.downloading
                    onClicked: st.download()
                }
            }
        }
    }
}
