/*
 * Turns the favorites tree and the settings into JSON text and back, and the tree alone into
 * property-list values and back. JSON is read by `ConfigReader`, which receives parser events and
 * keeps a stack with one frame for each open array or object; `parseConfig` and
 * `importableEntries` then take what they need from it. Both ways of reading end in `makeEntry`,
 * so they accept the same entries. JSON is written by `JsonWriter`, property lists by
 * `encodeEntry`. Paths pass through `storedPath` on the way out and `pathFromStored` on the way
 * in.
 */
#include "favorites/ConfigCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <boost/url/parse.hpp>
#include <nlohmann/json.hpp>

#include "platform/Localization.h"
#include "platform/Utf8.h"
#include "platform/Uuid.h"
#include "values/FileURL.h"

namespace quarrow::Favorites {
namespace {

using Json = nlohmann::json;

// These names are the stored format, shared by readers and writers: changing one makes existing
// files lose that field. `JsonWriter` writes them in sorted order by hand, so a new key also needs
// its right place there.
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
    // One pass over the raw bytes, without recursion. With a limit of 1, "[[1]]" is refused at its
    // second bracket, where the depth reaches 2.
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    // Single bytes are enough: in UTF-8 no byte of a longer character equals a quote, backslash or
    // bracket.
    for (const std::uint8_t c : bytes) {
        if (inString) {
            // The byte after a backslash is passed over, so an escaped quote does not end the
            // string and a bracket behind it stays uncounted.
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
            // The depth is unsigned, so a stray closing bracket must not take it below zero.
            // Rejecting such text is left to the parser.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

/// The fields of one stored entry as read, before they are checked.
struct EntryFields {
    std::optional<std::string> type;
    std::optional<std::string> id;
    std::optional<std::string> path;
    std::optional<std::string> name;
    std::optional<std::string> symbol;
    std::optional<std::string> tint;
    /// The decoded children when "children" was an array of objects.
    std::optional<FavoriteTree> children;
};

/// The text field an entry key stands for, or null.
std::optional<std::string>* fieldOf(EntryFields& fields, std::string_view key)
{
    // "children" is not a text field and answers null here, so `forget` deals with it separately.
    if (key == keyType)
        return &fields.type;
    if (key == keyID)
        return &fields.id;
    if (key == keyPath)
        return &fields.path;
    if (key == keyName)
        return &fields.name;
    if (key == keySymbol)
        return &fields.symbol;
    if (key == keyTint)
        return &fields.tint;
    return nullptr;
}

/** The one rule for turning stored fields into an entry, whichever form they were read from: "type" must be
    "folder", "separator" or "group"; a folder needs a "path"; an id is made when there is none; a group without a
    name gets `groupName`. Leaves `fields` as they were when it answers nothing. */
std::optional<FavoriteEntry> makeEntry(EntryFields&& fields, UuidGenerator& uuids, const std::string& groupName)
{
    if (!fields.type)
        return std::nullopt;
    // Run only after the type and path checks, so a refused entry uses up no UUID and has nothing
    // moved out of `fields`.
    auto id = [&] { return fields.id ? std::move(*fields.id) : uuids.randomUuid().text(); };
    if (*fields.type == typeFolder) {
        if (!fields.path)
            return std::nullopt;
        return FavoriteEntry::folder({id(), pathFromStored(std::move(*fields.path)), std::move(fields.name),
            std::move(fields.symbol), std::move(fields.tint)});
    }
    // A separator keeps just its id; other fields stored with it are ignored.
    if (*fields.type == typeSeparator)
        return FavoriteEntry::separator(id());
    if (*fields.type == typeGroup) {
        FavoriteGroup group;
        group.id = id();
        // Only an absent name is replaced. An empty one is kept as it is.
        group.name = fields.name ? std::move(*fields.name) : groupName;
        if (fields.children)
            group.children = std::move(*fields.children);
        group.symbol = std::move(fields.symbol);
        group.tint = std::move(fields.tint);
        return FavoriteEntry::group(std::move(group));
    }
    return std::nullopt;
}

/** Reads the file's JSON as a stream of events, building entries as their objects close, without a document tree
    in between. It keeps what the rules look at and validates the rest: a "favorites" array of objects (of the top
    object, or a top-level array), the entries' text fields and "children" arrays of objects, and the settings
    object's Boolean, number and text values. A key that appears twice counts with its last value, as in a
    document. The nesting it meets is bounded by `maxJsonDepth`, checked before it runs. */
class ConfigReader final : public nlohmann::json_sax<Json> {
public:
    /// The entries of an array of objects, and how many elements it had before decoding.
    struct List {
        FavoriteTree entries;
        // Counts elements that were not objects or could not be decoded too, so it can exceed the
        // size of `entries`.
        std::size_t count = 0;
    };
    enum class Top { none, object, array, other };

    ConfigReader(UuidGenerator& uuids, std::string groupName)
        : uuids(uuids)
        , groupName(std::move(groupName))
    {
    }

    /// Parses `bytes`; false for anything that is not JSON or nests deeper than `maxJsonDepth`.
    bool read(std::span<const std::uint8_t> bytes)
    {
        // Has to come first: the frame stack grows with the nesting, and this puts a bound on it.
        if (nestsDeeperThan(bytes, maxJsonDepth))
            return false;
        try {
            // The last two arguments demand that the whole input is consumed and refuse comments.
            return Json::sax_parse(bytes.begin(), bytes.end(), this, Json::input_format_t::json, true, false);
        } catch (const std::exception&) {
            // Exceptions thrown while entries are being built end here as well and count as a
            // failed read.
            return false;
        }
    }

    // Stays `none` until the first value arrives; the callers use it to tell which shape the
    // document had.
    Top top = Top::none;
    /// The last "favorites" value of the top object, when it was an array of objects.
    std::optional<List> favorites;
    /// The top-level array, when it held only objects.
    std::optional<List> topList;
    PlistDict settings;
    bool hasSettings = false;
    /// The entries of the last "favorites" value that could not be decoded, described.
    std::vector<std::string> dropped;

    // Null carries neither text nor a storable value, so `scalar` removes whatever the current key
    // held before.
    bool null() override { return scalar(nullptr, std::nullopt); }
    bool boolean(bool value) override { return scalar(nullptr, PlistValue(value)); }
    bool number_integer(number_integer_t value) override { return scalar(nullptr, PlistValue(std::int64_t(value))); }
    bool number_unsigned(number_unsigned_t value) override
    {
        // Values up to 9223372036854775807 stay integers. Larger ones do not fit a signed 64-bit
        // integer and become reals, which may round them.
        if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return scalar(nullptr, PlistValue(std::int64_t(value)));
        return scalar(nullptr, PlistValue(double(value)));
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        return scalar(nullptr, PlistValue(double(value)));
    }
    // The text goes by pointer, so `scalar` can move it out of the parser's buffer.
    bool string(string_t& value) override { return scalar(&value, std::nullopt); }
    bool binary(binary_t&) override { return scalar(nullptr, std::nullopt); }

    bool start_object(std::size_t) override
    {
        if (frames.empty()) {
            top = Top::object;
            push(Role::top);
            return true;
        }
        auto& frame = frames.back();
        switch (frame.role) {
        case Role::top:
            // An object under "favorites" is skipped too. `key` has already cleared the list, so
            // it stays absent.
            push(frame.key == keySettings ? Role::settings : Role::skip);
            break;
        case Role::list: {
            ++frame.count;
            // Read before the push, which may move the stack's storage and leave `frame` dangling.
            const auto level = frame.level;
            push(Role::entry, level);
            break;
        }
        case Role::entry:
            forget(frame);
            push(Role::skip);
            break;
        case Role::settings:
            // An object is not a value the settings keep, so an earlier value under the same key
            // must go for the last one to count.
            settings.erase(frame.key);
            push(Role::skip);
            break;
        case Role::skip:
            // Skipped containers get a frame as well, so that each end event pops the frame its
            // start event pushed.
            push(Role::skip);
            break;
        }
        return true;
    }

    bool key(string_t& key) override
    {
        // The parser reports keys only inside an object, so there is a frame to look at.
        auto& frame = frames.back();
        frame.key = key;
        if (frame.role == Role::top) {
            // Cleared when the key is met, before its value is known. A second "favorites" thus
            // replaces the first along with its dropped entries, even if its value turns out to be
            // a number.
            if (key == keyFavorites) {
                favorites.reset();
                dropped.clear();
            } else if (key == keySettings) {
                settings.clear();
                hasSettings = false;
            }
        } else if (frame.role == Role::settings) {
            // Set by the first key inside, so an empty "settings" object leaves it false.
            hasSettings = true;
        }
        return true;
    }

    bool end_object() override
    {
        // Popped first, so that the back of the stack is the parent. For an entry that is its
        // list, as entry frames are pushed only on top of list frames.
        Frame done = std::move(frames.back());
        frames.pop_back();
        if (done.role == Role::entry) {
            auto& list = frames.back();
            // Entries below the deepest allowed group level are passed over without being listed
            // in `dropped`.
            if (list.level <= maxGroupDepth) {
                // `describe` may still read the fields after this move, because `makeEntry` takes
                // nothing from them when it answers nothing.
                if (auto entry = makeEntry(std::move(done.fields), uuids, groupName))
                    list.entries.push_back(std::move(*entry));
                else
                    dropped.push_back(describe(done.fields));
            }
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (frames.empty()) {
            top = Top::array;
            // Entries of the outermost list sit on level 1, those in a group of that list on level
            // 2, and so on.
            push(Role::list, 1);
            return true;
        }
        auto& frame = frames.back();
        switch (frame.role) {
        case Role::top:
            if (frame.key == keyFavorites)
                push(Role::list, 1);
            else
                push(Role::skip);
            break;
        case Role::list:
            ++frame.count;
            // One element that is not an object spoils the whole list, which `end_array` then
            // discards.
            frame.allObjects = false;
            push(Role::skip);
            break;
        case Role::entry:
            if (frame.key == keyChildren) {
                // The type may come later in the object, so children are read for any entry.
                // `makeEntry` uses them only for a group.
                const auto level = frame.level + 1;
                push(Role::list, level);
            } else {
                forget(frame);
                push(Role::skip);
            }
            break;
        case Role::settings:
            settings.erase(frame.key);
            push(Role::skip);
            break;
        case Role::skip:
            push(Role::skip);
            break;
        }
        return true;
    }

    bool end_array() override
    {
        Frame done = std::move(frames.back());
        frames.pop_back();
        if (done.role != Role::list)
            return true;
        std::optional<List> list;
        // `[{...}, 5]` leaves the list absent, while `[]` gives a list that is present and empty.
        if (done.allObjects)
            list = List{std::move(done.entries), done.count};
        // With the array's own frame gone, what lies beneath tells where the list belongs: nothing
        // for a top-level array, otherwise the object that holds it.
        if (frames.empty()) {
            topList = std::move(list);
        } else if (auto& parent = frames.back(); parent.role == Role::top) {
            favorites = std::move(list);
        } else if (parent.role == Role::entry) {
            // Reset even when the new list is unusable, so that the children of an earlier
            // "children" key do not survive.
            parent.fields.children.reset();
            if (list)
                parent.fields.children = std::move(list->entries);
        }
        return true;
    }

    // Answering false stops the parser, and `read` then answers false.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // What an open container means to the reader. The parser still validates what is inside a
    // `skip` container, but nothing of it is kept.
    enum class Role { top, list, entry, settings, skip };

    // One open array or object. Lists use the entries, the count and `allObjects`; entries use the
    // fields.
    struct Frame {
        Role role = Role::skip;
        /// A list: the level of its entries. An entry: the level it sits on.
        std::size_t level = 0;
        /// An object: the key of the value being read.
        std::string key;
        FavoriteTree entries;
        std::size_t count = 0;
        // Starts true, so an empty array counts as an array of objects.
        bool allObjects = true;
        EntryFields fields;
    };

    // May move the whole stack: a reference to a frame taken earlier must not be used after this
    // call.
    void push(Role role, std::size_t level = 0)
    {
        frames.emplace_back();
        frames.back().role = role;
        frames.back().level = level;
    }

    /// What the fields of an entry that could not be decoded say: its type, id and path as far as it has them.
    static std::string describe(const EntryFields& fields)
    {
        auto quoted = [](const std::optional<std::string>& text) -> std::string {
            // Dumping as JSON quotes the text, escapes line breaks and replaces invalid UTF-8. An
            // absent field gives none without quotes, so it differs from the text "none".
            return text ? Json(*text).dump(-1, ' ', false, Json::error_handler_t::replace) : "none";
        };
        return "type " + quoted(fields.type) + ", id " + quoted(fields.id) + ", path " + quoted(fields.path);
    }

    /// The value under the current key of an entry is not a text (or not an array of objects): it counts as absent.
    static void forget(Frame& frame)
    {
        // Keys the format does not know match neither branch and change nothing.
        if (auto* field = fieldOf(frame.fields, frame.key))
            field->reset();
        else if (frame.key == keyChildren)
            frame.fields.children.reset();
    }

    bool scalar(string_t* text, std::optional<PlistValue> storable)
    {
        // A document that is one bare value is valid JSON. It is noted as `other` and leaves both
        // lists absent, so the callers refuse it.
        if (frames.empty()) {
            top = Top::other;
            return true;
        }
        auto& frame = frames.back();
        switch (frame.role) {
        case Role::list:
            ++frame.count;
            frame.allObjects = false;
            break;
        case Role::entry:
            // A text under "children" or an unknown key has no field and goes to `forget`, which
            // clears the children or does nothing.
            if (auto* field = text ? fieldOf(frame.fields, frame.key) : nullptr)
                *field = std::move(*text);
            else
                forget(frame);
            break;
        // Null, with neither text nor storable value, erases the key, so a repeated key ending in
        // null leaves no setting.
        case Role::settings:
            if (text)
                settings[frame.key] = PlistValue(std::move(*text));
            else if (storable)
                settings[frame.key] = std::move(*storable);
            else
                settings.erase(frame.key);
            break;
        // Plain values of the top object, such as the version, are not kept.
        case Role::top:
        case Role::skip:
            break;
        }
        return true;
    }

    UuidGenerator& uuids;
    std::string groupName;
    std::vector<Frame> frames;
};

// The defaults form: property-list dictionaries, read with the same rule.

const std::string* textOf(const PlistDict& object, const char* key)
{
    // The pointer leads into `object`, so it is usable only while that dictionary lives unchanged.
    // Null covers both a missing key and a value that is not text.
    const auto found = object.find(key);
    return found != object.end() ? found->second.asString() : nullptr;
}

std::optional<std::string> optionalText(const PlistDict& object, const char* key)
{
    const auto* text = textOf(object, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Reads by recursion between `list` and `entry`. Entries it cannot decode are left out without a
// description, unlike in `ConfigReader`.
struct PlistDecoder {
    UuidGenerator& uuids;
    std::string groupName;

    void list(const PlistArray& array, std::size_t level, FavoriteTree& out) const
    {
        // Ends the recursion: groups at the deepest allowed level come out with no children.
        if (level > maxGroupDepth)
            return;
        out.reserve(out.size() + array.size());
        // The dictionary is dereferenced unchecked, so `array` must have passed
        // `isArrayOfDictionaries`, as both callers make sure.
        for (const auto& element : array)
            if (auto decoded = entry(*element.asDict(), level))
                out.push_back(std::move(*decoded));
    }

    std::optional<FavoriteEntry> entry(const PlistDict& object, std::size_t level) const
    {
        // The values are matched by position and must follow the order in which `EntryFields`
        // declares its members.
        EntryFields fields{optionalText(object, keyType), optionalText(object, keyID), optionalText(object, keyPath),
            optionalText(object, keyName), optionalText(object, keySymbol), optionalText(object, keyTint),
            std::nullopt};
        // Children of other types are not decoded at all, since `makeEntry` would ignore them.
        if (fields.type == typeGroup)
            if (const auto children = object.find(keyChildren);
                children != object.end() && isArrayOfDictionaries(children->second)) {
                fields.children.emplace();
                list(*children->second.asArray(), level + 1, *fields.children);
            }
        return makeEntry(std::move(fields), uuids, groupName);
    }
};

/** Writes the file's JSON straight into text, in the layout of nlohmann-json's `dump(2)`: two spaces per level,
    ": " after keys, "[]" and "{}" for empty containers, every object's keys in sorted order. Texts are escaped by
    nlohmann-json itself unless they are plain printable ASCII. */
class JsonWriter final {
public:
    // Grows as the calls go on. After an error it holds a half-written document that must not be
    // used.
    std::string text;

    // `level` is that of the line the opening bracket stands on, which the caller has already
    // indented. Elements go one level deeper and the closing bracket returns to `level`.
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
        // Checked on each step down, so deeply nested settings end in an error before the
        // recursion can grow without bound.
        if (level > maxJsonDepth)
            return "a setting is nested too deeply";
        if (const bool* b = value.asBool()) {
            text += *b ? "true" : "false";
        } else if (const auto* i = value.asInteger()) {
            text += std::to_string(*i);
        } else if (const double* d = value.asReal()) {
            // JSON has no form for NaN or infinity, and the library would write null for them
            // without complaint.
            if (!std::isfinite(*d))
                return "invalid number value in JSON write";
            // The library keeps a decimal point, so 2.0 is written as "2.0" and is read back as a
            // real, not as an integer.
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
            // Data and dates have no JSON form, so the whole write is refused and the message
            // names the kind.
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
        // Counts down to tell the last pair: with two pairs, the first leaves 1 and gets a comma,
        // the second leaves 0 and gets none.
        std::size_t left = dict.size();
        for (const auto& [key, value] : dict) {
            indent(level + 1);
            // Setting keys may hold any text, so they are written through `string`, which escapes
            // them.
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

    // Writes the name without escaping, so it suits only the fixed key names above.
    void key(std::string_view name, std::size_t level)
    {
        indent(level);
        text += '"';
        text += name;
        text += "\": ";
    }

    void string(std::string_view value)
    {
        // Bytes of 128 and above fail this test whether `char` is signed or not: they are either
        // negative or not below 0x7F.
        const bool isPlain = std::all_of(
            value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
        if (isPlain) {
            text += '"';
            text += value;
            text += '"';
        } else {
            // Invalid UTF-8 is replaced here; with its default handler the library would throw.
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
        // Each branch writes its keys in sorted order. "type" sorts last and is present in every
        // entry, so it is the one line that goes without a comma, whichever optional fields are
        // missing.
        if (const auto* folder = entry.asFolder()) {
            field(keyID, folder->id, inner);
            if (folder->customName)
                field(keyName, *folder->customName, inner);
            field(keyPath, storedPath(folder->path), inner);
            if (folder->symbol)
                field(keySymbol, *folder->symbol, inner);
            if (folder->tint)
                field(keyTint, *folder->tint, inner);
            field(keyType, typeFolder, inner, true);
        } else if (const auto* group = entry.asGroup()) {
            // "children" sorts before "id" and is written for an empty group too, as "[]".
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

// Optional fields that are absent get no key at all, which `optionalText` reads back as absent.
PlistDict encodeEntry(const FavoriteEntry& entry)
{
    PlistDict out;
    if (const auto* folder = entry.asFolder()) {
        out.emplace(keyType, typeFolder);
        out.emplace(keyID, folder->id);
        out.emplace(keyPath, storedPath(folder->path));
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
        // Recurses through `encodeEntries`, one call deeper for each group inside a group.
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

std::string storedPath(const std::string& path)
{
    // JSON text has to be UTF-8, so an absolute path with other bytes is stored as a file URL. Any
    // other path is returned as it is.
    if (isValidUtf8(path) || !path.starts_with('/'))
        return path;
    return FileURL::fromPath(path, false);
}

std::string pathFromStored(std::string text)
{
    // A stored path that starts with a slash is taken literally, so a percent sign in a folder's
    // name is not decoded.
    if (text.starts_with('/'))
        return text;
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed || parsed->scheme_id() != boost::urls::scheme::file
        || (parsed->has_authority() && !parsed->encoded_host().empty()))
        return text;
    std::string decoded = parsed->path();
    if (decoded.empty() || decoded.front() != '/' || isValidUtf8(decoded) || decoded.find('\0') != std::string::npos)
        return text;
    return decoded;
}

std::optional<ParsedConfig> parseConfig(
    std::span<const std::uint8_t> bytes, UuidGenerator& uuids, const Localizer& localizer)
{
    ConfigReader reader(uuids, localizer.text(unnamedGroupName));
    // `read` has to run first, as it fills the members tested after it. A top-level array is
    // refused here, though `importableEntries` takes one.
    if (!reader.read(bytes) || reader.top != ConfigReader::Top::object || !reader.favorites)
        return std::nullopt;
    // An empty "favorites" array is a valid configuration, and entries that could not be decoded
    // are reported in place of failing the whole file.
    return ParsedConfig{std::move(reader.favorites->entries), std::move(reader.settings), reader.hasSettings,
        std::move(reader.dropped)};
}

std::optional<FavoriteTree> importableEntries(
    std::span<const std::uint8_t> bytes, UuidGenerator& uuids, const Localizer& localizer)
{
    ConfigReader reader(uuids, localizer.text(unnamedGroupName));
    if (!reader.read(bytes))
        return std::nullopt;
    // `topList` is filled only by a top-level array, so a document that is a bare value finds it
    // absent and is refused below.
    auto& list = reader.top == ConfigReader::Top::object ? reader.favorites : reader.topList;
    // A list without a single usable entry gives nothing to import. If some entries decode, those
    // are returned and the others are left out.
    if (!list || list->count == 0 || list->entries.empty())
        return std::nullopt;
    return std::move(list->entries);
}

EncodedConfig encodeConfig(const FavoriteTree& tree, const PlistDict& settings)
{
    EncodedConfig result;
    try {
        JsonWriter writer;
        // A rough size that counts top-level entries alone. It saves reallocations, and the text
        // still grows beyond it when needed.
        writer.text.reserve(256 + 160 * tree.size());
        writer.text += "{\n";
        // The four top keys are written in sorted order, like those of the objects inside.
        writer.key(keyApp, 1);
        writer.string("Quarrow");
        writer.text += ",\n";
        writer.key(keyFavorites, 1);
        writer.entries(tree, 1);
        writer.text += ",\n";
        writer.key(keySettings, 1);
        // Returning here leaves `bytes` empty, as they are filled only once the text is complete.
        if (auto error = writer.object(settings, 1)) {
            result.error = std::move(error);
            return result;
        }
        writer.text += ",\n";
        writer.key(keyVersion, 1);
        writer.text += "1\n}\n";
        result.bytes.assign(writer.text.begin(), writer.text.end());
    } catch (const std::exception& e) {
        // The exception may come while the bytes are being filled, so they are cleared to keep
        // partial output from going with an error.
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
    // An empty array passes; a value that is no array does not.
    const auto* array = value.asArray();
    return array && std::all_of(array->begin(), array->end(), [](const PlistValue& v) { return v.isDict(); });
}

std::optional<FavoriteTree> decodeEntries(const PlistValue& value, UuidGenerator& uuids, const Localizer& localizer)
{
    // This check is also what allows `list` to dereference each element as a dictionary. A value
    // of the wrong shape gives nothing, while single entries that cannot be decoded are just left
    // out of the tree.
    if (!isArrayOfDictionaries(value))
        return std::nullopt;
    FavoriteTree tree;
    PlistDecoder{uuids, localizer.text(unnamedGroupName)}.list(*value.asArray(), 1, tree);
    return tree;
}

} // namespace quarrow::Favorites
