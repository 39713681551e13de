import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// Every shared component on one page, for review in light and dark and as the fixture of the
// components' UI test.
Rectangle {
    id: page
    objectName: "widget_gallery"

    property string samplePhotoPath: ""
    // Catch ids for the catch list tiles; they need the journal, so the rows show only when given.
    property var sampleCatchIds: []
    property int navigationIndex: 0
    property bool demoLoading: false
    property bool passwordHidden: true
    readonly property string windowSize: Responsive.windowSize(width)
    readonly property bool compact: windowSize === "compact"
    readonly property var destinations: [
        { label: "Home", icon: "home", objectName: "gallery_nav_home" },
        { label: "Catches", icon: "phishing", objectName: "gallery_nav_catches" },
        { label: "Map", icon: "map", objectName: "gallery_nav_map" },
        { label: "Venues", icon: "place", objectName: "gallery_nav_venues" }
    ]
    property string lastChoice: ""

    function emailError(text) {
        if (text.trim() === "")
            return "Required"
        if (text.indexOf("@") < 0)
            return "Enter a valid email"
        return ""
    }

    color: Theme.colors.surface

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationRail {
            objectName: "gallery_rail"
            Layout.fillHeight: true
            visible: !page.compact
            items: page.destinations
            currentIndex: page.navigationIndex
            onItemSelected: (index) => page.navigationIndex = index
            Fab {
                objectName: "gallery_fab_rail"
                iconName: "add_a_photo"
                lowered: true
                toolTip: "Import photos"
                onClicked: importSheet.open()
            }
        }
        Divider {
            vertical: true
            Layout.fillHeight: true
            visible: !page.compact
        }

        Flickable {
            id: flick
            objectName: "gallery_flick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: content.implicitHeight + 48 + (page.compact ? 80 + 72 : 0)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            ConstrainedContent {
                id: content
                y: 24
                width: flick.width
                maxWidth: 1000

                ColumnLayout {
                    x: 16
                    width: parent.width - 32
                    spacing: 32

                    // Title and theme switch
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Text {
                            text: "Components"
                            font: Typography.headlineMedium
                            color: Theme.colors.onSurface
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Window class: " + page.windowSize + " · " + (Theme.dark ? "dark" : "light") + " theme"
                            font: Typography.bodyMedium
                            color: Theme.colors.onSurfaceVariant
                            wrapMode: Text.Wrap
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: ["light", "dark", "system"]
                                FilterChip {
                                    required property string modelData
                                    objectName: "gallery_theme_" + modelData
                                    text: modelData.charAt(0).toUpperCase() + modelData.slice(1)
                                    checked: Theme.mode === modelData
                                    onClicked: Theme.mode = modelData
                                }
                            }
                        }
                    }

                    // Type scale
                    GallerySection {
                        title: "Type scale"
                        AppCard {
                            Layout.fillWidth: true
                            variant: "outlined"
                            Repeater {
                                model: [
                                    ["displaySmall", Typography.displaySmall],
                                    ["headlineMedium", Typography.headlineMedium],
                                    ["headlineSmall", Typography.headlineSmall],
                                    ["titleLarge", Typography.titleLarge],
                                    ["titleMedium", Typography.titleMedium],
                                    ["bodyLarge", Typography.bodyLarge],
                                    ["bodyMedium", Typography.bodyMedium],
                                    ["labelLarge", Typography.labelLarge],
                                    ["labelMedium", Typography.labelMedium],
                                    ["bodySmall", Typography.bodySmall]
                                ]
                                Text {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    text: modelData[0]
                                    font: modelData[1]
                                    color: Theme.colors.onSurface
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }

                    // Buttons
                    GallerySection {
                        title: "Buttons"
                        Flow {
                            Layout.fillWidth: true
                            spacing: 12
                            FilledButton {
                                objectName: "gallery_save_button"
                                text: "Save catch"
                                iconName: "check"
                                onClicked: snackbars.show("Catch saved", "Undo", 4000, () => page.lastChoice = "undo")
                            }
                            TonalButton {
                                objectName: "gallery_tonal_button"
                                text: "Sign in with email"
                                onClicked: snackbars.show("Tonal button pressed")
                            }
                            OutlinedButton {
                                objectName: "gallery_outlined_button"
                                text: "Sign in with Google"
                                iconName: "login"
                                loading: page.demoLoading
                                onClicked: snackbars.show("Outlined button pressed")
                            }
                            TextButton {
                                objectName: "gallery_text_button"
                                text: "Create an account"
                                onClicked: snackbars.show("Text button pressed")
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 12
                            FilledButton {
                                objectName: "gallery_loading_button"
                                text: "Sign in"
                                loading: true
                            }
                            FilledButton {
                                objectName: "gallery_finish_button"
                                text: "Finish setup"
                                iconName: "check"
                                progressReplacesIcon: true
                                loading: page.demoLoading
                            }
                            TonalButton {
                                text: "Loading"
                                loading: true
                            }
                            FilledButton {
                                text: "Disabled"
                                enabled: false
                            }
                            OutlinedButton {
                                text: "Disabled"
                                enabled: false
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 12
                            FilterChip {
                                objectName: "gallery_loading_toggle"
                                text: "Show progress"
                                checked: page.demoLoading
                                onClicked: page.demoLoading = checked
                            }
                            TextButton {
                                objectName: "gallery_queue_button"
                                text: "Show two messages"
                                onClicked: {
                                    snackbars.show("First message", "", 0)
                                    snackbars.show("Second message")
                                }
                            }
                            IconButton {
                                iconName: "more_vert"
                                toolTip: "More"
                            }
                        }
                    }

                    // Text fields
                    GallerySection {
                        title: "Text fields"
                        GridLayout {
                            Layout.fillWidth: true
                            columns: Responsive.columns(page.width, 1, 2, 2)
                            columnSpacing: 16
                            rowSpacing: 16
                            AppTextField {
                                id: emailField
                                objectName: "gallery_email_field"
                                Layout.fillWidth: true
                                label: "Email"
                                leadingIconName: "mail"
                                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                validator: page.emailError
                            }
                            AppTextField {
                                id: passwordField
                                objectName: "gallery_password_field"
                                Layout.fillWidth: true
                                label: "Password (min 8 characters)"
                                password: true
                                passwordHidden: page.passwordHidden
                                togglesOwnPassword: false
                                onPasswordToggleRequested: page.passwordHidden = !page.passwordHidden
                                text: "hunter22"
                                validator: (text) => text.length === 0 ? "Required"
                                                   : text.length < 8 ? "Password must be at least 8 characters" : ""
                            }
                            AppTextField {
                                Layout.fillWidth: true
                                label: "Display name"
                                helperText: "Shown on venues you publish"
                                text: "Anna Angler"
                            }
                            AppTextField {
                                Layout.fillWidth: true
                                label: "Notes"
                                placeholderText: "Bait, tackle, conditions…"
                                enabled: false
                            }
                        }
                        FilledButton {
                            objectName: "gallery_validate_button"
                            text: "Validate"
                            onClicked: {
                                const emailOk = emailField.validate()
                                const passwordOk = passwordField.validate()
                                if (emailOk && passwordOk)
                                    snackbars.show("Form is valid")
                            }
                        }
                    }

                    // Banners
                    GallerySection {
                        title: "Banners"
                        Banner {
                            objectName: "gallery_error_banner"
                            Layout.fillWidth: true
                            tone: "error"
                            text: "The library folder could not be opened. Check that it still exists."
                            actionText: "Dismiss"
                            onActionTriggered: snackbars.show("Banner dismissed")
                        }
                        Banner {
                            Layout.fillWidth: true
                            text: "If the folder already contains fishing photos, you'll be asked whether to import them."
                        }
                    }

                    // Chips
                    GallerySection {
                        title: "Chips"
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            FilterChip { text: "Pike"; checked: true }
                            FilterChip { text: "Perch" }
                            FilterChip { text: "Disabled"; enabled: false }
                            ActionChip { text: "Add location"; iconName: "add_location_alt" }
                            ActionChip { text: "Weather"; iconName: "thermostat" }
                            InputChip {
                                id: venueChip
                                objectName: "gallery_input_chip"
                                text: "Lough Derg"
                                iconName: "place"
                                onRemoveClicked: snackbars.show("Removed " + text)
                            }
                        }
                    }

                    // Catch thumbnails and list tiles
                    GallerySection {
                        title: "Catch thumbnails and tiles"
                        Flow {
                            Layout.fillWidth: true
                            spacing: 16
                            CatchThumbnail {
                                objectName: "gallery_catch_thumbnail"
                                photoPath: page.samplePhotoPath
                                size: 72
                                photoCount: 3
                                backdrop: Theme.colors.surface
                            }
                            CatchThumbnail {
                                photoPath: page.samplePhotoPath
                                size: 48
                                photoCount: 1
                                backdrop: Theme.colors.surface
                            }
                            CatchThumbnail {
                                objectName: "gallery_catch_thumbnail_missing"
                                photoPath: "photos/missing/photo.jpg"
                                size: 72
                                photoCount: 2
                                backdrop: Theme.colors.surface
                            }
                        }
                        Repeater {
                            model: page.sampleCatchIds.length
                            CatchListTile {
                                required property int index
                                Layout.fillWidth: true
                                catchRecord: page.sampleCatchIds[index]
                                catches: page.sampleCatchIds
                                editHandler: index % 2 === 1 ? (() => snackbars.show("Edit catch")) : null
                                deleteHandler: index % 2 === 1 ? (() => snackbars.show("Delete catch")) : null
                            }
                        }
                    }

                    // Cards and photos
                    GallerySection {
                        title: "Cards"
                        GridLayout {
                            Layout.fillWidth: true
                            columns: Responsive.columns(page.width, 1, 2, 3)
                            columnSpacing: 16
                            rowSpacing: 16
                            Repeater {
                                model: [
                                    { variant: "elevated", title: "Sat, Jun 14, 2025", text: "3 catches · Lough Derg" },
                                    { variant: "filled", title: "Personal best", text: "Pike · 9.4 kg" },
                                    { variant: "outlined", title: "Lough Ree", text: "Lake · 12 catches" }
                                ]
                                AppCard {
                                    required property var modelData
                                    objectName: "gallery_card_" + modelData.variant
                                    Layout.fillWidth: true
                                    variant: modelData.variant
                                    clickable: true
                                    padding: 0
                                    onClicked: snackbars.show("Opened " + modelData.title)
                                    PlatformImage {
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: 120
                                        path: modelData.variant === "outlined" ? "photos/missing/photo.jpg" : page.samplePhotoPath
                                        imageWidth: 320
                                        radius: 0
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        Layout.margins: 16
                                        Layout.topMargin: 4
                                        spacing: 4
                                        Text {
                                            Layout.fillWidth: true
                                            text: modelData.title
                                            font: Typography.titleMedium
                                            color: Theme.colors.onSurface
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            Layout.fillWidth: true
                                            text: modelData.variant + " · " + modelData.text
                                            font: Typography.bodyMedium
                                            color: Theme.colors.onSurfaceVariant
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Progress
                    GallerySection {
                        title: "Progress"
                        RowLayout {
                            spacing: 24
                            ProgressCircle { size: 40 }
                            ProgressCircle {
                                size: 40
                                indeterminate: false
                                value: 0.62
                                trackColor: Theme.colors.surfaceContainerHighest
                            }
                            Text {
                                text: "11 of 12 images"
                                font: Typography.bodySmall
                                color: Theme.colors.onSurfaceVariant
                            }
                        }
                        LinearProgress { Layout.fillWidth: true }
                        LinearProgress {
                            Layout.fillWidth: true
                            indeterminate: false
                            value: 11 / 12
                        }
                    }

                    // Sheets and dialogs
                    GallerySection {
                        title: "Sheets and dialogs"
                        Flow {
                            Layout.fillWidth: true
                            spacing: 12
                            TonalButton {
                                objectName: "gallery_open_sheet"
                                text: "Bottom sheet"
                                onClicked: importSheet.open()
                            }
                            TonalButton {
                                objectName: "gallery_open_scroll_sheet"
                                text: "Scroll-controlled sheet"
                                onClicked: longSheet.open()
                            }
                            TonalButton {
                                objectName: "gallery_open_drag_sheet"
                                text: "Draggable sheet"
                                onClicked: dragSheet.open()
                            }
                            OutlinedButton {
                                objectName: "gallery_open_dialog"
                                text: "Dialog"
                                onClicked: importDialog.open()
                            }
                        }
                    }

                    // Calendar
                    GallerySection {
                        id: calendarSection
                        title: "Calendar"
                        property var selected: new Date(2025, 5, 30)
                        readonly property var sampleTrips: CalendarTripData.fromList([
                            { day: new Date(2025, 5, 3), catches: ["Perch"] },
                            { day: new Date(2025, 5, 14), venueName: "grand Canal", weatherCode: 0,
                              temperatureLow: 12, temperatureHigh: 21, catches: ["Pike", "Pike", "Bream"] },
                            { day: new Date(2025, 5, 21), venueName: "Lough Derg", weatherCode: 3,
                              catches: ["Perch", "Roach", null, "Perch"] },
                            { day: new Date(2025, 5, 30), venueName: "Lough Ree", weatherCode: 61,
                              temperatureLow: 11.6, temperatureHigh: 17.8,
                              catches: ["Perch", "Perch", "Pike", "Perch", "Roach"] },
                            { day: new Date(2025, 6, 2), venueName: "Lough Derg", catches: ["Tench", null] }
                        ])
                        FishingCalendar {
                            objectName: "gallery_calendar"
                            Layout.fillWidth: true
                            Layout.maximumWidth: 560
                            year: 2025
                            month: 6
                            tripsByDay: calendarSection.sampleTrips
                            weekTripsByDay: calendarSection.sampleTrips
                            selectedDay: calendarSection.selected
                            showNavigation: true
                            showStats: true
                            onDaySelected: (day) => calendarSection.selected = day
                            onSelectedDayNavigated: (day) => calendarSection.selected = day
                        }
                    }
                }
            }
        }
    }

    NavigationBar {
        objectName: "gallery_navigation_bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: page.compact
        items: page.destinations
        currentIndex: page.navigationIndex
        onItemSelected: (index) => page.navigationIndex = index
    }
    Fab {
        objectName: "gallery_fab"
        visible: page.compact
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 80 + 16
        iconName: "add_a_photo"
        toolTip: "Import photos"
        onClicked: importSheet.open()
    }

    SnackbarHost {
        id: snackbars
        objectName: "gallery_snackbars"
        anchors.fill: parent
        bottomMargin: page.compact ? 80 + 56 + 32 : 16
    }

    BottomSheet {
        id: importSheet
        objectName: "gallery_import_sheet"
        contentPadding: 0
        ListItem {
            objectName: "gallery_pick_photos"
            Layout.fillWidth: true
            text: "Pick Photos"
            iconName: "photo_library"
            onClicked: importSheet.closeWith("pick")
        }
        ListItem {
            objectName: "gallery_import_folder"
            Layout.fillWidth: true
            text: "Import Folder"
            iconName: "folder_open"
            onClicked: importSheet.closeWith("folder")
        }
        onClosed: if (result !== undefined) page.lastChoice = String(result)
    }

    BottomSheet {
        id: dragSheet
        draggable: true
        Text {
            Layout.fillWidth: true
            text: "Drag the handle to resize this sheet"
            font: Typography.titleMedium
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Repeater {
            model: 12
            ListItem {
                required property int index
                Layout.fillWidth: true
                Layout.leftMargin: -24
                Layout.rightMargin: -24
                text: "Venue " + (index + 1)
                supportingText: "Lake · " + (index + 2) + " km"
                iconName: "place"
            }
        }
    }

    BottomSheet {
        id: longSheet
        scrollControlled: true
        onClosed: page.lastChoice = result === undefined ? "" : String(result)
        Text {
            Layout.fillWidth: true
            text: "Edit catch"
            font: Typography.titleLarge
            color: Theme.colors.onSurface
        }
        Repeater {
            model: ["Species", "Weight", "Length", "Bait", "Notes", "Venue"]
            AppTextField {
                required property string modelData
                Layout.fillWidth: true
                label: modelData
            }
        }
        FilledButton {
            objectName: "gallery_sheet_save"
            Layout.alignment: Qt.AlignRight
            text: "Save"
            onClicked: longSheet.closeWith("saved")
        }
    }

    AppDialog {
        id: importDialog
        objectName: "gallery_dialog"
        title: "Import photos?"
        text: "Found 3 images in the selected folder.\n\nWould you like to import them now? GPS data will be extracted and catches created automatically."
        actions: ["Skip", "Import"]
        onActionTriggered: (index, text) => page.lastChoice = text
    }
}
