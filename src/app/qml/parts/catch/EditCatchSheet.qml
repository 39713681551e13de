import QtQuick
import QtQuick.Layouts
import Lunkerlog

// "Edit Catch": species, weight and length (in the add sheet's units: kg or lb, cm or in), method,
// bait, rig and notes of a stored catch; "Save" (or Enter in a field) stores them and closes the
// sheet. The weight and length fields refuse anything but digits and one decimal point as they
// are typed, and show the journal's limits. Title, date, position and photos are not edited here.
// A save the journal refuses shows its message and leaves the sheet open with what was typed.
//   EditCatchSheet { catchId: id }   (opened with open(); destroys itself when closed)
BottomSheet {
    id: sheet
    objectName: "edit_catch_sheet"
    scrollControlled: true
    destroyOnClose: true

    property string catchId: ""

    function save() {
        st.save(species.text, weight.text, length.text, method.text, bait.text, rig.text, notes.text)
    }

    EditCatchState {
        id: st
        catches: Catches
        catchId: sheet.catchId
        settings: Settings
        onSaved: sheet.close()
        onFailed: (message) => Prompts.message(message)
    }
    onAboutToShow: {
        species.text = st.species
        weight.text = st.weight
        length.text = st.length
        method.text = st.method
        bait.text = st.bait
        rig.text = st.rig
        notes.text = st.notes
    }

    Text {
        objectName: "edit_catch_title"
        text: "Edit Catch"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }
    AppTextField {
        id: species
        objectName: "edit_catch_species"
        Layout.fillWidth: true
        label: "Species"
        onAccepted: sheet.save()
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AppTextField {
            id: weight
            objectName: "edit_catch_weight"
            Layout.fillWidth: true
            label: "Weight"
            suffixText: st.weightSuffix
            errorText: st.weightError(text)
            input.validator: RegularExpressionValidator { regularExpression: /^\d*\.?\d*$/ }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onAccepted: sheet.save()
        }
        AppTextField {
            id: length
            objectName: "edit_catch_length"
            Layout.fillWidth: true
            label: "Length"
            suffixText: st.lengthSuffix
            errorText: st.lengthError(text)
            input.validator: RegularExpressionValidator { regularExpression: /^\d*\.?\d*$/ }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onAccepted: sheet.save()
        }
    }
    AppTextField {
        id: method
        objectName: "edit_catch_method"
        Layout.fillWidth: true
        label: "Method"
        onAccepted: sheet.save()
    }
    AppTextField {
        id: bait
        objectName: "edit_catch_bait"
        Layout.fillWidth: true
        label: "Bait"
        onAccepted: sheet.save()
    }
    AppTextField {
        id: rig
        objectName: "edit_catch_rig"
        Layout.fillWidth: true
        label: "Rig"
        onAccepted: sheet.save()
    }
    NotesField {
        id: notes
        objectName: "edit_catch_notes"
        Layout.fillWidth: true
        label: "Notes"
        minimumLines: 3
        maximumLines: 3
    }
    FilledButton {
        objectName: "edit_catch_save"
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: "Save"
        loading: st.saving
        onClicked: sheet.save()
    }
}
