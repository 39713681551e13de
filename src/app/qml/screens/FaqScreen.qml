import QtQuick
import QtQuick.Layouts
import Lunkerlog

// FAQ: nine questions; each expands to show its answer.
AppPage {
    id: page
    objectName: "faqScreen"
    title: "FAQ"
    maxContentWidth: 720
    contentSpacing: 0

    // Which entries are open (the tour opens two).
    property var expanded: ({})
    function setExpanded(index, open) {
        const next = Object.assign({}, expanded)
        next[index] = open
        expanded = next
    }

    readonly property var entries: [
        { q: "Where are my photos and catches stored?",
          a: "Your photos and catch records are stored locally on your device, inside the library folder you choose when you first set up the app. They are never uploaded to any server. Because your data lives only on your device, it's your responsibility to back up your library folder if you want to keep your photos and catch history safe." },
        { q: "Does the app work without an internet connection?",
          a: "Yes. Logging catches, browsing trips, and viewing your library all work fully offline. Map tiles and historical weather data require an internet connection the first time they're fetched, and map tiles can be disabled in Settings to save bandwidth." },
        { q: "How does the app get the location for my catches?",
          a: "When you import a photo, the app reads GPS coordinates embedded in the photo's EXIF metadata. No manual entry is needed if your camera or phone was recording location at the time you took the photo." },
        { q: "What happens to photos that don't have GPS data?",
          a: "Photos without location information become \"pending photos.\" You can review them in the app and assign a venue manually before they become full catch entries." },
        { q: "How are my catches matched to venues?",
          a: "The app checks each catch's GPS coordinates against venue boundary polygons. If the point falls inside a venue's boundary, it's matched automatically. If no boundary matches, the app picks the nearest venue within about 2 km." },
        { q: "Can I create my own fishing venues?",
          a: "Yes. You can create custom venues by entering a name, location, and water type. For area-type venues like lakes and reservoirs, the app can fetch boundary data from OpenStreetMap so the venue appears with an accurate shape on the map." },
        { q: "Can I use metric or imperial units?",
          a: "Yes. Open Settings and choose between metric (kilograms, centimetres) or imperial (pounds, inches). The setting applies to every weight and length displayed in the app." },
        { q: "How do I back up my fishing data?",
          a: "Because the app stores everything in your chosen library folder, you can back it up with any standard tool — copy it to an external drive, sync it with a cloud backup service, or include it in your device backup. The app does not perform any automatic cloud backup on your behalf." },
        { q: "Where does weather data come from?",
          a: "Historical weather data — temperature, wind, precipitation, humidity, and pressure — is fetched by date and location from Open-Meteo, a free open weather service. Weather is retrieved once per trip and stored alongside the trip record." }
    ]

    Repeater {
        model: page.entries
        ColumnLayout {
            id: entry
            required property var modelData
            required property int index
            readonly property bool open: page.expanded[index] === true
            objectName: "faq_entry_" + index
            Layout.fillWidth: true
            spacing: 0

            Divider {
                Layout.fillWidth: true
                visible: entry.index > 0
            }
            ListItem {
                objectName: "faq_question_" + entry.index
                Layout.fillWidth: true
                implicitHeight: Math.max(56, questionText.implicitHeight + 24)
                text: ""
                onClicked: page.setExpanded(entry.index, !entry.open)
                contentItem: RowLayout {
                    spacing: 16
                    Text {
                        id: questionText
                        objectName: "faq_question_text"
                        Layout.fillWidth: true
                        text: entry.modelData.q
                        font: Typography.titleSmall
                        color: Theme.colors.onSurface
                        wrapMode: Text.Wrap
                    }
                    Icon {
                        name: entry.open ? "expand_less" : "expand_more"
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
            Text {
                objectName: "faq_answer_" + entry.index
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                visible: entry.open
                text: entry.modelData.a
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
                lineHeight: 1.5
                wrapMode: Text.Wrap
            }
        }
    }
}
