import QtQuick
import QtTest
import CycleProbe

TestCase {
    name: "CyclicDependency"
    function test_singletonsLoad() {
        compare(First.name, "first")
        compare(Second.name, "second")
    }
}
