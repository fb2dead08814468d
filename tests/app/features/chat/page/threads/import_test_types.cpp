#include <QtQml/qqmlextensionplugin.h>

// The thread views' bench module is a static plugin of the test binary.
Q_IMPORT_QML_PLUGIN(Dorvo_Chat_Threads_TestingPlugin)
