#include <cstring>

// Pointers to functions of the C library: one relocation each that the dynamic linker resolves by
// name and that no linker can pack, 16384 of them in 384 KiB of relocation table.
#define DORVO_F4 reinterpret_cast<const void *>(&std::strlen), reinterpret_cast<const void *>(&std::strcmp), \
                 reinterpret_cast<const void *>(&std::memcmp), reinterpret_cast<const void *>(&std::strncmp)
#define DORVO_F16 DORVO_F4, DORVO_F4, DORVO_F4, DORVO_F4
#define DORVO_F64 DORVO_F16, DORVO_F16, DORVO_F16, DORVO_F16
#define DORVO_F256 DORVO_F64, DORVO_F64, DORVO_F64, DORVO_F64
#define DORVO_F1024 DORVO_F256, DORVO_F256, DORVO_F256, DORVO_F256

extern "C" __attribute__((visibility("default"))) const void *const dorvo_fixture_table[] = {
    DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024,
    DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024, DORVO_F1024};

extern "C" __attribute__((visibility("default"))) int dorvo_fixture_entries()
{
    return static_cast<int>(sizeof(dorvo_fixture_table) / sizeof(dorvo_fixture_table[0]));
}

// Four thousand exported functions: a symbol table and a table of names of dozens of pages each.
#define DORVO_FN(n) \
    extern "C" __attribute__((visibility("default"))) int dorvo_fixture_function_##n() { return 1; }
#define DORVO_FN10(p) DORVO_FN(p##0) DORVO_FN(p##1) DORVO_FN(p##2) DORVO_FN(p##3) DORVO_FN(p##4) \
    DORVO_FN(p##5) DORVO_FN(p##6) DORVO_FN(p##7) DORVO_FN(p##8) DORVO_FN(p##9)
#define DORVO_FN100(p) DORVO_FN10(p##0) DORVO_FN10(p##1) DORVO_FN10(p##2) DORVO_FN10(p##3) DORVO_FN10(p##4) \
    DORVO_FN10(p##5) DORVO_FN10(p##6) DORVO_FN10(p##7) DORVO_FN10(p##8) DORVO_FN10(p##9)
#define DORVO_FN1000(p) DORVO_FN100(p##0) DORVO_FN100(p##1) DORVO_FN100(p##2) DORVO_FN100(p##3) \
    DORVO_FN100(p##4) DORVO_FN100(p##5) DORVO_FN100(p##6) DORVO_FN100(p##7) DORVO_FN100(p##8) DORVO_FN100(p##9)
DORVO_FN1000(a) DORVO_FN1000(b) DORVO_FN1000(c) DORVO_FN1000(d)
