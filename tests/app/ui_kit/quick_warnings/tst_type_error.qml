import QtQuick
import QtTest

// A signal handler that reads a property of null, after the tests have started logging.
Item {
    id: root
    property var source: null
    property bool fired: false

    Timer {
        interval: 0
        running: true
        onTriggered: {
            root.fired = true
            root.source.length
        }
    }

    TestCase {
        name: "TypeError"
        function test_handlerRan() { tryVerify(() => root.fired, 2000) }
    }
}
