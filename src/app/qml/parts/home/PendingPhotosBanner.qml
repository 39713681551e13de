import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The home dashboard's banner for photos waiting for a position: "n photos need attention" with
// a badge, and 12 units of space under it; it takes no space at all while nothing is pending.
// Tapping it opens the pending photos screen.
Item {
    id: banner
    objectName: "home_pending_banner_slot"
    visible: st.count > 0
    implicitWidth: 360
    implicitHeight: visible ? card.implicitHeight + 12 : 0

    PendingPhotosState {
        id: st
        pendingPhotos: PendingPhotos
    }

    AppCard {
        id: card
        objectName: "home_pending_banner"
        width: parent.width
        variant: "filled"
        color: Theme.colors.secondaryContainer
        clickable: true
        onClicked: Pages.open("screens/PendingPhotosScreen.qml", {})

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Item {
                implicitWidth: 32
                implicitHeight: 32
                Icon {
                    anchors.centerIn: parent
                    name: "photo_library"
                    size: 28
                    color: Theme.colors.onSecondaryContainer
                }
                Rectangle {
                    objectName: "home_pending_badge"
                    x: parent.width - width / 2 - 2
                    y: -4
                    width: Math.max(16, badgeText.implicitWidth + 8)
                    height: 16
                    radius: 8
                    color: Theme.colors.error
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: st.count
                        font: Typography.labelSmall
                        color: Theme.colors.onError
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "home_pending_banner_title"
                    Layout.fillWidth: true
                    text: st.bannerTitle
                    font: Typography.titleSmall
                    color: Theme.colors.onSecondaryContainer
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: "Assign locations to imported photos"
                    font: Typography.bodySmall
                    color: Theme.colors.onSecondaryContainer
                    elide: Text.ElideRight
                }
            }
            Icon {
                name: "chevron_right"
                color: Theme.colors.onSecondaryContainer
            }
        }
    }
}
