import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The "Sun & Moon" card on fixed days, for review and the tour: Galway on the full moon of
// 18 September 2024 with three catches, and Tromsø in the polar night.
AppPage {
    id: page
    objectName: "sun_moon_demo"
    title: "Sun & Moon"

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16
        SunMoonCard {
            objectName: "sun_moon_demo_galway"
            Layout.fillWidth: true
            date: new Date(2024, 8, 18, 12, 0)
            latitude: 53.2707
            longitude: -9.0568
            catches: [
                { title: "Pike, 4.2 kg", date: new Date(2024, 8, 18, 7, 10) },
                { title: "Perch", date: new Date(2024, 8, 18, 13, 40) },
                { title: "Pike, 2.9 kg", date: new Date(2024, 8, 18, 16, 5) }
            ]
        }
        SunMoonCard {
            objectName: "sun_moon_demo_tromso"
            Layout.fillWidth: true
            date: new Date(2024, 11, 21, 12, 0)
            latitude: 69.6492
            longitude: 18.9553
        }
    }
}
