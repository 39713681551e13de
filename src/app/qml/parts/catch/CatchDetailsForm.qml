import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The catch details: title, species, weight and length in the user's units, method, bait, rig and
// notes, and a full-width save button labelled `buttonLabel`. save() emits saved(input) with the
// CatchInput as a map (weight in grams, length in millimetres), or does nothing while the title is
// empty. The drop-downs' values start absent each time the form is made. The weight and length
// fields show the journal's limits as they are typed; `errorText` (why the last save failed) is
// shown above the button, and `busy` shows the button working.
ColumnLayout {
    id: form

    property string buttonLabel: "Save Catch"
    property string errorText: ""
    property bool busy: false
    signal saved(var input)

    function save() {
        const input = st.save(title.text, weight.text, length.text, notes.text)
        if (input !== undefined)
            form.saved(input)
    }

    spacing: 12

    CatchFormState {
        id: st
        settings: Settings
        catches: Catches
        platform: Platform
    }

    AppTextField {
        id: title
        objectName: "catch_title_field"
        Layout.fillWidth: true
        label: "Title"
        text: "New Catch"
        capitalization: "words"
        onAccepted: form.save()
    }

    SearchableDropdown {
        objectName: "catch_species"
        key: "catch_species"
        Layout.fillWidth: true
        label: "Species"
        options: st.speciesOptions
        extraOptions: st.speciesExtras
        value: st.species
        onValueChosen: (text) => st.species = text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AppTextField {
            id: weight
            objectName: "catch_weight_field"
            Layout.fillWidth: true
            label: "Weight"
            suffixText: st.weightSuffix
            errorText: st.weightError(text)
            input.validator: RegularExpressionValidator { regularExpression: st.numberPattern }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onAccepted: form.save()
        }
        AppTextField {
            id: length
            objectName: "catch_length_field"
            Layout.fillWidth: true
            label: "Length"
            suffixText: st.lengthSuffix
            errorText: st.lengthError(text)
            input.validator: RegularExpressionValidator { regularExpression: st.numberPattern }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onAccepted: form.save()
        }
    }

    SearchableDropdown {
        key: "catch_method"
        Layout.fillWidth: true
        label: "Method"
        options: st.methodOptions
        extraOptions: st.methodExtras
        value: st.method
        onValueChosen: (text) => st.method = text
    }
    SearchableDropdown {
        key: "catch_bait"
        Layout.fillWidth: true
        label: "Bait"
        options: st.baitOptions
        extraOptions: st.baitExtras
        value: st.bait
        onValueChosen: (text) => st.bait = text
    }
    SearchableDropdown {
        key: "catch_rig"
        Layout.fillWidth: true
        label: "Rig"
        options: st.rigOptions
        extraOptions: st.rigExtras
        value: st.rig
        onValueChosen: (text) => st.rig = text
    }

    NotesField {
        id: notes
        objectName: "catch_notes_field"
        Layout.fillWidth: true
        label: "Notes"
        minimumLines: 1
        maximumLines: 3
        capitalization: "sentences"
    }

    Text {
        objectName: "catch_form_error"
        Layout.fillWidth: true
        visible: form.errorText !== ""
        text: form.errorText
        font: Typography.bodyMedium
        color: Theme.colors.error
        wrapMode: Text.Wrap
    }

    FilledButton {
        objectName: "catch_save_button"
        Layout.fillWidth: true
        Layout.topMargin: 4
        iconName: "save"
        text: form.buttonLabel
        loading: form.busy
        onClicked: form.save()
    }
}
