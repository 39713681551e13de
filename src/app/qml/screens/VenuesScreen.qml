import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The "Venues" destination: the user's venue library ("My Venues") and the shared catalogue
// ("Catalog"), side by side in an expanded window (3 : 2), as two tabs otherwise. The shell keeps
// this screen alive, so both sides keep their state while the user is elsewhere.
AppPage {
    id: screen
    objectName: "venuesScreen"
    title: "Venues"
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    contentSpacing: 0
    maxContentWidth: 100000

    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool expanded: Responsive.isExpanded(windowWidth)
    readonly property bool actionsShown: expanded || st.tab === 0
    readonly property alias venuesState: st

    VenuesScreenState { id: st }

    actions: [
        IconButton {
            objectName: "venues_create"
            visible: screen.actionsShown
            iconName: "add"
            toolTip: "Add venue via portal"
            onClicked: st.addVenue()
        },
        IconButton {
            objectName: "venues_filter_toggle"
            visible: screen.actionsShown
            iconName: st.filtersShown ? "filter_list_off" : "filter_list"
            toolTip: st.filtersShown ? "Hide filters" : "Show filters"
            onClicked: st.filtersShown = !st.filtersShown
            Rectangle {
                objectName: "venues_filter_dot"
                visible: st.anyFilterActive
                x: parent.width - width - 6
                y: 6
                width: 8
                height: 8
                radius: 4
                color: Theme.colors.primary
            }
        }
    ]

    headerItems: [
        VenuesTabBar {
            objectName: "venues_tabs"
            visible: !screen.expanded
            Layout.fillWidth: true
            currentIndex: st.tab
            onSelected: index => st.tab = index
        }
    ]

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Item {
                objectName: "venues_my_side"
                visible: screen.expanded || st.tab === 0
                Layout.fillWidth: !screen.expanded
                Layout.fillHeight: true
                Layout.preferredWidth: screen.expanded ? (parent.width - 1) * 3 / 5 : -1
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    Text {
                        visible: screen.expanded
                        text: "My Venues"
                        font: Typography.titleMedium
                        color: Theme.colors.onSurface
                    }
                    MyVenuesBody {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        screenState: st
                        columns: Responsive.columns(screen.windowWidth, 1, 2, 3)
                    }
                }
            }
            Divider {
                vertical: true
                visible: screen.expanded
                Layout.fillHeight: true
                implicitWidth: 1
            }
            Item {
                objectName: "venues_catalog_side"
                visible: screen.expanded || st.tab === 1
                Layout.fillWidth: true
                Layout.fillHeight: true
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    Text {
                        visible: screen.expanded
                        text: "Catalog"
                        font: Typography.titleMedium
                        color: Theme.colors.onSurface
                    }
                    SharedVenuesBody {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }
}
