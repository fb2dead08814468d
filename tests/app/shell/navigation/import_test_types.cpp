#include <QtQml/qqmlextensionplugin.h>

// The navigation tests' fixture module is a static plugin of the test binary.
Q_IMPORT_QML_PLUGIN(Dorvo_Shell_Navigation_TestingPlugin)
