import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// "Pick Location": the user places a photo on the map by tapping it (or clicking; the arrow keys
// then move the pin by one screen pixel), by typing coordinates, or after finding a venue by
// name. "Confirm" closes the page with the picked position: confirmed(latitude, longitude), and
// LocationPicks.confirm when the page answers a request (`requestId` ≥ 0); a page left otherwise
// answers that request with nothing.
AppPage {
    id: page
    objectName: "location_picker_page"
    title: "Pick Location"
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    maxContentWidth: 100000

    property int requestId: -1
    property bool _answered: false
    signal confirmed(real latitude, real longitude)

    function confirm() {
        if (!st.picked || _answered)
            return
        _answered = true
        if (requestId >= 0)
            LocationPicks.confirm(requestId, st.pickedLatitude, st.pickedLongitude)
        page.confirmed(st.pickedLatitude, st.pickedLongitude)
        page.goBack()
    }
    Component.onDestruction: if (!_answered && requestId >= 0) LocationPicks.dismiss(requestId)

    LocationPickerState {
        id: st
        venues: Venues
        settings: Settings
        platform: Platform
        onCameraRequested: (view) => map.show(view)
    }

    actions: [
        TextButton {
            objectName: "location_picker_confirm"
            text: "Confirm"
            enabled: st.picked
            onClicked: page.confirm()
        }
    ]

    headerItems: [
        Rectangle {
            objectName: "location_picker_strip"
            Layout.fillWidth: true
            implicitHeight: stripText.implicitHeight + 16
            color: Theme.colors.primaryContainer
            Text {
                id: stripText
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                verticalAlignment: Text.AlignVCenter
                text: "Tap the map or enter coordinates to set the photo location"
                font: Typography.bodyMedium
                color: Theme.colors.onPrimaryContainer
                wrapMode: Text.Wrap
            }
        },
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 4
            Item {
                Layout.fillWidth: true
                implicitHeight: search.implicitHeight
                AppTextField {
                    id: search
                    objectName: "location_picker_search"
                    width: parent.width
                    label: "Search venue"
                    placeholderText: "e.g. Lough Derg, River Shannon"
                    leadingIconName: "search"
                    onEdited: {
                        st.searchText = text
                        if (!venueList.visible)
                            venueList.open()
                    }
                }
                Connections {
                    target: search.input
                    function onActiveFocusChanged() {
                        if (search.input.activeFocus && !venueList.visible)
                            venueList.open()
                    }
                }
                IconButton {
                    objectName: "location_picker_search_clear"
                    visible: search.text !== ""
                    anchors.right: search.right
                    anchors.rightMargin: 4
                    y: (56 - height) / 2
                    iconName: "close"
                    iconSize: 18
                    toolTip: "Clear"
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        search.text = ""
                        st.searchText = ""
                        venueList.close()
                    }
                }
                T.Popup {
                    id: venueList
                    objectName: "location_picker_venues"
                    y: 56
                    width: parent.width
                    height: Math.min(venueView.contentHeight + 16, 240)
                    visible: false
                    padding: 0
                    topPadding: 8
                    bottomPadding: 8
                    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                    background: Rectangle {
                        radius: 4
                        color: Theme.colors.surfaceContainer
                        border.width: 1
                        border.color: Theme.colors.outlineVariant
                    }
                    contentItem: ListView {
                        id: venueView
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: st.venueNames
                        delegate: T.ItemDelegate {
                            id: venueEntry
                            required property string modelData
                            objectName: "location_picker_venue_" + modelData
                            width: venueView.width
                            implicitHeight: 48
                            leftPadding: 16
                            hoverEnabled: true
                            contentItem: Text {
                                text: venueEntry.modelData
                                font: Typography.bodyLarge
                                color: Theme.colors.onSurface
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                            background: StateLayer {
                                color: Theme.colors.onSurface
                                hovered: venueEntry.hovered
                                pressed: venueEntry.down
                            }
                            onClicked: {
                                st.selectVenue(modelData)
                                search.text = modelData
                                venueList.close()
                            }
                        }
                    }
                }
            }
            IconButton {
                objectName: "location_picker_manual"
                iconName: "edit_location_alt"
                iconColor: st.manualOpen ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                toolTip: "Enter coordinates manually"
                onClicked: st.toggleManual()
            }
        },
        RowLayout {
            objectName: "location_picker_manual_entry"
            visible: st.manualOpen
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 8
            spacing: 8
            AppTextField {
                id: latitudeField
                objectName: "location_picker_latitude"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Latitude"
                placeholderText: "e.g. 53.1234"
                errorText: st.latitudeError
                input.validator: RegularExpressionValidator { regularExpression: /^-?\d*\.?\d*$/ }
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextChanged: st.latitudeText = text
                onAccepted: st.applyManual()
            }
            AppTextField {
                id: longitudeField
                objectName: "location_picker_longitude"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Longitude"
                placeholderText: "e.g. -7.5678"
                errorText: st.longitudeError
                input.validator: RegularExpressionValidator { regularExpression: /^-?\d*\.?\d*$/ }
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextChanged: st.longitudeText = text
                onAccepted: st.applyManual()
            }
            FilledButton {
                objectName: "location_picker_apply"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 4
                iconName: "check"
                text: ""
                Accessible.name: "Apply coordinates"
                onClicked: st.applyManual()
            }
        }
    ]

    MapView {
        id: map
        objectName: "location_picker_map"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        focus: true
        backgroundColor: Qt.rgba(224 / 255, 224 / 255, 224 / 255, 1)

        // {latitude, longitude, zoom} or {fit, padding}.
        function show(view) {
            if (view.fit && view.fit.length >= 2)
                fitPoints(view.fit, view.padding)
            else
                move(view.latitude, view.longitude, view.zoom)
        }
        property bool _placed: false
        function placeFirst() {
            if (_placed || width <= 0 || height <= 0)
                return
            _placed = true
            show(st.homeView)
        }
        onWidthChanged: placeFirst()
        onHeightChanged: placeFirst()
        Component.onCompleted: Qt.callLater(placeFirst)

        onTapped: (latitude, longitude) => {
            map.forceActiveFocus()
            st.pickAt(latitude, longitude)
        }
        // The arrow keys move the picked pin by one screen pixel.
        function nudge(dx, dy) {
            if (!st.picked)
                return
            const at = toScreen(st.pickedLatitude, st.pickedLongitude)
            const moved = toCoordinate(Qt.point(at.x + dx, at.y + dy))
            st.pickAt(moved.latitude, moved.longitude)
        }
        Keys.onLeftPressed: nudge(-1, 0)
        Keys.onRightPressed: nudge(1, 0)
        Keys.onUpPressed: nudge(0, -1)
        Keys.onDownPressed: nudge(0, 1)
        Keys.onReturnPressed: page.confirm()
        Keys.onEnterPressed: page.confirm()

        Loader {
            anchors.fill: parent
            sourceComponent: MapConfig.tileLayerOrNull(st.tilesEnabled)
        }
        MapPolygon {
            objectName: "location_picker_boundary_area"
            visible: st.boundary.length > 0 && st.boundaryIsArea
            path: visible ? st.boundary : []
            strokeColor: "#2196F3"
            strokeWidth: 2
            fillColor: Qt.rgba(0x21 / 255, 0x96 / 255, 0xF3 / 255, 30 / 255)
        }
        MapPolyline {
            objectName: "location_picker_boundary_line"
            visible: st.boundary.length > 0 && !st.boundaryIsArea
            path: visible ? st.boundary : []
            strokeColor: "#2196F3"
            strokeWidth: 3
        }
        MapMarker {
            objectName: "location_picker_pin"
            visible: st.picked
            latitude: st.pickedLatitude
            longitude: st.pickedLongitude
            width: 40
            height: 40
            anchorPoint: Qt.point(20, 38)
            Icon {
                anchors.centerIn: parent
                name: "place"
                size: 40
                color: "#E53935"
            }
        }
        MapZoomControls {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            map: map
        }
    }
}
