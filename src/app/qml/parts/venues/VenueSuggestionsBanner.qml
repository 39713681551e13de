import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// "Venues near your catches": catalogue venues found near catches that match no venue (they open
// the catalogue detail) and, for each such place, a card that proposes the venue in the portal.
// The item stays visible and only its height follows the banner: a layout item that becomes
// visible after the first layout is not placed again (Qt 6.4).
Item {
    id: banner
    required property VenuesScreenState screenState
    implicitHeight: screenState.suggestionsShown ? column.implicitHeight : 0

    ColumnLayout {
        id: column
        objectName: "venues_suggestions_banner"
        visible: banner.screenState.suggestionsShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                name: "lightbulb"
                size: 20
                color: Theme.colors.primary
            }
            Text {
                Layout.fillWidth: true
                text: "Venues near your catches"
                font: Typography.titleSmall
                color: Theme.colors.onSurface
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "suggestions_dismiss"
                iconName: "close"
                iconSize: 20
                toolTip: "Dismiss"
                onClicked: banner.screenState.dismissSuggestions()
            }
        }
        Flickable {
            objectName: "suggestions_list"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            contentWidth: cards.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: cards
                spacing: 8
                Repeater {
                    model: banner.screenState.suggestions
                    AppCard {
                        id: suggestion
                        required property int index
                        required property string name
                        required property string typeLabel
                        required property string typeIcon
                        required property string typeColor
                        required property string region
                        objectName: "suggestion_card_" + name
                        width: 200
                        height: 80
                        variant: "outlined"
                        clickable: true
                        padding: 12
                        onClicked: Pages.open("screens/SharedVenueDetailScreen.qml",
                                              { venuePackage: banner.screenState.suggestionAt(index) })
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Icon {
                                name: suggestion.typeIcon
                                size: 16
                                color: suggestion.typeColor
                            }
                            Text {
                                Layout.fillWidth: true
                                text: suggestion.name
                                font.family: Typography.bodyMedium.family
                                font.pixelSize: Typography.bodyMedium.pixelSize
                                font.weight: Font.DemiBold
                                color: Theme.colors.onSurface
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: suggestion.typeLabel + " · " + suggestion.region
                            font: Typography.bodySmall
                            color: Theme.colors.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                    }
                }
                Repeater {
                    model: banner.screenState.detectLocations
                    AppCard {
                        id: detect
                        required property int index
                        required property var modelData
                        objectName: "detect_card_" + index
                        width: 200
                        height: 80
                        variant: "filled"
                        color: Theme.colors.secondaryContainer
                        clickable: true
                        padding: 12
                        onClicked: banner.screenState.addVenueAt(modelData.latitude, modelData.longitude)
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Icon {
                                name: "open_in_new"
                                size: 16
                                color: Theme.colors.onSecondaryContainer
                            }
                            Text {
                                Layout.fillWidth: true
                                text: "Add in portal"
                                font.family: Typography.bodyMedium.family
                                font.pixelSize: Typography.bodyMedium.pixelSize
                                font.weight: Font.DemiBold
                                color: Theme.colors.onSecondaryContainer
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: detect.modelData.text
                            font: Typography.bodySmall
                            color: Theme.colors.onSecondaryContainer
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

    }
}
