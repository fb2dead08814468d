import QtQuick
import QtQuick.Shapes
import Dorvo.UiKit
import Dorvo.Shell.Login

// The mascot: a round character on a fixed 500 × 500 artboard, drawn "contain"-fitted into its
// 100 × 100 box. Its pupils look at the artboard point the eye tracking gives for the pointer.
Item {
    id: mascot

    /// The artboard's bounds in its own units.
    readonly property rect artboard: Qt.rect(0, 0, 500, 500)
    /// True once the drawing is ready; pointer movements before change nothing.
    readonly property bool loaded: drawing.status === Loader.Ready
    /// The artboard point the eyes look at.
    property point lookAt: Qt.point(250, 250)
    /// False until the pointer has been seen: the eyes look straight ahead.
    property bool looking: false

    /// Turns the eyes towards a pointer at `scenePoint` (window coordinates).
    function trackPointer(scenePoint) {
        const local = mapFromItem(null, scenePoint.x, scenePoint.y)
        const target = MascotGeometry.eyeTarget(loaded, width, height, Qt.point(local.x, local.y), artboard)
        if (target === undefined)
            return
        lookAt = target
        looking = true
    }

    implicitWidth: 100
    implicitHeight: 100

    Loader {
        id: drawing
        anchors.fill: parent
        asynchronous: true
        // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
        // inside it, though the component is only built in this file's context.
        // qmllint disable unqualified
        sourceComponent: Item {
            readonly property real fit: Math.min(width / mascot.artboard.width, height / mascot.artboard.height)
            Item {
                id: board
                width: mascot.artboard.width
                height: mascot.artboard.height
                x: (parent.width - width * parent.fit) / 2
                y: (parent.height - height * parent.fit) / 2
                scale: parent.fit
                transformOrigin: Item.TopLeft

                Rectangle {   // body
                    x: 40; y: 60; width: 420; height: 420; radius: 210
                    color: Theme.colors.primary
                }
                Rectangle {   // belly
                    x: 140; y: 300; width: 220; height: 160; radius: 80
                    color: Qt.lighter(Theme.colors.primary, 1.25)
                }
                Rectangle {   // antenna
                    x: 244; y: 14; width: 12; height: 60; radius: 6
                    color: Theme.colors.primary
                }
                Rectangle {
                    x: 228; y: 0; width: 44; height: 44; radius: 22
                    color: Theme.colors.accentYellow
                }
                Repeater {
                    model: [Qt.point(180, 220), Qt.point(320, 220)]
                    delegate: Item {
                        id: eye
                        required property point modelData
                        required property int index
                        readonly property real dx: mascot.lookAt.x - modelData.x
                        readonly property real dy: mascot.lookAt.y - modelData.y
                        readonly property real distance: Math.sqrt(dx * dx + dy * dy)
                        // The pupil moves towards the target, at most to the eye's rim.
                        readonly property real reach: mascot.looking && distance > 0 ? Math.min(26, distance * 0.25) / distance : 0
                        x: modelData.x
                        y: modelData.y
                        Rectangle {
                            x: -52; y: -56; width: 104; height: 112; radius: 52
                            color: "#FFFFFF"
                        }
                        Rectangle {
                            objectName: eye.index === 0 ? "leftPupil" : "rightPupil"
                            width: 48; height: 48; radius: 24
                            x: -24 + eye.dx * eye.reach
                            y: -24 + eye.dy * eye.reach
                            color: "#1C1D22"
                            Rectangle { x: 10; y: 9; width: 14; height: 14; radius: 7; color: "#FFFFFF" }
                        }
                    }
                }
                Rectangle { x: 100; y: 300; width: 50; height: 26; radius: 13; color: "#F6A3B5"; opacity: 0.8 }
                Rectangle { x: 350; y: 300; width: 50; height: 26; radius: 13; color: "#F6A3B5"; opacity: 0.8 }
                Shape {   // smile
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: "#1C1D22"
                        strokeWidth: 12
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        startX: 205; startY: 320
                        PathArc { x: 295; y: 320; radiusX: 60; radiusY: 50; direction: PathArc.Counterclockwise }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
