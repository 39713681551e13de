import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The settings: library folder, home country, units, theme and map tiles; exporting the journal
// and backing the library up; clearing the journal; FAQ, about and the legal pages; and, while
// signed in, deleting the account and signing out. Opened over the shell from the home
// dashboard's settings button.
AppPage {
    id: page
    objectName: "settingsScreen"
    title: "Settings"
    maxContentWidth: 720
    contentMargins: 0
    contentSpacing: 0
    readonly property alias screenState: st

    SettingsScreenState {
        id: st
        objectName: "settingsScreenState"
    }

    SettingsRow {
        objectName: "settings_library_folder"
        Layout.fillWidth: true
        iconName: "folder"
        text: "Library Folder"
        subtitle: st.libraryText
        onClicked: st.changeLibraryFolder()
    }
    SettingsRow {
        objectName: "settings_home_country"
        Layout.fillWidth: true
        iconName: "public"
        text: "Home Country"
        subtitle: st.homeCountryName
        trailingIconName: "chevron_right"
        onClicked: Prompts.showDialog("parts/settings/CountryPickerDialog.qml", { screenState: st })
    }
    SettingsRow {
        objectName: "settings_units"
        Layout.fillWidth: true
        iconName: "straighten"
        text: "Units"
        subtitle: st.unitsText
        onClicked: st.setImperial(!st.imperial)
        AppSwitch {
            objectName: "settings_units_switch"
            checked: st.imperial
            onToggled: {
                st.setImperial(checked)
                checked = Qt.binding(() => st.imperial)
            }
        }
    }
    SettingsRow {
        objectName: "settings_theme"
        Layout.fillWidth: true
        iconName: "palette"
        text: "Theme"
        subtitle: st.themeText
        ComboBox {
            objectName: "settings_theme_menu"
            implicitWidth: 140
            model: ["System", "Light", "Dark"]
            currentIndex: st.themeIndex
            onActivated: index => {
                st.setTheme(index)
                currentIndex = Qt.binding(() => st.themeIndex)
            }
        }
    }
    SettingsRow {
        objectName: "setting_map_tiles"
        Layout.fillWidth: true
        iconName: "map"
        text: "Load Map Tiles"
        subtitle: "Disable to save bandwidth"
        onClicked: st.setMapTiles(!st.mapTilesEnabled)
        AppSwitch {
            objectName: "setting_map_tiles_switch"
            checked: st.mapTilesEnabled
            onToggled: {
                st.setMapTiles(checked)
                checked = Qt.binding(() => st.mapTilesEnabled)
            }
        }
    }
    Divider { Layout.fillWidth: true }
    SettingsRow {
        objectName: "settings_export"
        Layout.fillWidth: true
        enabled: !st.exporting
        iconName: "file_download"
        text: "Export Journal"
        subtitle: st.exporting ? st.exportStatus : "CSV, GPX, KML or GeoJSON"
        onClicked: Prompts.showDialog("parts/settings/ExportDialog.qml", { screenState: st })
    }
    LinearProgress {
        objectName: "settings_export_progress"
        Layout.fillWidth: true
        Layout.leftMargin: 56
        Layout.rightMargin: 16
        visible: st.exporting
        indeterminate: st.exportProgress < 0
        value: Math.max(0, st.exportProgress)
    }
    SettingsRow {
        objectName: "settings_backup"
        Layout.fillWidth: true
        enabled: !st.backingUp && st.hasLibrary
        iconName: "backup"
        text: "Back Up Library"
        subtitle: st.backingUp ? st.backupStatus : "A consistent copy of the journal, venues and photos"
        onClicked: st.backUpLibrary()
    }
    LinearProgress {
        objectName: "settings_backup_progress"
        Layout.fillWidth: true
        Layout.leftMargin: 56
        Layout.rightMargin: 16
        visible: st.backingUp
        indeterminate: st.backupProgress < 0
        value: Math.max(0, st.backupProgress)
    }
    TextButton {
        objectName: "settings_work_cancel"
        Layout.alignment: Qt.AlignRight
        Layout.rightMargin: 16
        visible: st.exporting || st.backingUp
        text: "Cancel"
        onClicked: st.cancelWork()
    }
    SettingsRow {
        objectName: "settings_clear_data"
        Layout.fillWidth: true
        iconName: "delete"
        iconColor: Theme.colors.error
        text: "Clear All Data"
        subtitle: "Remove all catches, trips, and photos"
        onClicked: st.clearAllData()
    }
    Divider { Layout.fillWidth: true }
    SettingsRow {
        objectName: "settings_faq"
        Layout.fillWidth: true
        iconName: "help"
        text: "FAQ"
        subtitle: "Frequently asked questions"
        trailingIconName: "chevron_right"
        onClicked: Pages.open("screens/FaqScreen.qml")
    }
    SettingsRow {
        objectName: "settings_about"
        Layout.fillWidth: true
        iconName: "info"
        text: "About"
        subtitle: st.aboutText
        trailingIconName: "chevron_right"
        onClicked: Pages.open("screens/AboutScreen.qml")
    }
    SettingsRow {
        objectName: "settings_privacy"
        Layout.fillWidth: true
        text: "Privacy Policy"
        trailingIconName: "open_in_new"
        onClicked: st.openLegalPage("/privacy")
    }
    SettingsRow {
        objectName: "settings_terms"
        Layout.fillWidth: true
        text: "Terms of Service"
        trailingIconName: "open_in_new"
        onClicked: st.openLegalPage("/terms")
    }
    Divider {
        Layout.fillWidth: true
        visible: st.signedIn
    }
    SettingsRow {
        objectName: "settings_delete_account"
        Layout.fillWidth: true
        visible: st.signedIn
        iconName: "no_accounts"
        iconColor: Theme.colors.error
        titleColor: Theme.colors.error
        text: "Delete Account"
        subtitle: "Permanently remove your server-side account"
        onClicked: st.deleteAccount()
    }
    SettingsRow {
        objectName: "settings_sign_out"
        Layout.fillWidth: true
        visible: st.signedIn
        iconName: "logout"
        text: "Sign Out"
        subtitle: st.signOutText
        onClicked: st.signOut()
    }
}
