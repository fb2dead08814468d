#include <dorvo/engine/script_runtime.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <ctime>

namespace {

void setDefault(const char *name, const QByteArray &value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

// ctest's discovery of GoogleTest cases drops all but the first entry of an environment list, so
// every binary sets the headless environment itself; a value given from outside still wins.
void setTestEnvironment(const char *argv0)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QT_QUICK_BACKEND", "software");
    setDefault("QT_QUICK_CONTROLS_STYLE", "Basic");
    setDefault("TZ", "UTC");
    tzset();
    // Test binaries live in <build>/bin, our QML modules in <build>/qml.
    const QString qml = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteDir().filePath(QStringLiteral("../qml"));
    setDefault("QML_IMPORT_PATH", QDir::cleanPath(qml).toLocal8Bit());
}

}  // namespace

// One QApplication for the whole binary: widgets, QML and network code all need one.
int main(int argc, char **argv)
{
    setTestEnvironment(argv[0]);
    dorvo::engine::keepScriptEnginesInterruptible();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
