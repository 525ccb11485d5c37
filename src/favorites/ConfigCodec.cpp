#include "favorites/ConfigCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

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

// The JSON forms are parsed for decoding only, so their texts are moved out rather than copied.

std::string* textOf(Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get_ptr<std::string*>() : nullptr;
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

Json* arrayOfObjects(Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && isArrayOfObjects(*found) ? &*found : nullptr;
}

const PlistArray* arrayOfObjects(const PlistDict& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && isArrayOfDictionaries(found->second) ? found->second.asArray() : nullptr;
}

Json& objectOf(Json& element)
{
    return element;
}

const PlistDict& objectOf(const PlistValue& element)
{
    return *element.asDict();
}

/// The text itself: moved out of a JSON value, copied from a property list.
template <class Text> std::string take(Text* text)
{
    if constexpr (std::is_const_v<Text>)
        return *text;
    else
        return std::move(*text);
}

template <class Text> std::optional<std::string> optionalText(Text* text)
{
    return text ? std::optional<std::string>(take(text)) : std::nullopt;
}

struct Decoder {
    UuidGenerator& uuids;
    std::string groupName;

    /// Appends the decodable entries of an array already known to hold only objects, on `level`.
    template <class Array> void list(Array& array, std::size_t level, FavoriteTree& out) const
    {
        if (level > maxGroupDepth)
            return;
        out.reserve(out.size() + array.size());
        for (auto& element : array)
            if (auto decoded = entry(objectOf(element), level))
                out.push_back(std::move(*decoded));
    }

    template <class Object> std::optional<FavoriteEntry> entry(Object& object, std::size_t level) const
    {
        const auto* type = textOf(object, keyType);
        if (!type)
            return std::nullopt;
        auto id = [&] {
            auto* text = textOf(object, keyID);
            return text ? take(text) : uuids.randomUuid().text();
        };
        if (*type == typeFolder) {
            auto* path = textOf(object, keyPath);
            if (!path)
                return std::nullopt;
            return FavoriteEntry::folder({id(), take(path), optionalText(textOf(object, keyName)),
                optionalText(textOf(object, keySymbol)), optionalText(textOf(object, keyTint))});
        }
        if (*type == typeSeparator)
            return FavoriteEntry::separator(id());
        if (*type == typeGroup) {
            FavoriteGroup group;
            group.id = id();
            auto* name = textOf(object, keyName);
            group.name = name ? take(name) : groupName;
            if (auto* children = arrayOfObjects(object, keyChildren))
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

/** Writes the file's JSON straight into text, in the layout of nlohmann-json's `dump(2)`: two spaces per level,
    ": " after keys, "[]" and "{}" for empty containers, every object's keys in sorted order. Texts are escaped by
    nlohmann-json itself unless they are plain printable ASCII. */
class JsonWriter final {
public:
    std::string text;

    void entries(const FavoriteTree& list, std::size_t level)
    {
        if (list.empty()) {
            text += "[]";
            return;
        }
        text += "[\n";
        for (std::size_t i = 0; i < list.size(); ++i) {
            indent(level + 1);
            entry(list[i], level + 1);
            text += i + 1 < list.size() ? ",\n" : "\n";
        }
        indent(level);
        text += ']';
    }

    /// Writes a settings value; the error's description when JSON cannot carry it.
    std::optional<std::string> setting(const PlistValue& value, std::size_t level)
    {
        if (level > maxJsonDepth)
            return "a setting is nested too deeply";
        if (const bool* b = value.asBool()) {
            text += *b ? "true" : "false";
        } else if (const auto* i = value.asInteger()) {
            text += std::to_string(*i);
        } else if (const double* d = value.asReal()) {
            if (!std::isfinite(*d))
                return "invalid number value in JSON write";
            text += Json(*d).dump();
        } else if (const auto* s = value.asString()) {
            string(*s);
        } else if (const auto* array = value.asArray()) {
            if (array->empty()) {
                text += "[]";
                return std::nullopt;
            }
            text += "[\n";
            for (std::size_t i = 0; i < array->size(); ++i) {
                indent(level + 1);
                if (auto error = setting((*array)[i], level + 1))
                    return error;
                text += i + 1 < array->size() ? ",\n" : "\n";
            }
            indent(level);
            text += ']';
        } else if (const auto* dict = value.asDict()) {
            return object(*dict, level);
        } else {
            return std::string("invalid type in JSON write (") + (value.isData() ? "data" : "date") + ")";
        }
        return std::nullopt;
    }

    std::optional<std::string> object(const PlistDict& dict, std::size_t level)
    {
        if (dict.empty()) {
            text += "{}";
            return std::nullopt;
        }
        text += "{\n";
        std::size_t left = dict.size();
        for (const auto& [key, value] : dict) {
            indent(level + 1);
            string(key);
            text += ": ";
            if (auto error = setting(value, level + 1))
                return error;
            text += --left > 0 ? ",\n" : "\n";
        }
        indent(level);
        text += '}';
        return std::nullopt;
    }

    void key(std::string_view name, std::size_t level)
    {
        indent(level);
        text += '"';
        text += name;
        text += "\": ";
    }

    void string(std::string_view value)
    {
        const bool isPlain = std::all_of(
            value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
        if (isPlain) {
            text += '"';
            text += value;
            text += '"';
        } else {
            text += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }

    void indent(std::size_t level) { text.append(2 * level, ' '); }

private:
    /// A field of an entry object: its key, then a comma and a line break unless it is the last one.
    void field(std::string_view name, std::string_view value, std::size_t level, bool isLast = false)
    {
        key(name, level);
        string(value);
        text += isLast ? "\n" : ",\n";
    }

    void entry(const FavoriteEntry& entry, std::size_t level)
    {
        text += "{\n";
        const std::size_t inner = level + 1;
        if (const auto* folder = entry.asFolder()) {
            field(keyID, folder->id, inner);
            if (folder->customName)
                field(keyName, *folder->customName, inner);
            field(keyPath, folder->path, inner);
            if (folder->symbol)
                field(keySymbol, *folder->symbol, inner);
            if (folder->tint)
                field(keyTint, *folder->tint, inner);
            field(keyType, typeFolder, inner, true);
        } else if (const auto* group = entry.asGroup()) {
            key(keyChildren, inner);
            entries(group->children, inner);
            text += ",\n";
            field(keyID, group->id, inner);
            field(keyName, group->name, inner);
            if (group->symbol)
                field(keySymbol, *group->symbol, inner);
            if (group->tint)
                field(keyTint, *group->tint, inner);
            field(keyType, typeGroup, inner, true);
        } else {
            field(keyID, entry.id(), inner);
            field(keyType, typeSeparator, inner, true);
        }
        indent(level);
        text += '}';
    }
};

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
    auto json = parseJson(bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    Json* favorites = arrayOfObjects(*json, keyFavorites);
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
    auto json = parseJson(bytes);
    if (!json)
        return std::nullopt;
    Json* list = nullptr;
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
        JsonWriter writer;
        writer.text.reserve(256 + 160 * tree.size());
        writer.text += "{\n";
        writer.key(keyApp, 1);
        writer.string("Quarrow");
        writer.text += ",\n";
        writer.key(keyFavorites, 1);
        writer.entries(tree, 1);
        writer.text += ",\n";
        writer.key(keySettings, 1);
        if (auto error = writer.object(settings, 1)) {
            result.error = std::move(error);
            return result;
        }
        writer.text += ",\n";
        writer.key(keyVersion, 1);
        writer.text += "1\n}\n";
        result.bytes.assign(writer.text.begin(), writer.text.end());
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
