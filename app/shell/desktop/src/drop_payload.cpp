/*
 * Converts a dragged resource between its C++ form, JSON and Qt maps, and decides whether dropped
 * data is such a resource. A dropped value becomes a map, then JSON text, and ends in fromJson, so
 * the field checks exist only there. Those checks throw, and readDropItemPayload turns the
 * exception into a log entry and an empty result.
 */
#include "dorvo/shell/desktop/drop_payload.h"

#include <dorvo/shell/app_logger.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace dorvo::shell {

// fromJson accepts exactly these two names, case included, so both places must change together.
QString moveResourceTypeName(MoveResourceDtoModel::Type type)
{
    return type == MoveResourceDtoModel::Type::Folder ? QStringLiteral("FOLDER") : QStringLiteral("FILE");
}

QString MoveResourceDtoModel::toString() const
{
    // One arg call with all four values replaces the markers in a single pass, so a name that
    // contains "%4" is printed as it is.
    return QStringLiteral("MoveResourceDtoModel(id: %1, parentId: %2, name: %3, type: %4)")
        .arg(id, parentId.value_or(QStringLiteral("null")), name, moveResourceTypeName(type));
}

nlohmann::ordered_json MoveResourceDtoModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id.toStdString();
    // A default-constructed JSON value is null, so the key is written even without a parent:
    // "parentId":null.
    json["parentId"] = parentId ? nlohmann::ordered_json(parentId->toStdString()) : nlohmann::ordered_json();
    json["name"] = name.toStdString();
    json["type"] = moveResourceTypeName(type).toStdString();
    return json;
}

namespace {

// A key that is present with the value null also throws, because null is not a string. An empty
// string is accepted.
QString requiredText(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end())
        throw DropPayloadError(std::string("missing key \"") + key + "\"");
    if (!it->is_string())
        throw DropPayloadError(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

MoveResourceDtoModel MoveResourceDtoModel::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw DropPayloadError("not an object");
    MoveResourceDtoModel model;
    model.id = requiredText(json, "id");
    const auto parent = json.find("parentId");
    // A missing key and an explicit null both mean that there is no parent. A value of another
    // kind throws instead of being taken for a missing parent.
    if (parent != json.end() && !parent->is_null()) {
        if (!parent->is_string())
            throw DropPayloadError("\"parentId\" is not a text");
        model.parentId = QString::fromStdString(parent->get<std::string>());
    }
    model.name = requiredText(json, "name");
    const QString type = requiredText(json, "type");
    if (type == QLatin1String("FILE"))
        model.type = Type::File;
    else if (type == QLatin1String("FOLDER"))
        model.type = Type::Folder;
    else
        throw DropPayloadError("unknown type \"" + type.toStdString() + "\"");
    return model;
}

MoveResourceDtoModel MoveResourceDtoModel::fromVariantMap(const QVariantMap &map)
{
    // Going through JSON text keeps the kinds of the values apart: an id given as the number 7
    // stays a number and is rejected by fromJson, not converted to "7".
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    return fromJson(nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size()));
}

size_t qHash(const MoveResourceDtoModel &model, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, QStringLiteral("MoveResourceDtoModel"));
    seed = combine(seed, model.id);
    seed = combine(seed, model.parentId.value_or(QString()));
    // Equality tells a missing parent from an empty one, but value_or gives both the same hash
    // input. Mixing in has_value separates them.
    seed = combine(seed, model.parentId.has_value());
    seed = combine(seed, model.name);
    seed = combine(seed, static_cast<int>(model.type));
    return seed;
}

std::optional<MoveResourceDtoModel> readDropItemPayload(const QVariant &inAppData)
{
    QVariantMap map;
    if (inAppData.typeId() == QMetaType::QVariantMap)
        map = inAppData.toMap();
    else if (inAppData.typeId() == QMetaType::QJsonObject)
        map = inAppData.toJsonObject().toVariantMap();
    else
        return std::nullopt;
    // Catching std::exception covers the JSON parser's own errors as well as DropPayloadError.
    try {
        return MoveResourceDtoModel::fromVariantMap(map);
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to deserialize DropItem: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

}  // namespace dorvo::shell
