#include <dorvo/engine/encodable_value.h>

#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace dorvo::engine {

EncodableMap::EncodableMap(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

void EncodableMap::insert(EncodableValue key, EncodableValue value)
{
    for (Entry &entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

const EncodableValue *EncodableMap::find(const EncodableValue &key) const
{
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&key](const Entry &entry) { return entry.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
}

bool operator==(const EncodableMap &a, const EncodableMap &b)
{
    if (a.size() != b.size())
        return false;
    // Keys are unique, so same size plus every entry of `a` found in `b` means equal.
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
