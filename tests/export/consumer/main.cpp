#include <dorvo/api.h>
#include <dorvo/engine/engine_api.h>

#include "app_modules.h"

#include <cstdio>
#include <cstring>

// Uses App's exported library the way an outside tool would: its C++ API through its public
// headers, resolved from libdorvo_app.so at link time.
int main()
{
    dorvo::app::importQmlModules();
    if (std::strcmp(kDorvoAppEntrySymbol, "dorvo_app_main") != 0)
        return 1;

    using namespace dorvo::api;
    const auto group = GroupLightDto::create([](GroupLightDtoBuilder &b) { b.setId("g1").setName("Sales"); });
    const auto json = apiJsonSerializers().serialize(group);
    const auto back = apiJsonSerializers().deserialize<GroupLightDto>(json);
    if (!(back == group)) {
        std::fprintf(stderr, "round trip changed the value: %s\n", json.dump().c_str());
        return 2;
    }
    return 0;
}
