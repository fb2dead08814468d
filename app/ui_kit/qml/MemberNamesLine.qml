import QtQuick
import Dorvo.UiKit.Base

// One line of member names that fits its width: "A, B, +3", or "Empty" for none.
AppText {
    id: root
    /// The names.
    property var names: []

    textStyle: Theme.text.caption12Medium
    color: Theme.colors.textSecondary
    maximumLineCount: 1
    text: KitUtils.fitNames(names, width, Theme.text.caption12Medium.font, KitTexts.texts.empty)
}
