#include "app_modules.h"

// Static QML modules only register their types once their plugin is pulled into the link; the
// list of Q_IMPORT_QML_PLUGIN lines is written from App's module list.
#include "app_qml_plugins.h"

namespace dorvo::app {

void importQmlModules()
{
    // The Q_IMPORT_QML_PLUGIN lines above do the work at load time; this function gives callers
    // (tests, the entry point) a symbol that keeps this translation unit in the link.
}

}  // namespace dorvo::app
