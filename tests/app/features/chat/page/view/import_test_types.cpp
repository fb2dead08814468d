#include <QtQml/qqmlextensionplugin.h>

// The chat page tests' bench module is a static plugin of the test binary.
Q_IMPORT_QML_PLUGIN(Dorvo_Chat_Page_TestingPlugin)
