import QtQuick
import Dorvo.UiKit.Base

// A short vertical divider: 20 high, 2 thick, centred in its width (default 24).
Item {
    implicitWidth: 24
    implicitHeight: 20
    Rectangle { anchors.centerIn: parent; width: 2; height: 20; color: Theme.colors.outline }
}
