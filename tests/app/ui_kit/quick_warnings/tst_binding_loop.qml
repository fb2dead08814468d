import QtQuick
import QtTest

// Two sizes bound to each other, built while a test function runs.
Item {
    id: root

    Component {
        id: looping
        Item {
            width: height + 1
            height: width + 1
        }
    }

    TestCase {
        name: "BindingLoop"
        function test_objectIsBuilt() {
            const item = looping.createObject(root)
            verify(item !== null)
            wait(10)
        }
    }
}
