#include <dorvo/engine/engine_api.h>

#include "app_modules.h"

#include <cstring>

// Links against App's exported library and calls into it; exits 0 when both resolve.
int main()
{
    dorvo::app::importQmlModules();
    return std::strcmp(kDorvoAppEntrySymbol, "dorvo_app_main") == 0 ? 0 : 1;
}
