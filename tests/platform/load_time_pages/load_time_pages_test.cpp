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

// The pages of `ranges` lie in `mapping` and none is mapped any more; returns their bytes.
quintptr expectGivenBack(const std::vector<AddressRange> &ranges, const AddressRange &mapping)
{
    quintptr bytes = 0;
    for (const AddressRange &range : ranges) {
        EXPECT_GE(range.begin, mapping.begin);
        EXPECT_LE(range.end, mapping.end);
        bytes += range.end - range.begin;
        for (quintptr page = range.begin; page < range.end; page += static_cast<quintptr>(sysconf(_SC_PAGESIZE)))
            EXPECT_FALSE(pagePresent(page)) << "page at " << std::hex << page << " is still mapped";
    }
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
    // 4096 relocations of 24 bytes, less the partial pages at both ends.
    EXPECT_GE(expectGivenBack(released.ranges, mapping), 88u * 1024);

    // The relocated table lives elsewhere and is intact.
    const auto table = static_cast<const void *const *>(dlsym(library, "dorvo_fixture_table"));
    const auto entries = reinterpret_cast<int (*)()>(dlsym(library, "dorvo_fixture_entries"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries(), 4096);
    EXPECT_EQ(table[4095], reinterpret_cast<const void *>(&std::strncmp));

    EXPECT_EQ(load_time_pages::releaseRelocationTables().objects, 0);
    dlclose(library);
}

TEST(LoadTimePagesTest, ALibraryBoundAtLoadGivesBackItsSymbolTablesAndItsNamesStillResolve)
{
    if (load_time_pages::releaseRelocationTables().unsupported)
        GTEST_SKIP() << "this kernel has no MADV_PAGEOUT";
    void *library = dlopen(DORVO_RELOCATION_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    void *function = dlsym(library, "dorvo_fixture_function_j99");
    ASSERT_NE(function, nullptr);

    const load_time_pages::ReleasedTables released = load_time_pages::releaseSymbolTables(function);
    EXPECT_EQ(released.objects, 1);
    // A thousand names of about 30 bytes, their symbols of 24 and hash entries of 4.
    EXPECT_GE(expectGivenBack(released.ranges, mappingOf(DORVO_RELOCATION_FIXTURE)), 40u * 1024);

    // Looked up again, the names come back from the file.
    EXPECT_EQ(dlsym(library, "dorvo_fixture_function_j99"), function);
    EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(library, "dorvo_fixture_function_a00"))(), 1);
    dlclose(library);
}

TEST(LoadTimePagesTest, ALazilyBoundLibraryKeepsItsSymbolTables)
{
    void *library = dlopen(DORVO_LAZY_RELOCATION_FIXTURE, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const load_time_pages::ReleasedTables released =
        load_time_pages::releaseSymbolTables(dlsym(library, "dorvo_fixture_function_a00"));
    EXPECT_EQ(released.objects, 1);
    EXPECT_TRUE(released.ranges.empty());
    dlclose(library);
}

}  // namespace
}  // namespace dorvo
