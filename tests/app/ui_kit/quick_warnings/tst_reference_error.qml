import QtQuick
import QtTest

// A binding that names something that does not exist. The test function passes; the warning
// alone must fail the run.
Item {
    id: root
    property int size: missingName + 1

    TestCase {
        name: "ReferenceError"
        function test_rootIsBuilt() { compare(root.size, 0) }
    }
}
