#include "dorvo/load_time_pages/load_time_pages.h"

#include <QLoggingCategory>
#include <QQuickWindow>

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_set>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdlib>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace dorvo::load_time_pages {

namespace {

Q_LOGGING_CATEGORY(lcLoadTimePages, "dorvo.load_time_pages")

#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)

struct Table {
    ElfW(Addr) address = 0;
    ElfW(Xword) size = 0;
};

struct Pass {
    std::unordered_set<quintptr> *seen = nullptr;
    bool bindNowForAll = false;
    quintptr pageSize = 4096;
    ReleasedTables *result = nullptr;
};

// Where a table the dynamic section names lies, if it lies inside one read-only loaded segment.
// glibc rewrites some of the section's entries in place to absolute addresses, others stay
// relative to the object's base: the reading that falls inside a segment is the right one.
std::optional<AddressRange> placeOf(const dl_phdr_info &info, const Table &table)
{
    if (table.address == 0 || table.size == 0)
        return std::nullopt;
    const ElfW(Addr) candidates[] = {table.address, table.address - info.dlpi_addr};
    for (const ElfW(Addr) offset : candidates) {
        for (int i = 0; i < info.dlpi_phnum; ++i) {
            const ElfW(Phdr) &segment = info.dlpi_phdr[i];
            if (segment.p_type != PT_LOAD || offset < segment.p_vaddr ||
                offset + table.size > segment.p_vaddr + segment.p_memsz)
                continue;
            // A table in a writable segment would be private data of this process, not file pages.
            if (segment.p_flags & PF_W)
                return std::nullopt;
            const quintptr begin = info.dlpi_addr + offset;
            return AddressRange{begin, begin + table.size};
        }
    }
    return std::nullopt;
}

int releaseObject(dl_phdr_info *info, size_t, void *data)
{
    Pass &pass = *static_cast<Pass *>(data);
    const ElfW(Dyn) *dynamic = nullptr;
    for (int i = 0; i < info->dlpi_phnum && !dynamic; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
    if (!dynamic || !pass.seen->insert(reinterpret_cast<quintptr>(dynamic)).second)
        return 0;
    ++pass.result->objects;

    Table relocations, plainRelocations, relativeRelocations, linkageRelocations;
    bool boundAtLoad = pass.bindNowForAll;
    for (const ElfW(Dyn) *entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_RELA: relocations.address = entry->d_un.d_ptr; break;
        case DT_RELASZ: relocations.size = entry->d_un.d_val; break;
        case DT_REL: plainRelocations.address = entry->d_un.d_ptr; break;
        case DT_RELSZ: plainRelocations.size = entry->d_un.d_val; break;
#ifdef DT_RELR
        case DT_RELR: relativeRelocations.address = entry->d_un.d_ptr; break;
        case DT_RELRSZ: relativeRelocations.size = entry->d_un.d_val; break;
#endif
        case DT_JMPREL: linkageRelocations.address = entry->d_un.d_ptr; break;
        case DT_PLTRELSZ: linkageRelocations.size = entry->d_un.d_val; break;
        case DT_BIND_NOW: boundAtLoad = true; break;
        case DT_FLAGS: boundAtLoad = boundAtLoad || (entry->d_un.d_val & DF_BIND_NOW); break;
        case DT_FLAGS_1: boundAtLoad = boundAtLoad || (entry->d_un.d_val & DF_1_NOW); break;
        default: break;
        }
    }
    // A lazily bound object reads its linkage relocations again at the first call of each function.
    std::array<Table, 4> tables{relocations, plainRelocations, relativeRelocations,
                                boundAtLoad ? linkageRelocations : Table{}};
    std::vector<AddressRange> places;
    for (const Table &table : tables) {
        if (const auto place = placeOf(*info, table))
            places.push_back(*place);
    }
    std::sort(places.begin(), places.end(), [](const AddressRange &a, const AddressRange &b) { return a.begin < b.begin; });
    // Adjacent tables (only alignment between them) are one run, so the page they share goes too.
    std::vector<AddressRange> runs;
    for (const AddressRange &place : places) {
        if (!runs.empty() && place.begin <= runs.back().end + 16)
            runs.back().end = std::max(runs.back().end, place.end);
        else
            runs.push_back(place);
    }
    const quintptr mask = ~(pass.pageSize - 1);
    for (const AddressRange &run : runs) {
        const quintptr first = (run.begin + pass.pageSize - 1) & mask;
        const quintptr end = run.end & mask;
        if (end <= first)
            continue;
        // Its own mapping without read-around first: a fault on the symbol tables next to it
        // would otherwise read these pages back and map them again along with the faulting one.
        madvise(reinterpret_cast<void *>(first), end - first, MADV_RANDOM);
        if (madvise(reinterpret_cast<void *>(first), end - first, MADV_PAGEOUT) != 0) {
            if (errno == EINVAL)
                pass.result->unsupported = true;
            continue;
        }
        pass.result->ranges.push_back({first, end});
    }
    // Without the advice there is nothing to do for the other objects either.
    return pass.result->unsupported ? 1 : 0;
}

int countObjects(dl_phdr_info *info, size_t size, void *data)
{
    if (size >= offsetof(dl_phdr_info, dlpi_adds) + sizeof(info->dlpi_adds))
        *static_cast<quint64 *>(data) = info->dlpi_adds;
    return 1;
}

#endif

}  // namespace

ReleasedTables releaseRelocationTables()
{
    ReleasedTables result;
#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)
    static std::mutex mutex;
    static std::unordered_set<quintptr> seen;
    const std::lock_guard lock(mutex);
    const char *bindNow = std::getenv("LD_BIND_NOW");
    Pass pass{&seen, bindNow && *bindNow, static_cast<quintptr>(sysconf(_SC_PAGESIZE)), &result};
    dl_iterate_phdr(releaseObject, &pass);
#else
    result.unsupported = true;
#endif
    return result;
}

quint64 loadedObjectCount()
{
    quint64 count = 0;
#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)
    dl_iterate_phdr(countObjects, &count);
#endif
    return count;
}

LoadTimePageRelease::LoadTimePageRelease(QQuickWindow *window, int delayMs, QObject *parent)
    : QObject(parent), m_window(window)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &LoadTimePageRelease::release);
    if (window)
        connect(window, &QQuickWindow::afterAnimating, this, &LoadTimePageRelease::noteFrame);
}

void LoadTimePageRelease::noteFrame()
{
    if (!m_timer.isActive() && loadedObjectCount() != m_releasedUpTo)
        m_timer.start();
}

void LoadTimePageRelease::release()
{
    // Counted first: an object loaded while the pass runs is taken by the next one.
    m_releasedUpTo = loadedObjectCount();
    const ReleasedTables released = releaseRelocationTables();
    if (released.unsupported) {
        if (m_window)
            disconnect(m_window, nullptr, this, nullptr);
        return;
    }
    quint64 bytes = 0;
    for (const AddressRange &range : released.ranges)
        bytes += range.end - range.begin;
    qCDebug(lcLoadTimePages) << "gave back the relocation tables of" << released.objects << "objects:" << bytes / 1024
                             << "KiB";
}

}  // namespace dorvo::load_time_pages
