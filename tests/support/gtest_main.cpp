#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for the whole binary: widgets, QML and network code all need one, and the
// offscreen platform (set by ctest) keeps it headless.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
