pragma Singleton
import QtQuick
import CycleProbe

// Two singletons of one module that import that module: the pattern the runner must reject.
QtObject {
    readonly property string name: "first"
}
