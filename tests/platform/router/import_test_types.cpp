#include <QtQml/qqmlextensionplugin.h>

// The view tests' router module is a static plugin of the test binary.
Q_IMPORT_QML_PLUGIN(Dorvo_Router_TestingPlugin)
