#include <cstring>

// Pointers to functions of the C library: one relocation each that the dynamic linker resolves by
// name and that no linker can pack, 4096 of them in 96 KiB of relocation table.
#define DORVO_F4 reinterpret_cast<const void *>(&std::strlen), reinterpret_cast<const void *>(&std::strcmp), \
                 reinterpret_cast<const void *>(&std::memcmp), reinterpret_cast<const void *>(&std::strncmp)
#define DORVO_F16 DORVO_F4, DORVO_F4, DORVO_F4, DORVO_F4
#define DORVO_F64 DORVO_F16, DORVO_F16, DORVO_F16, DORVO_F16
#define DORVO_F256 DORVO_F64, DORVO_F64, DORVO_F64, DORVO_F64
#define DORVO_F1024 DORVO_F256, DORVO_F256, DORVO_F256, DORVO_F256

extern "C" __attribute__((visibility("default"))) const void *const dorvo_fixture_table[] = {
    DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024};

extern "C" __attribute__((visibility("default"))) int dorvo_fixture_entries()
{
    return static_cast<int>(sizeof(dorvo_fixture_table) / sizeof(dorvo_fixture_table[0]));
}
