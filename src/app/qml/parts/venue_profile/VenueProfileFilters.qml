import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The filters of the venue's pins and catches: pin tag chips (when the venue has pin tags), month
// chips, the species and method drop-downs (when the catches have any), the sort chips and
// "Clear". The month, species, method and sort are shared by every venue profile.
ColumnLayout {
    id: root
    required property VenueProfileState profileState
    readonly property VenueProfileState st: profileState
    readonly property var months: ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    spacing: 0

    Flickable {
        objectName: "venue_pin_tag_row"
        visible: root.st.pinTags.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        contentWidth: tagRow.implicitWidth + 32
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: tagRow
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Repeater {
                model: root.st.pinTags
                delegate: ChipBase {
                    required property var modelData
                    objectName: "poi_tag_" + modelData.tag
                    checkable: false
                    checked: modelData.selected
                    selectedLook: modelData.selected
                    iconName: modelData.icon
                    iconColor: modelData.color
                    text: modelData.label
                    onClicked: root.st.toggleTag(modelData.tag)
                }
            }
        }
    }

    Flickable {
        objectName: "venue_month_row"
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        contentWidth: monthRow.implicitWidth + 32
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: monthRow
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            FilterChip {
                objectName: "venue_month_all"
                checkable: false
                text: "All"
                checked: VenueCatchFilters.monthFilter === null || VenueCatchFilters.monthFilter === undefined
                onClicked: VenueCatchFilters.monthFilter = null
            }
            Repeater {
                model: 12
                delegate: FilterChip {
                    required property int index
                    objectName: "venue_month_" + (index + 1)
                    checkable: false
                    text: root.months[index]
                    checked: VenueCatchFilters.monthFilter === index + 1
                    onClicked: VenueCatchFilters.monthFilter = index + 1
                }
            }
        }
    }

    Flow {
        visible: root.st.speciesOptions.length > 0 || root.st.methodOptions.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 12
        VenueFilterDropdown {
            objectName: "venue_catch_species_dropdown"
            visible: root.st.speciesOptions.length > 0
            width: Math.min(220, (root.width - 44) / 2)
            label: "Species"
            noneText: "All Species"
            values: root.st.speciesOptions
            current: VenueCatchFilters.speciesFilter
            onChosen: value => VenueCatchFilters.speciesFilter = value
        }
        VenueFilterDropdown {
            objectName: "venue_catch_method_dropdown"
            visible: root.st.methodOptions.length > 0
            width: Math.min(220, (root.width - 44) / 2)
            label: "Method"
            noneText: "All Methods"
            values: root.st.methodOptions
            current: VenueCatchFilters.methodFilter
            onChosen: value => VenueCatchFilters.methodFilter = value
        }
    }

    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        contentWidth: sortRow.implicitWidth + 32
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: sortRow
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            FilterChip {
                objectName: "venue_sort_recent"
                checkable: false
                text: "Most Recent"
                checked: VenueCatchFilters.sort === 0
                onClicked: VenueCatchFilters.sort = 0
            }
            FilterChip {
                objectName: "venue_sort_heaviest"
                checkable: false
                text: "Heaviest"
                checked: VenueCatchFilters.sort === 1
                onClicked: VenueCatchFilters.sort = 1
            }
            ActionChip {
                objectName: "venue_catch_clear_filters"
                visible: root.st.catchFilterSet
                iconName: "clear"
                text: "Clear"
                onClicked: root.st.clearCatchFilters()
            }
        }
    }

    Divider { Layout.fillWidth: true }
}
