import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The venue's details, scrolling: the header with type icon, name, type and region and the
// badge of a shared venue; the description; "Fish Species"; "Catches Nearby" with a tile per
// filtered catch (delete asks first; edit only when `editCatch` is given) or the empty text.
ScrollingColumn {
    id: root
    required property VenueProfileState profileState
    readonly property VenueProfileState st: profileState
    property var editCatch: null

    objectName: "venue_profile_details"
    maxWidth: 840
    margins: 16
    verticalMargins: 16
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignTop
            name: root.st.typeIcon
            size: 28
            color: root.st.typeColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "venue_profile_name"
                    Layout.fillWidth: true
                    text: root.st.name
                    elide: Text.ElideRight
                    font: Typography.headlineSmall
                    color: Theme.colors.onSurface
                }
                Rectangle {
                    objectName: "venue_profile_badge"
                    visible: root.st.badgeText !== ""
                    readonly property color tint: root.st.badgeText === "Published" ? "#2E7D32" : "#EF6C00"
                    implicitWidth: badgeText.implicitWidth + 16
                    implicitHeight: badgeText.implicitHeight + 6
                    radius: height / 2
                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
                    Text {
                        id: badgeText
                        objectName: "venue_profile_badge_text"
                        anchors.centerIn: parent
                        text: root.st.badgeText
                        font: Typography.labelSmall
                        color: parent.tint
                    }
                }
            }
            Text {
                objectName: "venue_profile_subtitle"
                Layout.fillWidth: true
                text: root.st.subtitle
                elide: Text.ElideRight
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
    }

    Text {
        objectName: "venue_profile_description"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.st.description
        wrapMode: Text.WordWrap
        font: Typography.bodyMedium
        color: Theme.colors.onSurface
    }

    Text {
        Layout.fillWidth: true
        text: "Fish Species"
        font: Typography.titleMedium
        color: Theme.colors.onSurface
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.st.fishSpecies
            delegate: ChipBase {
                required property string modelData
                focusPolicy: Qt.NoFocus
                text: modelData
            }
        }
    }

    Text {
        Layout.fillWidth: true
        text: "Catches Nearby"
        font: Typography.titleMedium
        color: Theme.colors.onSurface
    }
    Text {
        objectName: "venue_catches_empty"
        Layout.fillWidth: true
        visible: root.st.catchIds.length === 0
        text: root.st.emptyText
        wrapMode: Text.WordWrap
        font: Typography.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
    Repeater {
        model: root.st.catchIds
        delegate: CatchListTile {
            required property string modelData
            objectName: "venue_catch_" + modelData
            Layout.fillWidth: true
            catchRecord: modelData
            catches: root.st.catchIds
            index: root.st.catchIds.indexOf(modelData)
            editHandler: typeof root.editCatch === "function" ? () => root.editCatch(modelData) : null
            deleteHandler: () => root.st.deleteCatch(modelData)
        }
    }
    // Room for the add-a-photo button over the end of the list.
    Item { Layout.preferredHeight: 72 }
}
