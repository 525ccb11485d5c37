// Feeds arbitrary bytes to the configuration file's readers: the file parser, the import of a file into a store,
// and the decoder of the tree kept in the user defaults (fed the same JSON turned into property-list values). The
// streaming file reader is checked against a plain reading of nlohmann-json's document tree under the same rules.
// Links the core only, with small stand-ins for the ports.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "favorites/ConfigCodec.h"
#include "favorites/ConfigStore.h"
#include "favorites/Favorites.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/StandIns.h"

namespace {

using namespace quarrow;

/// Files in memory: every write gets a new modification date.
class MemoryFiles final : public Files {
public:
    bool exists(const std::string& path) const override { return files.contains(path); }
    // Every path counts as a directory, even one that was never written, while exists() knows only
    // written files.
    bool isDirectory(const std::string&) const override { return true; }
    std::optional<WallTime> modificationDate(const std::string& path) const override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second.date;
    }
    std::optional<std::uint64_t> fileSize(const std::string& path) const override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second.bytes.size();
    }
    FileRead read(const std::string& path) const override
    {
        FileRead result;
        if (const auto found = files.find(path); found != files.end())
            result.value = found->second.bytes;
        else
            result.error = "no such file";
        return result;
    }
    FileResult writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) override
    {
        // The counter rises before it is used, so the first write is dated 1 and no two writes
        // share a date, even when the same bytes go to the same path.
        files[path] = {bytes, WallTime(Duration(++writes))};
        return FileResult::success();
    }
    std::optional<std::string> destinationOfSymbolicLink(const std::string&) const override { return std::nullopt; }
    FileResult createDirectories(const std::string&) override { return FileResult::success(); }
    // Always refused and nothing changes, so callers meet the failure path of a move.
    FileResult move(const std::string&, const std::string&) override { return FileResult::failed("refused"); }
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) const override
    {
        std::vector<std::string> names;
        const auto prefix = path + "/";
        // Only direct children are listed: for "/a", the file "/a/b" gives "b", while "/a/b/c" is
        // left out because another slash follows the prefix. A folder without files gives an empty
        // list, not nullopt.
        for (const auto& [name, file] : files)
            if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
                names.push_back(name.substr(prefix.size()));
        return names;
    }
    FileResult remove(const std::string& path) override
    {
        return files.erase(path) ? FileResult::success() : FileResult::failed("no such file");
    }

private:
    struct File {
        std::vector<std::uint8_t> bytes;
        WallTime date;
    };
    std::map<std::string, File> files;
    std::int64_t writes = 0;
};

// Constant answers, so a run depends on the input and not on the machine it runs on.
class FixedSystem final : public SystemInfo {
public:
    std::optional<std::string> computerName() const override { return std::nullopt; }
    std::string homeDirectory() const override { return "/Users/alex"; }
    std::string programFilesDirectory() const override { return "/Users/alex/Library/Application Support/Quarrow"; }
};

class FixedFolders final : public KnownFolders {
public:
    std::optional<std::string> userFolder(KnownFolder) const override { return "/Users/alex/Documents"; }
    std::vector<std::string> starterFolders() const override { return {"/Users/alex/Documents", "/Applications"}; }
};

/// Ids in the shape "00000000-0000-4000-8000-…" from a counter, so ids made while reading can be told apart.
class CountingUuids final : public UuidGenerator {
public:
    Uuid randomUuid() override
    {
        const std::uint64_t n = ++count;
        Uuid uuid;
        // The version and variant digits give the "4000-8000" part of the prefix that maskMadeIds
        // looks for; changing either byte means changing that prefix too.
        uuid.bytes[6] = 0x40;
        uuid.bytes[8] = 0x80;
        // The low 48 bits of the counter fill the last six bytes, lowest byte last: a count of 258
        // ends in 01 02.
        for (std::size_t i = 0; i < 6; ++i)
            uuid.bytes[15 - i] = std::uint8_t(n >> (8 * i));
        return uuid;
    }

private:
    std::uint64_t count = 0;
};

struct World {
    MemoryFiles files;
    test::DictDefaults defaults;
    test::SilentNotifications notifications;
    test::DroppingQueue mainQueue;
    FixedSystem system;
    FixedFolders knownFolders;
    CountingUuids uuids;
    BaseLocalizer localizer;
    LogHub logs;
    // Declared last because it is built from the members above: they are constructed before it and
    // destroyed after it.
    ConfigStore store{{files, defaults, notifications, mainQueue, system, knownFolders, uuids, localizer, logs}};
};

// Traps instead of using assert, so a failed check stops the fuzzer on the input at hand in builds
// with NDEBUG too.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The reference: the file's rules applied to a parsed document.

using Json = nlohmann::json;

// What the readers should return for one document. `favorites` is set only for an object whose
// "favorites" is an array of objects; `importable` also covers a bare array, but only when at
// least one entry decodes.
struct Reference {
    std::optional<FavoriteTree> favorites;
    PlistDict settings;
    bool hasSettings = false;
    bool isObject = false;
    std::optional<FavoriteTree> importable;
};

// An empty array passes, and one element of another type disqualifies the whole array. The array
// test must come first, since iterating a JSON object would visit its values.
bool isArrayOfObjects(const Json& value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_object(); });
}

// A missing key and a value that is not a string are treated alike, so "name": 5 reads as no name.
std::optional<std::string> textOf(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// Declared ahead because decodeEntry and decodeList call each other, once for each level of
// groups.
FavoriteTree decodeList(const Json& array, std::size_t level);

std::optional<FavoriteEntry> decodeEntry(const Json& object, std::size_t level)
{
    const auto type = textOf(object, "type");
    // The reader makes a fresh UUID here, which the reference cannot predict; "*" marks the place,
    // and maskMadeIds brings both sides to the same form.
    const auto id = textOf(object, "id").value_or("*");
    if (type == "folder") {
        const auto path = textOf(object, "path");
        // A folder without a path is dropped alone; its siblings are still read.
        if (!path)
            return std::nullopt;
        return FavoriteEntry::folder(
            {id, *path, textOf(object, "name"), textOf(object, "symbol"), textOf(object, "tint")});
    }
    if (type == "separator")
        return FavoriteEntry::separator(id);
    if (type == "group") {
        FavoriteGroup group{
            id, textOf(object, "name").value_or("Group"), {}, textOf(object, "symbol"), textOf(object, "tint")};
        // Unusable children leave the group empty instead of dropping it.
        const auto children = object.find("children");
        if (children != object.end() && isArrayOfObjects(*children))
            group.children = decodeList(*children, level + 1);
        return FavoriteEntry::group(std::move(group));
    }
    return std::nullopt;
}

FavoriteTree decodeList(const Json& array, std::size_t level)
{
    FavoriteTree out;
    // The top-level list is level 1. A group in the deepest allowed list is kept, but its own
    // children fall past the limit and come back empty.
    if (level > Favorites::maxGroupDepth)
        return out;
    for (const auto& element : array)
        if (auto entry = decodeEntry(element, level))
            out.push_back(std::move(*entry));
    return out;
}

std::optional<Reference> reference(std::span<const std::uint8_t> bytes)
{
    // The last argument turns exceptions off, so malformed input gives a discarded value, tested
    // next.
    const auto json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    Reference out;
    const Json* list = nullptr;
    if (json.is_object()) {
        out.isObject = true;
        const auto favorites = json.find("favorites");
        if (favorites != json.end() && isArrayOfObjects(*favorites)) {
            list = &*favorites;
            out.favorites = decodeList(*favorites, 1);
        }
        const auto settings = json.find("settings");
        if (settings != json.end() && settings->is_object()) {
            // Taken before values are filtered: {"a": null} sets hasSettings although no setting
            // is kept.
            out.hasSettings = !settings->empty();
            for (const auto& [key, value] : settings->items()) {
                // The order matters: an unsigned number also counts as an integer, so those above
                // the int64 range must be caught first. 9223372036854775808 becomes a double, 5
                // stays an integer. Null, arrays and objects match no branch and are left out.
                if (value.is_boolean())
                    out.settings[key] = value.get<bool>();
                else if (value.is_number_unsigned()
                    && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                    out.settings[key] = double(value.get<std::uint64_t>());
                else if (value.is_number_integer())
                    out.settings[key] = value.get<std::int64_t>();
                else if (value.is_number_float())
                    out.settings[key] = value.get<double>();
                else if (value.is_string())
                    out.settings[key] = value.get<std::string>();
            }
        }
    } else if (isArrayOfObjects(json)) {
        list = &json;
    }
    if (list && !list->empty()) {
        // The pointer tells a bare array from an object's "favorites", which was already decoded
        // when `list` was set. A list such as [{"type": "x"}] is not empty but decodes to nothing,
        // so it is not importable.
        auto decoded = list == &json ? decodeList(json, 1) : *out.favorites;
        if (!decoded.empty())
            out.importable = std::move(decoded);
    }
    return out;
}

/// A document as property-list values; null, which a property list cannot hold, becomes false.
PlistValue plistOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        PlistDict dict;
        for (const auto& [key, element] : value.items())
            dict.emplace(key, plistOf(element));
        return dict;
    }
    case Json::value_t::array: {
        PlistArray array;
        for (const auto& element : value)
            array.push_back(plistOf(element));
        return array;
    }
    case Json::value_t::string:
        return value.get<std::string>();
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return value.get<std::int64_t>();
    case Json::value_t::number_float:
        return value.get<double>();
    default:
        return false;
    }
}

/// The tree with every id that was made while reading (a fresh UUID, or "*" in the reference) written as "*".
void maskMadeIds(FavoriteTree& tree)
{
    for (auto& entry : tree) {
        std::visit(
            [](auto& value) {
                // An id in the input that happens to have the counter's prefix is masked as well,
                // on both sides, so the comparison still holds.
                if (value.id == "*" || value.id.starts_with("00000000-0000-4000-8000-"))
                    value.id = "*";
            },
            entry.value);
        if (auto* group = entry.asGroup())
            maskMadeIds(group->children);
    }
}

// Takes copies because masking rewrites ids, and the caller still needs the parsed tree with its
// real ids for the round trip.
bool sameTrees(FavoriteTree a, FavoriteTree b)
{
    maskMadeIds(a);
    maskMadeIds(b);
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Shared by all inputs of the process, so the store keeps earlier imports and the id counter
    // runs on. The checks must hold whatever came before.
    static World world;
    const std::span<const std::uint8_t> bytes(data, size);

    // The streaming reader agrees with the document reading (which is only asked about input of bounded depth).
    const auto parsed = Favorites::parseConfig(bytes, world.uuids, world.localizer);
    const auto importable = Favorites::importableEntries(bytes, world.uuids, world.localizer);
    // Counting opening brackets gives an upper bound on nesting without parsing: [[1],[2]] counts
    // 3 at depth 2, and brackets inside strings count too. This bounds the recursion of the
    // reference and of plistOf.
    const bool shallow = std::count(bytes.begin(), bytes.end(), '[') + std::count(bytes.begin(), bytes.end(), '{')
        <= std::ptrdiff_t(Favorites::maxJsonDepth);
    if (shallow) {
        const auto expected = reference(bytes);
        // A bare array can be imported but is not a configuration, so only an object with usable
        // favorites should parse.
        const bool parses = expected && expected->isObject && expected->favorites;
        check(parsed.has_value() == parses);
        if (parsed) {
            check(sameTrees(parsed->tree, *expected->favorites));
            check(parsed->settings == expected->settings);
            check(parsed->hasSettings == expected->hasSettings);
        }
        check(importable.has_value() == (expected && expected->importable));
        if (importable)
            check(sameTrees(*importable, *expected->importable));
    }

    // A parsed tree is written again and reads back the same.
    if (parsed) {
        const auto encoded = Favorites::encodeConfig(parsed->tree, {});
        check(bool(encoded));
        const auto again = Favorites::parseConfig(encoded.bytes, world.uuids, world.localizer);
        // Compared without masking: ids made in the first read were written out and must be read
        // back, as newly made ones would differ.
        check(again && again->tree == parsed->tree);
    }

    // An import counts every folder it adds, keeps each path once, and adds nothing the second time. It fails when
    // the file does not decode or holds no folder the program can use, so a success adds at least one.
    const auto replaced = world.store.importFavorites(bytes, true);
    // Holds in one direction only: importable entries may be nothing but separators or empty
    // groups, and then the import may fail.
    check(!replaced || (importable.has_value() && replaced.value.value_or(0) > 0));
    if (replaced) {
        const auto folders = Favorites::allFolders(world.store.tree());
        // The first import replaces the tree, so its count must equal all folders now in the
        // store.
        check(replaced.value == folders.size());
        std::set<std::string> paths;
        for (const auto& folder : folders)
            check(paths.insert(folder.path).second);
        // With `false` the import adds to the tree just filled from the same bytes, so every path
        // is already there.
        check(world.store.importFavorites(bytes, false).value == 0u);
    }

    // The same document as the tree kept in the user defaults: decoded, written in that form and decoded again.
    if (shallow)
        if (const auto json = Json::parse(bytes.begin(), bytes.end(), nullptr, false); !json.is_discarded()) {
            const auto value = plistOf(json);
            // Decoding fails only for the wrong outer shape; unusable entries inside an array of
            // dictionaries do not make it fail.
            check(Favorites::decodeEntries(value, world.uuids, world.localizer).has_value()
                == Favorites::isArrayOfDictionaries(value));
            // The round trip starts from one decoded tree, since decoding `value` again would give
            // entries without an id different ones.
            if (const auto tree = Favorites::decodeEntries(value, world.uuids, world.localizer))
                check(
                    Favorites::decodeEntries(PlistValue(Favorites::encodeEntries(*tree)), world.uuids, world.localizer)
                    == *tree);
        }
    return 0;
}
