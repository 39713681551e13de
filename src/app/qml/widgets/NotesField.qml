import QtQuick
import Lunkerlog

// A filled multi-line text field: a floating label over a text that grows from `minimumLines` to
// `maximumLines` lines and scrolls beyond them. Enter adds a line. `capitalization` ("sentences",
// "words" or "none") writes the first letter typed of each sentence or word in upper case.
FocusScope {
    id: root

    property string label: ""
    property alias text: area.text
    property int minimumLines: 1
    property int maximumLines: 3
    property string capitalization: "none"
    property int _previousLength: 0
    property bool _capitalizing: false
    readonly property alias input: area

    readonly property real _lineHeight: Math.ceil(area.font.pixelSize * 1.4)
    readonly property real _textHeight: Math.min(Math.max(area.contentHeight, minimumLines * _lineHeight),
                                                 maximumLines * _lineHeight)
    readonly property bool _floating: area.activeFocus || area.text.length > 0

    implicitWidth: 280
    implicitHeight: container.height
    activeFocusOnTab: true

    Rectangle {
        id: container
        width: parent.width
        height: Math.max(56, root._textHeight + 34)
        radius: 4
        color: Theme.colors.surfaceContainerHighest
        clip: true

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        TapHandler {
            onTapped: area.forceActiveFocus()
        }

        Text {
            x: 16
            y: root._floating ? 8 : (56 - height) / 2
            width: parent.width - 32
            text: root.label
            font.family: Typography.family
            font.pixelSize: root._floating ? Typography.bodySmall.pixelSize : Typography.bodyLarge.pixelSize
            color: area.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            elide: Text.ElideRight
        }

        Flickable {
            id: flick
            x: 16
            y: 26
            width: parent.width - 32
            height: root._textHeight
            contentWidth: width
            contentHeight: area.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            opacity: root._floating ? 1 : 0

            TextEdit {
                id: area
                objectName: "text_input"
                width: flick.width
                focus: true
                wrapMode: TextEdit.Wrap
                font: Typography.bodyLarge
                color: Theme.colors.onSurface
                selectByMouse: true
                selectionColor: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.35)
                onTextChanged: {
                    const previous = root._previousLength
                    root._previousLength = length
                    if (root._capitalizing || root.capitalization === "none" || !activeFocus)
                        return
                    const at = TextRules.capitalIndex(root.capitalization, text, previous, cursorPosition)
                    if (at < 0)
                        return
                    const upper = text.charAt(at).toUpperCase()
                    root._capitalizing = true
                    remove(at, at + 1)
                    insert(at, upper)
                    root._capitalizing = false
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < flick.contentY)
                        flick.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: area.activeFocus ? 2 : 1
            color: area.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
    }
}
