/*
 * Hands pages of dynamic-linking tables back to the kernel on Linux where MADV_PAGEOUT is defined;
 * elsewhere the entry points report that the advice is unsupported and the object count stays 0.
 * Both table passes walk the loaded objects with dl_iterate_phdr, read the dynamic section, place
 * the tables it names inside read-only segments, merge neighbours into runs and advise on the
 * whole pages within. The relocation pass remembers the objects it has handled behind a mutex,
 * while the symbol pass keeps no memory between calls. The window watcher at the end compares the
 * linker's load counter with the last one it handled and starts a delayed relocation pass when
 * they differ.
 */
#include "dorvo/load_time_pages/load_time_pages.h"

#include <QLoggingCategory>
#include <QQuickWindow>

#include <algorithm>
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
    // As written in the dynamic section, so either absolute or relative to the object's base;
    // placeOf settles which. 0 means the section has no such entry.
    ElfW(Addr) address = 0;
    ElfW(Xword) size = 0;
};

// Travels through dl_iterate_phdr's void pointer to releaseObject. The set and the result belong
// to the caller and must outlive the walk.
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
    // Address and size come from separate dynamic entries, so a table missing either one is
    // treated as absent.
    if (table.address == 0 || table.size == 0)
        return std::nullopt;
    // With a base of 0x7f0000000000, an absolute entry 0x7f0000000400 lies past the segments as it
    // stands, and its second reading, 0x400, falls inside one. A relative entry 0x400 already
    // matches at the first reading. With base 0 both readings are equal.
    const ElfW(Addr) candidates[] = {table.address, table.address - info.dlpi_addr};
    for (const ElfW(Addr) offset : candidates) {
        for (int i = 0; i < info.dlpi_phnum; ++i) {
            const ElfW(Phdr) &segment = info.dlpi_phdr[i];
            // p_vaddr is relative to the base, as the candidates are. The table must fit in the
            // segment from its first byte to its last, or the next segment is tried.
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

// What the dynamic section of an object says about its tables.
struct DynamicTables {
    Table relocations, plainRelocations, relativeRelocations, linkageRelocations;
    ElfW(Addr) gnuHash = 0, symbols = 0, symbolVersions = 0, strings = 0;
    ElfW(Xword) stringsSize = 0;
    bool boundAtLoad = false;
};

// Null when the object has no PT_DYNAMIC header; both callbacks then leave the object alone.
const ElfW(Dyn) *dynamicSectionOf(const dl_phdr_info &info)
{
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        if (info.dlpi_phdr[i].p_type == PT_DYNAMIC)
            return reinterpret_cast<const ElfW(Dyn) *>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
    }
    return nullptr;
}

// Collects addresses and sizes in one sweep, since the entries may come in any order. Binding at
// load starts from the environment's setting and can only be switched on by an entry, not off.
DynamicTables readDynamic(const ElfW(Dyn) *dynamic, bool bindNowForAll)
{
    DynamicTables tables;
    tables.boundAtLoad = bindNowForAll;
    // The section carries no count; the DT_NULL entry is what ends it.
    for (const ElfW(Dyn) *entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_RELA: tables.relocations.address = entry->d_un.d_ptr; break;
        case DT_RELASZ: tables.relocations.size = entry->d_un.d_val; break;
        case DT_REL: tables.plainRelocations.address = entry->d_un.d_ptr; break;
        case DT_RELSZ: tables.plainRelocations.size = entry->d_un.d_val; break;
#ifdef DT_RELR
        case DT_RELR: tables.relativeRelocations.address = entry->d_un.d_ptr; break;
        case DT_RELRSZ: tables.relativeRelocations.size = entry->d_un.d_val; break;
#endif
        case DT_JMPREL: tables.linkageRelocations.address = entry->d_un.d_ptr; break;
        case DT_PLTRELSZ: tables.linkageRelocations.size = entry->d_un.d_val; break;
        case DT_GNU_HASH: tables.gnuHash = entry->d_un.d_ptr; break;
        case DT_SYMTAB: tables.symbols = entry->d_un.d_ptr; break;
        case DT_STRTAB: tables.strings = entry->d_un.d_ptr; break;
        case DT_STRSZ: tables.stringsSize = entry->d_un.d_val; break;
        case DT_VERSYM: tables.symbolVersions = entry->d_un.d_ptr; break;
        case DT_BIND_NOW: tables.boundAtLoad = true; break;
        // Combined with the earlier value, because a flags word without this bit must not undo a
        // DT_BIND_NOW entry or the environment's setting.
        case DT_FLAGS: tables.boundAtLoad = tables.boundAtLoad || (entry->d_un.d_val & DF_BIND_NOW); break;
        case DT_FLAGS_1: tables.boundAtLoad = tables.boundAtLoad || (entry->d_un.d_val & DF_1_NOW); break;
        default: break;
        }
    }
    return tables;
}

// Rounds inwards, so that bytes sharing a page with the range stay untouched. With 4096-byte
// pages, [0x1234, 0x5678) becomes [0x2000, 0x5000), three pages, while [0x1100, 0x1f00) rounds to
// an end below its start and yields nothing. The masks need a page size that is a power of two.
std::optional<AddressRange> wholePagesOf(const AddressRange &range, quintptr pageSize)
{
    const quintptr first = (range.begin + pageSize - 1) & ~(pageSize - 1);
    const quintptr end = range.end & ~(pageSize - 1);
    if (end <= first)
        return std::nullopt;
    return AddressRange{first, end};
}

enum class Advice { Given, Refused, Unsupported };

// Expects page-aligned bounds, as wholePagesOf makes them, because madvise rejects an unaligned
// start. The outcome of the first advice is not looked at; the second alone decides the answer.
Advice adviseGiveBack(const AddressRange &pages)
{
    void *start = reinterpret_cast<void *>(pages.begin);
    const size_t length = pages.end - pages.begin;
    // Its own mapping without read-around first: a fault on the pages next to it would otherwise
    // read these back and map them again along with the faulting one.
    madvise(start, length, MADV_RANDOM);
    if (madvise(start, length, MADV_PAGEOUT) == 0)
        return Advice::Given;
    // EINVAL is the kernel's answer to an advice it does not know. Other errors are taken to
    // concern this range only, so pageOut goes on with the next run.
    return errno == EINVAL ? Advice::Unsupported : Advice::Refused;
}

// Hands back the whole pages of the places (adjacent ones, with only alignment between them, are
// one run, so the page they share goes too). False when the kernel knows no such advice.
bool pageOut(std::vector<AddressRange> places, quintptr pageSize, std::vector<AddressRange> &given)
{
    // Sorted by start, so each place needs comparing with the last run only.
    std::sort(places.begin(), places.end(), [](const AddressRange &a, const AddressRange &b) { return a.begin < b.begin; });
    std::vector<AddressRange> runs;
    for (const AddressRange &place : places) {
        // Up to 16 bytes of gap still join. [0x1000, 0x1ff8) and [0x2000, 0x3000) become [0x1000,
        // 0x3000), two whole pages, where apart the first would yield none. The larger end is
        // kept, since a place may lie entirely within the run before it.
        if (!runs.empty() && place.begin <= runs.back().end + 16)
            runs.back().end = std::max(runs.back().end, place.end);
        else
            runs.push_back(place);
    }
    for (const AddressRange &run : runs) {
        const std::optional<AddressRange> whole = wholePagesOf(run, pageSize);
        if (!whole)
            continue;
        const Advice advice = adviseGiveBack(*whole);
        if (advice == Advice::Unsupported)
            return false;
        if (advice == Advice::Given)
            given.push_back(*whole);
    }
    return true;
}

// Called by dl_iterate_phdr once per loaded object; returning 0 continues the walk, anything else
// ends it.
int releaseObject(dl_phdr_info *info, size_t, void *data)
{
    Pass &pass = *static_cast<Pass *>(data);
    const ElfW(Dyn) *dynamic = dynamicSectionOf(*info);
    // The address of the dynamic section identifies the object. The insertion fails for one met in
    // an earlier pass, which is then neither counted nor advised on again.
    if (!dynamic || !pass.seen->insert(reinterpret_cast<quintptr>(dynamic)).second)
        return 0;
    ++pass.result->objects;
    const DynamicTables tables = readDynamic(dynamic, pass.bindNowForAll);
    // A lazily bound object reads its linkage relocations again at the first call of each function.
    std::vector<AddressRange> places;
    // For a lazily bound object an empty table stands in for the linkage relocations, and placeOf
    // drops it like any absent one.
    for (const Table &table : {tables.relocations, tables.plainRelocations, tables.relativeRelocations,
                               tables.boundAtLoad ? tables.linkageRelocations : Table{}}) {
        if (const auto place = placeOf(*info, table))
            places.push_back(*place);
    }
    if (!pageOut(std::move(places), pass.pageSize, pass.result->ranges))
        pass.result->unsupported = true;
    // Without the advice there is nothing to do for the other objects either.
    return pass.result->unsupported ? 1 : 0;
}

// The GNU hash table, read in place: its header, bloom filter, buckets and the chain of each
// bucket, whose last entry has the low bit set.
struct GnuHash {
    const quint32 *header = nullptr;
    quint32 buckets = 0, firstSymbol = 0, bloomWords = 0;
    const quint32 *bucket = nullptr;
    const quint32 *chain = nullptr;
};

// Only the four-word header is placed, which is enough to settle whether the address is absolute
// or relative; the other parts are found from the counts in it.
std::optional<GnuHash> gnuHashAt(const dl_phdr_info &info, ElfW(Addr) address)
{
    const auto place = placeOf(info, {address, 4 * sizeof(quint32)});
    if (!place)
        return std::nullopt;
    GnuHash hash;
    hash.header = reinterpret_cast<const quint32 *>(place->begin);
    hash.buckets = hash.header[0];
    hash.firstSymbol = hash.header[1];
    hash.bloomWords = hash.header[2];
    // Bloom words are as wide as an address, unlike the 32-bit words around them. On a 64-bit
    // system with 2 bloom words and 3 buckets, the buckets start at byte 16 + 16 = 32 and the
    // chains at 32 + 12 = 44.
    hash.bucket = reinterpret_cast<const quint32 *>(reinterpret_cast<const ElfW(Addr) *>(hash.header + 4) + hash.bloomWords);
    hash.chain = hash.bucket + hash.buckets;
    return hash;
}

// How many symbols the object's symbol table holds: one past the last symbol any bucket's chain
// reaches (the table's size is written nowhere else).
std::optional<quintptr> symbolCountOf(const dl_phdr_info &info, ElfW(Addr) hashAddress)
{
    const auto hash = gnuHashAt(info, hashAddress);
    if (!hash)
        return std::nullopt;
    // A bucket holds the index of the first symbol in its chain, or 0 when empty. Symbols are
    // ordered by bucket, so the highest start belongs to the chain that ends last.
    quint32 last = 0;
    for (quint32 i = 0; i < hash->buckets; ++i)
        last = std::max(last, hash->bucket[i]);
    // No bucket has a chain, which leaves the symbols below firstSymbol that the hash does not
    // cover. Going on would also wrap the unsigned index below.
    if (last < hash->firstSymbol)
        return hash->firstSymbol;
    // Chain entries are counted from firstSymbol. With firstSymbol 5 and last 9 the walk starts at
    // chain[4]; if that is even and chain[5] is odd, last ends at 10 and the count is 11.
    while (!(hash->chain[last - hash->firstSymbol] & 1))
        ++last;
    return quintptr(last) + 1;
}

// Measures from the header to the end of the chains. With 2 bloom words, 3 buckets, firstSymbol 5
// and 11 symbols, six chain entries follow byte 44, giving 68 bytes on a 64-bit system.
ElfW(Xword) hashTableSize(const dl_phdr_info &info, ElfW(Addr) hashAddress, quintptr symbolCount)
{
    const auto hash = gnuHashAt(info, hashAddress);
    if (!hash)
        return 0;
    const quintptr chains = symbolCount > hash->firstSymbol ? symbolCount - hash->firstSymbol : 0;
    return reinterpret_cast<quintptr>(hash->chain + chains) - reinterpret_cast<quintptr>(hash->header);
}

struct SymbolPass {
    quintptr address = 0;
    bool bindNowForAll = false;
    quintptr pageSize = 4096;
    ReleasedTables *result = nullptr;
};

// Returns 0 until it meets the object that holds the address, then 1 on every path, since no other
// object can hold it too.
int releaseSymbolsOfObject(dl_phdr_info *info, size_t, void *data)
{
    SymbolPass &pass = *static_cast<SymbolPass *>(data);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        const quintptr begin = info->dlpi_addr + segment.p_vaddr;
        holds = segment.p_type == PT_LOAD && pass.address >= begin && pass.address < begin + segment.p_memsz;
    }
    if (!holds)
        return 0;
    const ElfW(Dyn) *dynamic = dynamicSectionOf(*info);
    if (!dynamic)
        return 1;
    // Counted before the binding check, so a lazily bound object shows up as one object with no
    // ranges.
    ++pass.result->objects;
    const DynamicTables tables = readDynamic(dynamic, pass.bindNowForAll);
    if (!tables.boundAtLoad)
        return 1;
    // Null without a GNU hash table, and then nothing is given back, because the symbol table's
    // length cannot be told.
    const std::optional<quintptr> symbolCount = symbolCountOf(*info, tables.gnuHash);
    if (!symbolCount)
        return 1;
    std::vector<AddressRange> places;
    // Sizes are worked out before any page is advised on, since they read the hash table itself.
    // The version table has one half-word per symbol: 11 symbols take 22 bytes there.
    const Table all[] = {{tables.gnuHash, hashTableSize(*info, tables.gnuHash, *symbolCount)},
                         {tables.symbols, *symbolCount * sizeof(ElfW(Sym))},
                         {tables.symbolVersions, tables.symbolVersions ? *symbolCount * sizeof(ElfW(Half)) : 0},
                         {tables.strings, tables.stringsSize}};
    for (const Table &table : all) {
        if (const auto place = placeOf(*info, table))
            places.push_back(*place);
    }
    if (!pageOut(std::move(places), pass.pageSize, pass.result->ranges))
        pass.result->unsupported = true;
    return 1;
}

int countObjects(dl_phdr_info *info, size_t size, void *data)
{
    // An older C library may pass a shorter structure, so the field is read only when the reported
    // size covers it. Otherwise the count stays 0.
    if (size >= offsetof(dl_phdr_info, dlpi_adds) + sizeof(info->dlpi_adds))
        *static_cast<quint64 *>(data) = info->dlpi_adds;
    // The load counter belongs to the whole process, so the first object already tells it.
    return 1;
}

#endif

}  // namespace

ReleasedTables releaseRelocationTables()
{
    ReleasedTables result;
#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)
    // The set lives as long as the process, and the lock is held for the whole walk, so concurrent
    // passes cannot handle the same object twice.
    static std::mutex mutex;
    static std::unordered_set<quintptr> seen;
    const std::lock_guard lock(mutex);
    // A non-empty LD_BIND_NOW makes the linker bind at load even objects that do not ask for it.
    const char *bindNow = std::getenv("LD_BIND_NOW");
    Pass pass{&seen, bindNow && *bindNow, static_cast<quintptr>(sysconf(_SC_PAGESIZE)), &result};
    dl_iterate_phdr(releaseObject, &pass);
#else
    result.unsupported = true;
#endif
    return result;
}

ReleasedTables releaseSymbolTables(const void *address)
{
    ReleasedTables result;
#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)
    const char *bindNow = std::getenv("LD_BIND_NOW");
    SymbolPass pass{reinterpret_cast<quintptr>(address), bindNow && *bindNow,
                    static_cast<quintptr>(sysconf(_SC_PAGESIZE)), &result};
    // A null address gives an empty result that is not marked unsupported.
    if (address)
        dl_iterate_phdr(releaseSymbolsOfObject, &pass);
#else
    Q_UNUSED(address);
    result.unsupported = true;
#endif
    return result;
}

bool giveBack(AddressRange range)
{
#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)
    const std::optional<AddressRange> whole = wholePagesOf(range, static_cast<quintptr>(sysconf(_SC_PAGESIZE)));
    // True does not promise that pages went: a range without a whole page and one the kernel
    // refused count as success too.
    return !whole || adviseGiveBack(*whole) != Advice::Unsupported;
#else
    Q_UNUSED(range);
    return false;
#endif
}

quint64 loadedObjectCount()
{
    // Staying at 0 matches the initial m_releasedUpTo, so where no count is available the watcher
    // does not start its timer.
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

// A running timer is left alone, so steady frames cannot keep postponing the pass. It is also
// checked first, which spares asking the linker while a pass is already due.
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
        // Without the advice later passes would achieve nothing, so the frames are no longer
        // listened to.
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
