#include "app_modules.h"

#include <QtQml/qqmlextensionplugin.h>

// Static QML modules only register their types once their plugin is pulled into the link.
Q_IMPORT_QML_PLUGIN(Dorvo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_StatePlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_FormsPlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_UiKit_BasePlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_UiKitPlugin)

namespace dorvo::app {

void importQmlModules()
{
    // The Q_IMPORT_QML_PLUGIN lines above do the work at load time; this function gives callers
    // (tests, the entry point) a symbol that keeps this translation unit in the link.
}

}  // namespace dorvo::app
