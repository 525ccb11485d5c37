#include "favorites/ConfigCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Localization.h"
#include "platform/Uuid.h"

namespace quarrow::Favorites {
namespace {

using Json = nlohmann::json;

constexpr const char* keyApp = "app";
constexpr const char* keyFavorites = "favorites";
constexpr const char* keySettings = "settings";
constexpr const char* keyVersion = "version";
constexpr const char* keyType = "type";
constexpr const char* keyID = "id";
constexpr const char* keyPath = "path";
constexpr const char* keyName = "name";
constexpr const char* keySymbol = "symbol";
constexpr const char* keyTint = "tint";
constexpr const char* keyChildren = "children";
constexpr const char* typeFolder = "folder";
constexpr const char* typeSeparator = "separator";
constexpr const char* typeGroup = "group";

/// Whether arrays and objects nest deeper than `limit`, counting brackets outside strings. Does not validate.
bool nestsDeeperThan(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const std::uint8_t c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

/// Parses JSON without throwing; absent for invalid or too deeply nested input.
std::optional<Json> parseJson(std::span<const std::uint8_t> bytes)
{
    if (nestsDeeperThan(bytes, maxJsonDepth))
        return std::nullopt;
    try {
        auto parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
        if (parsed.is_discarded())
            return std::nullopt;
        return parsed;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Uniform access to the two stored forms, so one decoder reads both.

const std::string* textOf(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

const std::string* textOf(const PlistDict& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() ? found->second.asString() : nullptr;
}

bool isArrayOfObjects(const Json& value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_object(); });
}

const Json* arrayOfObjects(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && isArrayOfObjects(*found) ? &*found : nullptr;
}

const PlistArray* arrayOfObjects(const PlistDict& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && isArrayOfDictionaries(found->second) ? found->second.asArray() : nullptr;
}

const Json& objectOf(const Json& element)
{
    return element;
}

const PlistDict& objectOf(const PlistValue& element)
{
    return *element.asDict();
}

std::optional<std::string> optionalText(const std::string* text)
{
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

struct Decoder {
    UuidGenerator& uuids;
    std::string groupName;

    /// Appends the decodable entries of an array already known to hold only objects, on `level`.
    template <class Array> void list(const Array& array, std::size_t level, FavoriteTree& out) const
    {
        if (level > maxGroupDepth)
            return;
        out.reserve(out.size() + array.size());
        for (const auto& element : array)
            if (auto decoded = entry(objectOf(element), level))
                out.push_back(std::move(*decoded));
    }

    template <class Object> std::optional<FavoriteEntry> entry(const Object& object, std::size_t level) const
    {
        const std::string* type = textOf(object, keyType);
        if (!type)
            return std::nullopt;
        auto id = [&] {
            const std::string* text = textOf(object, keyID);
            return text ? *text : uuids.randomUuid().text();
        };
        if (*type == typeFolder) {
            const std::string* path = textOf(object, keyPath);
            if (!path)
                return std::nullopt;
            return FavoriteEntry::folder({id(), *path, optionalText(textOf(object, keyName)),
                optionalText(textOf(object, keySymbol)), optionalText(textOf(object, keyTint))});
        }
        if (*type == typeSeparator)
            return FavoriteEntry::separator(id());
        if (*type == typeGroup) {
            FavoriteGroup group;
            group.id = id();
            const std::string* name = textOf(object, keyName);
            group.name = name ? *name : groupName;
            if (const auto* children = arrayOfObjects(object, keyChildren))
                list(*children, level + 1, group.children);
            group.symbol = optionalText(textOf(object, keySymbol));
            group.tint = optionalText(textOf(object, keyTint));
            return FavoriteEntry::group(std::move(group));
        }
        return std::nullopt;
    }
};

Decoder decoder(UuidGenerator& uuids, const Localizer& localizer)
{
    return Decoder{uuids, localizer.text(unnamedGroupName)};
}

/// A settings value the user defaults can keep: a Boolean, a number or a text.
std::optional<PlistValue> storableValue(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return PlistValue(value.get<bool>());
    case Json::value_t::number_integer:
        return PlistValue(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return PlistValue(std::int64_t(u));
        return PlistValue(double(u));
    }
    case Json::value_t::number_float:
        return PlistValue(value.get<double>());
    case Json::value_t::string:
        return PlistValue(value.get<std::string>());
    default:
        return std::nullopt;
    }
}

void encodeInto(Json& out, const FavoriteEntry& entry)
{
    out = Json::object();
    if (const auto* folder = entry.asFolder()) {
        out[keyType] = typeFolder;
        out[keyID] = folder->id;
        out[keyPath] = folder->path;
        if (folder->customName)
            out[keyName] = *folder->customName;
        if (folder->symbol)
            out[keySymbol] = *folder->symbol;
        if (folder->tint)
            out[keyTint] = *folder->tint;
    } else if (const auto* group = entry.asGroup()) {
        out[keyType] = typeGroup;
        out[keyID] = group->id;
        out[keyName] = group->name;
        auto& children = out[keyChildren] = Json::array();
        children.get_ref<Json::array_t&>().resize(group->children.size());
        for (std::size_t i = 0; i < group->children.size(); ++i)
            encodeInto(children[i], group->children[i]);
        if (group->symbol)
            out[keySymbol] = *group->symbol;
        if (group->tint)
            out[keyTint] = *group->tint;
    } else {
        out[keyType] = typeSeparator;
        out[keyID] = entry.id();
    }
}

/// A settings value as JSON; the error's description when JSON cannot carry it.
std::optional<std::string> settingToJson(const PlistValue& value, std::size_t depth, Json& out)
{
    if (depth > maxJsonDepth)
        return "a setting is nested too deeply";
    if (const bool* b = value.asBool()) {
        out = *b;
    } else if (const auto* i = value.asInteger()) {
        out = *i;
    } else if (const double* d = value.asReal()) {
        if (!std::isfinite(*d))
            return "invalid number value in JSON write";
        out = *d;
    } else if (const auto* s = value.asString()) {
        out = *s;
    } else if (const auto* array = value.asArray()) {
        out = Json::array();
        for (const auto& element : *array) {
            Json converted;
            if (auto error = settingToJson(element, depth + 1, converted))
                return error;
            out.push_back(std::move(converted));
        }
    } else if (const auto* dict = value.asDict()) {
        out = Json::object();
        for (const auto& [key, element] : *dict)
            if (auto error = settingToJson(element, depth + 1, out[key]))
                return error;
    } else {
        return std::string("invalid type in JSON write (") + (value.isData() ? "data" : "date") + ")";
    }
    return std::nullopt;
}

PlistDict encodeEntry(const FavoriteEntry& entry)
{
    PlistDict out;
    if (const auto* folder = entry.asFolder()) {
        out.emplace(keyType, typeFolder);
        out.emplace(keyID, folder->id);
        out.emplace(keyPath, folder->path);
        if (folder->customName)
            out.emplace(keyName, *folder->customName);
        if (folder->symbol)
            out.emplace(keySymbol, *folder->symbol);
        if (folder->tint)
            out.emplace(keyTint, *folder->tint);
    } else if (const auto* group = entry.asGroup()) {
        out.emplace(keyType, typeGroup);
        out.emplace(keyID, group->id);
        out.emplace(keyName, group->name);
        out.emplace(keyChildren, encodeEntries(group->children));
        if (group->symbol)
            out.emplace(keySymbol, *group->symbol);
        if (group->tint)
            out.emplace(keyTint, *group->tint);
    } else {
        out.emplace(keyType, typeSeparator);
        out.emplace(keyID, entry.id());
    }
    return out;
}

} // namespace

std::optional<ParsedConfig> parseConfig(
    std::span<const std::uint8_t> bytes, UuidGenerator& uuids, const Localizer& localizer)
{
    const auto json = parseJson(bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    const Json* favorites = arrayOfObjects(*json, keyFavorites);
    if (!favorites)
        return std::nullopt;
    ParsedConfig parsed;
    decoder(uuids, localizer).list(*favorites, 1, parsed.tree);
    const auto settings = json->find(keySettings);
    if (settings != json->end() && settings->is_object()) {
        parsed.hasSettings = !settings->empty();
        for (const auto& [key, value] : settings->items())
            if (auto storable = storableValue(value))
                parsed.settings.emplace(key, std::move(*storable));
    }
    return parsed;
}

std::optional<FavoriteTree> importableEntries(
    std::span<const std::uint8_t> bytes, UuidGenerator& uuids, const Localizer& localizer)
{
    const auto json = parseJson(bytes);
    if (!json)
        return std::nullopt;
    const Json* list = nullptr;
    if (json->is_object())
        list = arrayOfObjects(*json, keyFavorites);
    else if (isArrayOfObjects(*json))
        list = &*json;
    if (!list || list->empty())
        return std::nullopt;
    FavoriteTree entries;
    decoder(uuids, localizer).list(*list, 1, entries);
    if (entries.empty())
        return std::nullopt;
    return entries;
}

EncodedConfig encodeConfig(const FavoriteTree& tree, const PlistDict& settings)
{
    EncodedConfig result;
    try {
        Json file = Json::object();
        file[keyApp] = "Quarrow";
        auto& favorites = file[keyFavorites] = Json::array();
        favorites.get_ref<Json::array_t&>().resize(tree.size());
        for (std::size_t i = 0; i < tree.size(); ++i)
            encodeInto(favorites[i], tree[i]);
        auto& settingsObject = file[keySettings] = Json::object();
        for (const auto& [key, value] : settings)
            if (auto error = settingToJson(value, 2, settingsObject[key])) {
                result.error = std::move(error);
                return result;
            }
        file[keyVersion] = 1;
        const std::string text = file.dump(2, ' ', false, Json::error_handler_t::replace);
        result.bytes.reserve(text.size() + 1);
        result.bytes.assign(text.begin(), text.end());
        result.bytes.push_back('\n');
    } catch (const std::exception& e) {
        result.bytes.clear();
        result.error = e.what();
    }
    return result;
}

PlistArray encodeEntries(const FavoriteTree& tree)
{
    PlistArray out;
    out.reserve(tree.size());
    for (const auto& entry : tree)
        out.emplace_back(encodeEntry(entry));
    return out;
}

bool isArrayOfDictionaries(const PlistValue& value)
{
    const auto* array = value.asArray();
    return array && std::all_of(array->begin(), array->end(), [](const PlistValue& v) { return v.isDict(); });
}

std::optional<FavoriteTree> decodeEntries(const PlistValue& value, UuidGenerator& uuids, const Localizer& localizer)
{
    if (!isArrayOfDictionaries(value))
        return std::nullopt;
    FavoriteTree tree;
    decoder(uuids, localizer).list(*value.asArray(), 1, tree);
    return tree;
}

} // namespace quarrow::Favorites
