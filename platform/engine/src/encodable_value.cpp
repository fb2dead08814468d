#include <dorvo/engine/encodable_value.h>

#include <QDebug>
#include <QHash>
#include <QHashSeed>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace dorvo::engine {

namespace {

// Past this many entries a map indexes its keys; below it a scan is cheaper than hashing.
constexpr std::size_t kIndexedFrom = 8;

std::size_t mix(std::size_t h)
{
    // The 64-bit finalizer of MurmurHash3: every input bit reaches the low bits that pick a slot.
    std::uint64_t x = h;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}

std::size_t combine(std::size_t seed, std::size_t value)
{
    return mix(seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}

// The hash of a value, consistent with operator==: maps hash regardless of order, 0.0 and -0.0
// alike. A value holding NaN anywhere equals nothing, itself included, so it gets no hash and is
// never looked up; hashing it would pile every such key onto one chain.
// The process's random seed keeps crafted messages from colliding on purpose.
struct Hasher {
    std::size_t seed;

    std::optional<std::size_t> operator()(std::monostate) const { return seed; }
    std::optional<std::size_t> operator()(bool value) const { return qHash(value ? 1 : 0, seed); }
    std::optional<std::size_t> operator()(qint64 value) const { return qHash(value, seed); }
    std::optional<std::size_t> operator()(double value) const
    {
        if (std::isnan(value))
            return std::nullopt;
        return qHash(value == 0.0 ? 0.0 : value, seed);
    }
    std::optional<std::size_t> operator()(const QString &value) const { return qHash(value, seed); }
    std::optional<std::size_t> operator()(const QByteArray &value) const { return qHash(value, seed); }
    std::optional<std::size_t> operator()(const EncodableList &list) const
    {
        std::size_t h = list.size();
        for (const EncodableValue &item : list) {
            const std::optional<std::size_t> itemHash = (*this)(item);
            if (!itemHash)
                return std::nullopt;
            h = combine(h, *itemHash);
        }
        return h;
    }
    std::optional<std::size_t> operator()(const EncodableMap &map) const
    {
        // A sum does not depend on the order of the entries.
        std::size_t h = 0;
        for (const auto &[key, value] : map) {
            const std::optional<std::size_t> keyHash = (*this)(key);
            const std::optional<std::size_t> valueHash = keyHash ? (*this)(value) : std::nullopt;
            if (!valueHash)
                return std::nullopt;
            h += combine(*keyHash, *valueHash);
        }
        return combine(map.size(), h);
    }
    std::optional<std::size_t> operator()(const EncodableValue &value) const
    {
        const std::optional<std::size_t> h = std::visit(*this, value.variant());
        if (!h)
            return std::nullopt;
        return combine(value.index(), *h);
    }
};

std::optional<std::size_t> hashOf(const EncodableValue &key)
{
    return Hasher{QHashSeed::globalSeed()}(key);
}

}  // namespace

// Open addressing with linear probing over positions in the entry list. Each slot keeps its
// key's hash, so growing never hashes a key again.
class EncodableMap::Index {
public:
    explicit Index(std::size_t entries)
    {
        std::size_t capacity = 16;
        while (capacity < entries * 2)
            capacity *= 2;
        m_slots.resize(capacity);
    }

    // The position of `key` among `entries`, or nullopt.
    std::optional<std::size_t> find(std::size_t hash, const EncodableValue &key,
                                     const std::vector<Entry> &entries) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask; m_slots[i].position != kEmpty; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.hash == hash && entries[slot.position].first == key)
                return slot.position;
        }
        return std::nullopt;
    }

    // Records a key known to be absent.
    void add(std::size_t hash, std::size_t position)
    {
        // At most half full, so probe chains stay short.
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        place(hash, position);
        ++m_used;
    }

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

    struct Slot {
        std::size_t hash = 0;
        std::size_t position = kEmpty;
    };

    void place(std::size_t hash, std::size_t position)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i].position != kEmpty)
            i = (i + 1) & mask;
        m_slots[i] = Slot{hash, position};
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.position != kEmpty)
                place(slot.hash, slot.position);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

EncodableMap::EncodableMap() = default;

EncodableMap::EncodableMap(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

EncodableMap::EncodableMap(const EncodableMap &other)
    : m_entries(other.m_entries),
      m_index(other.m_index ? std::make_unique<Index>(*other.m_index) : nullptr)
{
}

EncodableMap::EncodableMap(EncodableMap &&other) noexcept = default;

EncodableMap &EncodableMap::operator=(const EncodableMap &other)
{
    if (this != &other) {
        EncodableMap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

EncodableMap &EncodableMap::operator=(EncodableMap &&other) noexcept = default;

EncodableMap::~EncodableMap() = default;

void EncodableMap::buildIndex()
{
    auto index = std::make_unique<Index>(m_entries.size());
    for (std::size_t position = 0; position < m_entries.size(); ++position) {
        if (const std::optional<std::size_t> hash = hashOf(m_entries[position].first))
            index->add(*hash, position);
    }
    m_index = std::move(index);
}

void EncodableMap::insert(EncodableValue key, EncodableValue value)
{
    if (!m_index) {
        for (Entry &entry : m_entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        m_entries.emplace_back(std::move(key), std::move(value));
        if (m_entries.size() >= kIndexedFrom)
            buildIndex();
        return;
    }
    const std::optional<std::size_t> hash = hashOf(key);
    if (hash) {
        if (const std::optional<std::size_t> position = m_index->find(*hash, key, m_entries)) {
            m_entries[*position].second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
    if (hash)
        m_index->add(*hash, m_entries.size() - 1);
}

const EncodableValue *EncodableMap::find(const EncodableValue &key) const
{
    if (!m_index) {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&key](const Entry &entry) { return entry.first == key; });
        return it == m_entries.end() ? nullptr : &it->second;
    }
    const std::optional<std::size_t> hash = hashOf(key);
    if (!hash)
        return nullptr;
    const std::optional<std::size_t> position = m_index->find(*hash, key, m_entries);
    return position ? &m_entries[*position].second : nullptr;
}

bool operator==(const EncodableMap &a, const EncodableMap &b)
{
    if (a.size() != b.size())
        return false;
    // Keys are unique, so same size plus every entry of `a` found in `b` means equal; `b`'s index
    // makes each lookup constant, so comparing grows with the size, not its square.
    return std::all_of(a.begin(), a.end(), [&b](const EncodableMap::Entry &entry) {
        const EncodableValue *other = b.find(entry.first);
        return other && *other == entry.second;
    });
}

bool operator==(const EncodableValue &a, const EncodableValue &b)
{
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto &left) {
            using T = std::decay_t<decltype(left)>;
            return left == *b.getIf<T>();
        },
        a.variant());
}

namespace {

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

struct DebugFormatter {
    QString operator()(std::monostate) const { return QStringLiteral("null"); }
    QString operator()(bool value) const { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    QString operator()(qint64 value) const { return QString::number(value); }
    QString operator()(double value) const { return QString::number(value, 'g', 17); }
    QString operator()(const QString &value) const { return quoted(value); }
    QString operator()(const QByteArray &value) const
    {
        return QStringLiteral("bytes(%1)").arg(QString::fromLatin1(value.toHex()));
    }
    QString operator()(const EncodableList &list) const
    {
        QStringList parts;
        for (const EncodableValue &item : list)
            parts << toDebugString(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    QString operator()(const EncodableMap &map) const
    {
        QStringList parts;
        for (const auto &[key, value] : map)
            parts << toDebugString(key) + QStringLiteral(": ") + toDebugString(value);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
};

}  // namespace

QString toDebugString(const EncodableValue &value)
{
    return std::visit(DebugFormatter{}, value.variant());
}

QDebug operator<<(QDebug debug, const EncodableValue &value)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << toDebugString(value);
    return debug;
}

}  // namespace dorvo::engine
