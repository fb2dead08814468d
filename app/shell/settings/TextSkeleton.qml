import QtQuick
import Dorvo.UiKit

// A loading placeholder in the shape of a line of text: the text's box, filled with a sweeping
// highlight instead of the letters.
Item {
    id: skeleton
    /// The text whose shape the placeholder takes.
    property string shapeText
    /// Its text style.
    property var textStyle: Theme.text.caption12Medium

    objectName: "textSkeleton"
    implicitWidth: shape.implicitWidth
    implicitHeight: shape.implicitHeight

    AppText {
        id: shape
        text: skeleton.shapeText
        textStyle: skeleton.textStyle
        color: "transparent"
    }
    Shimmer {
        width: shape.implicitWidth
        height: shape.implicitHeight
    }
}
