import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// One venue of the library: its map with outline, catches and pins, the filters of its catches,
// its details and catches, the update strip when the catalogue has a newer version, and an
// add-a-photo button. Opened with Pages.open("screens/VenueProfileScreen.qml", { venue: v }) where
// `v` is a venue handed out by a screen controller (openVenue, openSelectedVenue, matchedVenue).
// Compact windows stack map, filters and details; wider ones put the map beside them.
AppPage {
    id: page
    objectName: "venueProfileScreen"

    property var venue
    readonly property alias profileState: st
    readonly property bool expanded: Responsive.windowSize(Window.width > 0 ? Window.width : width) !== "compact"
    // Edits a catch (its id): the catch edit sheet. Null: the tiles offer no edit.
    property var editCatch: (catchId) => editSheet.createObject(page, { catchId: catchId }).open()

    title: st.name

    // The details of pin `pinId`, with "Delete Pin".
    function openPinSheet(pinId) {
        const sheet = pinSheet.createObject(page, { pinId: pinId })
        sheet.open()
        return sheet
    }
    // The tags of a new pin at this position (the pin tag selector).
    function openPinTagSheet(latitude, longitude) {
        const sheet = pinTagSheet.createObject(page, { latitude: latitude, longitude: longitude })
        sheet.open()
        return sheet
    }
    backObjectName: "venue_profile_back"
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    maxContentWidth: 100000
    contentSpacing: 0

    VenueProfileState {
        id: st
        venue: page.venue
        onCloseRequested: page.goBack()
        onReplaceRequested: (changed) => {
            const view = page.StackView.view
            if (view)
                view.replace(page, Qt.resolvedUrl("VenueProfileScreen.qml"), { venue: changed, editCatch: page.editCatch })
        }
        onPinPositionChosen: (latitude, longitude) => page.openPinTagSheet(latitude, longitude)
    }

    actions: [
        IconButton {
            objectName: "venue_profile_suggest_edit"
            iconName: "edit_note"
            toolTip: "Suggest edit in portal"
            onClicked: st.openPortalEdit()
        },
        IconButton {
            objectName: "venue_profile_menu"
            iconName: "more_vert"
            toolTip: "More"
            onClicked: menu.open()
            Menu {
                id: menu
                y: parent.height
                MenuItem {
                    objectName: "venue_profile_menu_toggle_hidden"
                    text: st.hidden ? "Show Venue" : "Hide Venue"
                    contentItem: RowLayout {
                        spacing: 12
                        Icon { name: st.hidden ? "visibility" : "visibility_off"; size: 20; color: Theme.colors.onSurfaceVariant }
                        Text { text: st.hidden ? "Show Venue" : "Hide Venue"; font: Typography.bodyLarge; color: Theme.colors.onSurface }
                    }
                    onTriggered: st.toggleHidden()
                }
                MenuItem {
                    objectName: "venue_profile_menu_delete"
                    text: "Remove from library"
                    contentItem: RowLayout {
                        spacing: 12
                        Icon { name: "delete"; size: 20; color: Theme.colors.error }
                        Text { text: "Remove from library"; font: Typography.bodyLarge; color: Theme.colors.error }
                    }
                    onTriggered: st.removeVenue()
                }
            }
        }
    ]

    headerItems: [
        VenueUpdateStrip {
            Layout.fillWidth: true
            visible: st.updateAvailable
            profileState: st
        }
    ]

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        // Compact: map (3 parts), filters, details (2 parts), top to bottom.
        ColumnLayout {
            anchors.fill: parent
            visible: !page.expanded
            spacing: 0
            Item {
                id: compactMapSlot
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 3
            }
            Item {
                id: compactFilterSlot
                Layout.fillWidth: true
                Layout.preferredHeight: filters.implicitHeight
            }
            Item {
                id: compactDetailSlot
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 2
            }
        }

        // Wider: the map on the left, filters and details on the right.
        RowLayout {
            anchors.fill: parent
            visible: page.expanded
            spacing: 0
            Item {
                id: wideMapSlot
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            ColumnLayout {
                Layout.preferredWidth: Math.min(520, parent.width / 2)
                Layout.fillWidth: false
                Layout.fillHeight: true
                spacing: 0
                Item {
                    id: wideFilterSlot
                    Layout.fillWidth: true
                    Layout.preferredHeight: filters.implicitHeight
                }
                Item {
                    id: wideDetailSlot
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }

        VenueProfileMap {
            parent: page.expanded ? wideMapSlot : compactMapSlot
            anchors.fill: parent
            profileState: st
            onPinClicked: (pinId) => page.openPinSheet(pinId)
        }

        VenueProfileFilters {
            id: filters
            parent: page.expanded ? wideFilterSlot : compactFilterSlot
            anchors.left: parent.left
            anchors.right: parent.right
            profileState: st
        }

        VenueProfileDetails {
            parent: page.expanded ? wideDetailSlot : compactDetailSlot
            anchors.fill: parent
            profileState: st
            editCatch: page.editCatch
        }

        Fab {
            objectName: "venue_profile_add_photo"
            iconName: "add_a_photo"
            toolTip: "Add a catch from a photo"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            onClicked: st.addPhoto()
        }
    }

    Component {
        id: pinSheet
        PinDetailsSheet {
            profileState: st
            destroyOnClose: true
        }
    }
    Component {
        id: pinTagSheet
        PoiTypeSelector {
            id: tagSheet
            scrollControlled: true
            customTags: st.customPoiTags
            onConfirmed: (type, tags, label) => st.placePin(tagSheet.latitude, tagSheet.longitude, type, tags,
                                                            label === undefined || label === null ? "" : label)
        }
    }

    Component {
        id: editSheet
        EditCatchSheet {}
    }
}
