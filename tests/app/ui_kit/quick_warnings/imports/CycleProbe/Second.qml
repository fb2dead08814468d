pragma Singleton
import QtQuick
import CycleProbe

QtObject {
    readonly property string name: "second"
}
