import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The home dashboard, the first destination of the shell: the add-a-catch card, the summary, the
// pending photos banner, personal bests, recent trips and a mini calendar. Compact and medium
// windows get one scrolling column; expanded windows two (summary, banner and trips at the left,
// personal bests and the calendar at the right), together no wider than 1200, without the
// add-a-catch card. The title bar's settings button opens the settings over the shell.
AppPage {
    id: page
    objectName: "homeScreen"
    title: "Lunkerlog"
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    maxContentWidth: 1200
    readonly property bool expanded: Responsive.isExpanded(Window.width > 0 ? Window.width : width)
    readonly property alias homeState: st

    actions: [
        IconButton {
            objectName: "home_settings"
            iconName: "settings"
            toolTip: "Settings"
            onClicked: Pages.open("screens/SettingsScreen.qml")
        }
    ]

    HomeState {
        id: st
        objectName: "homeState"
        catches: Catches
        trips: TripFilters
        statistics: Statistics
        settings: Settings
        navigation: Navigation
        onGalleryRequested: start => Pages.open("screens/CatchGalleryScreen.qml", start)
        onTripOpenRequested: day => Pages.open("screens/TripDetailPage.qml", { day: day })
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        Loader {
            anchors.fill: parent
            active: !page.expanded
            sourceComponent: ScrollingColumn {
                objectName: "home_scroll"
                margins: 16
                maxWidth: 720
                Loader {
                    objectName: "home_add_catch_slot"
                    Layout.fillWidth: true
                    visible: status === Loader.Ready
                    source: st.partExists(Qt.resolvedUrl("../parts/home/AddCatchCard.qml"))
                            ? "../parts/home/AddCatchCard.qml" : ""
                }
                HomeSummaryCard {
                    Layout.fillWidth: true
                    homeState: st
                }
                Loader {
                    objectName: "home_pending_slot"
                    Layout.fillWidth: true
                    visible: status === Loader.Ready
                    source: st.partExists(Qt.resolvedUrl("../parts/home/PendingPhotosBanner.qml"))
                            ? "../parts/home/PendingPhotosBanner.qml" : ""
                }
                PersonalBestsSection {
                    Layout.fillWidth: true
                    homeState: st
                }
                RecentTripsSection {
                    Layout.fillWidth: true
                    homeState: st
                }
                MiniCalendarSection {
                    Layout.fillWidth: true
                    homeState: st
                }
            }
        }

        Loader {
            anchors.fill: parent
            active: page.expanded
            sourceComponent: ConstrainedContent {
                maxWidth: 1200
                RowLayout {
                    width: parent.width
                    height: parent.height
                    spacing: 0
                    ScrollingColumn {
                        objectName: "home_scroll_left"
                        Layout.fillHeight: true
                        Layout.preferredWidth: Math.round((parent.width - 1) * 3 / 5)
                        margins: 16
                        HomeSummaryCard {
                            Layout.fillWidth: true
                            homeState: st
                        }
                        Loader {
                            objectName: "home_pending_slot"
                            Layout.fillWidth: true
                            visible: status === Loader.Ready
                            source: st.partExists(Qt.resolvedUrl("../parts/home/PendingPhotosBanner.qml"))
                                    ? "../parts/home/PendingPhotosBanner.qml" : ""
                        }
                        RecentTripsSection {
                            Layout.fillWidth: true
                            homeState: st
                        }
                    }
                    Divider {
                        vertical: true
                        Layout.fillHeight: true
                        implicitWidth: 1
                    }
                    ScrollingColumn {
                        objectName: "home_scroll_right"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        margins: 16
                        PersonalBestsSection {
                            Layout.fillWidth: true
                            homeState: st
                        }
                        MiniCalendarSection {
                            Layout.fillWidth: true
                            homeState: st
                        }
                    }
                }
            }
        }
    }
}
