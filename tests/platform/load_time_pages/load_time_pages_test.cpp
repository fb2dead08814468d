#include <dorvo/load_time_pages/load_time_pages.h>

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace dorvo {
namespace {

using load_time_pages::AddressRange;

// Whether the page at `address` is mapped into this process (the "present" bit of its entry).
bool pagePresent(quintptr address)
{
    const int pagemap = open("/proc/self/pagemap", O_RDONLY);
    if (pagemap < 0)
        return true;
    std::uint64_t entry = 0;
    const auto page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    const bool read = pread(pagemap, &entry, sizeof entry, static_cast<off_t>(address / page * sizeof entry)) ==
                      static_cast<ssize_t>(sizeof entry);
    close(pagemap);
    return !read || (entry >> 63) != 0;
}

// The addresses the file at `path` is mapped at, from its first to its last mapping.
AddressRange mappingOf(const char *path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    AddressRange whole{~quintptr(0), 0};
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (!line.endsWith(path))
            continue;
        const QList<QByteArray> bounds = line.left(line.indexOf(' ')).split('-');
        whole.begin = std::min<quintptr>(whole.begin, bounds[0].toULongLong(nullptr, 16));
        whole.end = std::max<quintptr>(whole.end, bounds[1].toULongLong(nullptr, 16));
    }
    return whole;
}

// The pages of `ranges` lie in `mapping`, and most of them are no longer mapped; returns their
// bytes. Not all: the page cache may hold a file in blocks of several pages, and a block that
// straddles the end of a table stays while its other pages are mapped.
quintptr expectGivenBack(const std::vector<AddressRange> &ranges, const AddressRange &mapping)
{
    const auto page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    quintptr bytes = 0;
    int pages = 0;
    int stillMapped = 0;
    for (const AddressRange &range : ranges) {
        EXPECT_GE(range.begin, mapping.begin);
        EXPECT_LE(range.end, mapping.end);
        bytes += range.end - range.begin;
        for (quintptr address = range.begin; address < range.end; address += page) {
            ++pages;
            stillMapped += pagePresent(address) ? 1 : 0;
        }
    }
    EXPECT_LE(stillMapped * 2, pages) << stillMapped << " of " << pages << " pages given back are still mapped";
    return bytes;
}

TEST(LoadTimePagesTest, ALibraryLoadedSinceTheLastPassGivesBackItsRelocationTablesOnceAndStillWorks)
{
    // Everything loaded with the test program first, so the library below is the only new object.
    if (load_time_pages::releaseRelocationTables().unsupported)
        GTEST_SKIP() << "this kernel has no MADV_PAGEOUT";
    EXPECT_EQ(load_time_pages::releaseRelocationTables().objects, 0);

    const quint64 loadedBefore = load_time_pages::loadedObjectCount();
    void *library = dlopen(DORVO_RELOCATION_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_GT(load_time_pages::loadedObjectCount(), loadedBefore);
    const AddressRange mapping = mappingOf(DORVO_RELOCATION_FIXTURE);
    ASSERT_LT(mapping.begin, mapping.end);

    const load_time_pages::ReleasedTables released = load_time_pages::releaseRelocationTables();
    EXPECT_EQ(released.objects, 1);
    // 16384 relocations of 24 bytes, less the partial pages at both ends.
    EXPECT_GE(expectGivenBack(released.ranges, mapping), 376u * 1024);

    // The relocated table lives elsewhere and is intact.
    const auto table = static_cast<const void *const *>(dlsym(library, "dorvo_fixture_table"));
    const auto entries = reinterpret_cast<int (*)()>(dlsym(library, "dorvo_fixture_entries"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries(), 16384);
    EXPECT_EQ(table[16383], reinterpret_cast<const void *>(&std::strncmp));

    EXPECT_EQ(load_time_pages::releaseRelocationTables().objects, 0);
    dlclose(library);
}

TEST(LoadTimePagesTest, ALibraryBoundAtLoadGivesBackItsSymbolTablesAndItsNamesStillResolve)
{
    if (load_time_pages::releaseRelocationTables().unsupported)
        GTEST_SKIP() << "this kernel has no MADV_PAGEOUT";
    void *library = dlopen(DORVO_SYMBOL_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    void *function = dlsym(library, "dorvo_fixture_function_d999");
    ASSERT_NE(function, nullptr);
    // Every name looked up once, so that the tables are resident in whole before they go back.
    for (const char group : {'a', 'b', 'c', 'd'}) {
        for (int number = 0; number < 1000; ++number) {
            const QByteArray name = "dorvo_fixture_function_" + QByteArray(1, group) + QByteArray::number(number).rightJustified(3, '0');
            ASSERT_NE(dlsym(library, name.constData()), nullptr) << name.constData();
        }
    }

    const load_time_pages::ReleasedTables released = load_time_pages::releaseSymbolTables(function);
    EXPECT_EQ(released.objects, 1);
    // Four thousand names of about 30 bytes, their symbols of 24, versions of 2 and hash entries of 4.
    EXPECT_GE(expectGivenBack(released.ranges, mappingOf(DORVO_SYMBOL_FIXTURE)), 200u * 1024);

    // Looked up again, the names come back from the file.
    EXPECT_EQ(dlsym(library, "dorvo_fixture_function_d999"), function);
    EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(library, "dorvo_fixture_function_a000"))(), 1);
    dlclose(library);
}

TEST(LoadTimePagesTest, ALazilyBoundLibraryKeepsItsSymbolTables)
{
    void *library = dlopen(DORVO_LAZY_RELOCATION_FIXTURE, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const load_time_pages::ReleasedTables released =
        load_time_pages::releaseSymbolTables(dlsym(library, "dorvo_fixture_function_a000"));
    EXPECT_EQ(released.objects, 1);
    EXPECT_TRUE(released.ranges.empty());
    dlclose(library);
}

}  // namespace
}  // namespace dorvo
