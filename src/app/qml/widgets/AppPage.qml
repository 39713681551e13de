import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The frame every page is built on, top to bottom:
// - a title bar: a back button (shown on the page stack, or when `showBack` is set), the title,
//   and the `actions` at its right end;
// - `headerItems`: full-width items under the title bar (progress bars, banners);
// - the content: a column centred in a box no wider than `maxContentWidth`, scrolled when taller
//   than the page (a ScrollingColumn; children use the Layout attached properties);
// - `footerItems`: full-width items under the content (a main button).
// The back button calls goBack(): on the page stack it pops this page, elsewhere it emits
// backRequested().
FocusScope {
    id: page

    property string title: ""
    property bool titleBarVisible: true
    property bool showBack: StackView.view !== null
    property bool backEnabled: true
    property string backObjectName: "page_back"
    property color backgroundColor: Theme.colors.surface

    property alias actions: actionRow.data
    property alias headerItems: headerColumn.data
    property alias footerItems: footerColumn.data
    default property alias content: body.content

    property alias maxContentWidth: body.maxWidth
    property alias contentMargins: body.margins
    property alias contentVerticalMargins: body.verticalMargins
    property alias contentSpacing: body.spacing
    property alias scrollable: body.scrollable
    property alias centerVertically: body.centerVertically
    readonly property alias flickable: body

    signal backRequested()

    function goBack() {
        const view = StackView.view
        if (!view)
            backRequested()
        else if (view.popPage)
            view.popPage(page)
        else
            view.pop()
    }

    Rectangle {
        anchors.fill: parent
        color: page.backgroundColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "page_title_bar"
            visible: page.titleBarVisible
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 64
            Layout.leftMargin: 4
            Layout.rightMargin: 16
            spacing: 4
            IconButton {
                objectName: page.backObjectName
                visible: page.showBack
                enabled: page.backEnabled
                iconName: "arrow_back"
                toolTip: "Back"
                onClicked: page.goBack()
            }
            Text {
                objectName: "page_title"
                Layout.fillWidth: true
                Layout.leftMargin: page.showBack ? 0 : 12
                text: page.title
                elide: Text.ElideRight
                font: Typography.titleLarge
                color: Theme.colors.onSurface
            }
            RowLayout {
                id: actionRow
                Layout.fillWidth: false
                spacing: 4
            }
        }

        ColumnLayout {
            id: headerColumn
            Layout.fillWidth: true
            Layout.fillHeight: false
            // Said outright: when its last shown item hides, the page's layout otherwise keeps
            // the room it had (Qt 6.4).
            Layout.preferredHeight: implicitHeight
            spacing: 0
        }

        ScrollingColumn {
            id: body
            objectName: "page_content"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        ColumnLayout {
            id: footerColumn
            Layout.fillWidth: true
            Layout.fillHeight: false
            spacing: 0
        }
    }
}
