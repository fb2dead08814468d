#pragma once

#include <nlohmann/json.hpp>

#include <QHashFunctions>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace dorvo::shell {

/// The in-app payload of a knowledge-base resource that the user drags inside the client.
struct MoveResourceDtoModel {
    enum class Type { File, Folder };

    QString id;
    std::optional<QString> parentId;
    QString name;
    Type type = Type::File;

    friend bool operator==(const MoveResourceDtoModel &, const MoveResourceDtoModel &) = default;

    /// "MoveResourceDtoModel(id: …, parentId: …, name: …, type: …)"; a missing parent is "null".
    QString toString() const;
    /// The JSON object with the keys id, parentId, name and type, in this order.
    nlohmann::ordered_json toJson() const;
    /// Reads the JSON object; throws DropPayloadError for a missing or mistyped value or an
    /// unknown type.
    static MoveResourceDtoModel fromJson(const nlohmann::ordered_json &json);
    /// The same from a QML/Qt map.
    static MoveResourceDtoModel fromVariantMap(const QVariantMap &map);
};

/// A drag payload that cannot be read.
class DropPayloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// "FILE" or "FOLDER".
QString moveResourceTypeName(MoveResourceDtoModel::Type type);

size_t qHash(const MoveResourceDtoModel &model, size_t seed = 0) noexcept;

/// The payload of a dropped item: none for data that is not a map (a drop from outside the
/// client), none with the error log "Failed to deserialize DropItem: …" for a map that is not a
/// payload.
std::optional<MoveResourceDtoModel> readDropItemPayload(const QVariant &inAppData);

}  // namespace dorvo::shell
