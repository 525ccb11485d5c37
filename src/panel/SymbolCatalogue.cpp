/*
 * Reads the two symbol property lists on first use, keeps the names and their keywords, and
 * answers searches over them. A name's position in the loaded catalogue is also its number in the
 * name index, in the keyword tables and among the search candidates, so the catalogue must not be
 * reordered or changed once the index is built. The index is built once, by the first search that
 * has a word and a nonzero limit. A search takes one word at a time: it sorts names by where they
 * hold the word, turns to keywords for names that do not, and keeps the worst score a name has
 * had. Each loading or building step sets its flag before it starts, so a file that fails to load
 * is not tried again.
 */
#include "panel/SymbolCatalogue.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>

#include <plist/plist.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

/// The scripts and languages of the system's localized symbol variants ("character.book.closed.ar").
constexpr std::array<std::string_view, 31> languageMarkers{"ar", "he", "hi", "ja", "ko", "th", "zh", "rtl", "bn", "gu",
    "kn", "ml", "mr", "or", "pa", "ta", "te", "km", "my", "sat", "mni", "si", "el", "ru", "traditional", "cy", "bo",
    "latin", "sa", "ne", "ur"};

/// How a name holds a query word.
enum NameMatch : std::uint8_t { absent, contained, atStart };

// Freeing the root node frees the whole tree below it, so nodes taken from the root are borrowed
// and must not be used after the owning pointer is gone.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

/// The property list in a file; null when the file cannot be read or holds no property list.
PlistPtr readPlistFile(const Files& files, std::string_view path, const Log* log)
{
    auto read = files.read(std::string(path));
    if (!read || !read.value) {
        if (log)
            log->info("No symbol file at %{public}s: %{public}s", std::string(path), read.error.value_or(""));
        return nullptr;
    }
    const auto& bytes = *read.value;
    // The parser takes a 32-bit length, so a larger file would be cut short by the cast below. An
    // empty or oversized file gives null without a log line.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    // Stays null when parsing fails, and the returned pointer is then empty too.
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), std::uint32_t(bytes.size()), &root);
    if (!root && log)
        log->error("The symbol file %{public}s is not a property list", std::string(path));
    return PlistPtr(root);
}

/// The texts of an array node; absent when it is not an array or holds anything but texts.
std::optional<std::vector<std::string>> textArray(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_ARRAY)
        return std::nullopt;
    const std::uint32_t count = plist_array_get_size(node);
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The item still belongs to the array and is not freed here.
        plist_t item = plist_array_get_item(node, i);
        if (!item || plist_get_node_type(item) != PLIST_STRING)
            return std::nullopt;
        // The text is copied by its length out of the node's own memory, so the result stays valid
        // after the tree is freed. A null pointer becomes an empty text.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        texts.emplace_back(text ? std::string(text, length) : std::string());
    }
    return texts;
}

// Changes only the letters A to Z. Bytes of other characters pass through as they are, so UTF-8
// texts stay intact and keep their length.
std::string lowercased(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return out;
}

/// The words of a query: lower-cased, split at spaces and dots, empty pieces dropped.
std::vector<std::string> queryWords(std::string_view query)
{
    std::vector<std::string> words;
    const std::string lowered = lowercased(query);
    std::size_t start = 0;
    // With "Book.fill" the first piece is 0 to 4, "book"; the next starts at 5 and ends at 9, the
    // size, giving "fill"; start then becomes 10 and the loop ends. Two separators in a row, or
    // one at the end, give a piece with `end == start`, which is skipped.
    while (start <= lowered.size()) {
        const std::size_t end = std::min(lowered.find_first_of(" .", start), lowered.size());
        if (end > start)
            words.push_back(lowered.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

} // namespace

const std::vector<std::string_view>& SymbolCatalogue::curatedNames()
{
    // The views point at string literals, so they stay valid for the life of the program.
    static const std::vector<std::string_view> names{"folder", "folder.fill", "star", "star.fill", "heart",
        "heart.fill", "flag", "flag.fill", "pin", "bookmark", "tag", "bolt", "flame", "sparkles", "lightbulb", "leaf",
        "house", "building.2", "desktopcomputer", "externaldrive", "server.rack", "cloud", "network", "globe",
        "archivebox", "tray", "shippingbox", "trash", "map", "airplane", "cart", "dollarsign.circle", "doc", "doc.text",
        "book", "books.vertical", "graduationcap", "calendar", "envelope", "link", "photo", "camera", "film", "video",
        "music.note", "headphones", "mic", "gamecontroller", "cube", "cube.transparent", "square.stack.3d.up",
        "rotate.3d", "figure.walk", "paintbrush", "paintpalette", "hammer", "wrench.and.screwdriver", "gearshape",
        "terminal", "chevron.left.forwardslash.chevron.right", "briefcase", "person", "clock", "lock"};
    return names;
}

SymbolCatalogue::SymbolCatalogue(const Files& files, SymbolExists symbolExists, const Log* log, std::string_view folder)
    : files(files)
    , orderPath(std::string(folder) + "/" + std::string(orderFileName))
    , searchPath(std::string(folder) + "/" + std::string(searchFileName))
    , symbolExists(std::move(symbolExists))
    , log(log ? std::make_unique<Log>(*log) : nullptr)
{
}

// Defined here because the header only declares `Log`, and destroying the `unique_ptr` to it needs
// the full type.
SymbolCatalogue::~SymbolCatalogue() = default;

bool SymbolCatalogue::isLocalizedVariant(std::string_view name)
{
    const std::size_t firstDot = name.find('.');
    if (firstDot == std::string_view::npos)
        return false;
    // The search starts after the first dot, so a marker as the first component does not count.
    // Whole components are compared: "character.book.closed.ar" is a variant because of "ar",
    // while "square.and.arrow.up" is not, as "arrow" only begins with it.
    std::size_t start = firstDot + 1;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('.', start), name.size());
        const auto component = name.substr(start, end - start);
        if (!component.empty()
            && std::find(languageMarkers.begin(), languageMarkers.end(), component) != languageMarkers.end())
            return true;
        start = end + 1;
    }
    return false;
}

void SymbolCatalogue::loadCatalogue()
{
    // Set before reading, so a missing or malformed file leaves the catalogue empty for good
    // instead of being read on every call.
    catalogueLoaded = true;
    const auto root = readPlistFile(files, orderPath, log.get());
    if (!root)
        return;
    auto names = textArray(static_cast<plist_t>(root.get()));
    if (!names) {
        if (log)
            log->error("The symbol order file is not an array of texts");
        return;
    }
    allNames.reserve(names->size());
    catalogue.reserve(names->size());
    for (auto& name : *names) {
        // The copy into the set must come before the move below, which empties `name`. The set
        // also takes the localized variants, which `hasSymbol` accepts and the catalogue leaves
        // out.
        allNames.insert(name);
        if (!isLocalizedVariant(name))
            catalogue.push_back(std::move(name));
    }
}

void SymbolCatalogue::loadKeywords()
{
    keywordsLoaded = true;
    const auto root = readPlistFile(files, searchPath, log.get());
    if (!root)
        return;
    auto* dict = static_cast<plist_t>(root.get());
    if (plist_get_node_type(dict) != PLIST_DICT) {
        if (log)
            log->error("The symbol search file is not a dictionary");
        return;
    }
    // Filled apart from the member, so a malformed entry halfway through leaves `keywords` empty
    // rather than partly filled.
    std::unordered_map<std::string, std::vector<std::string>> read;
    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter(dict, &rawIterator);
    // libplist allocates the iterator with malloc, and this owner frees it on the early return as
    // well as at the end.
    const std::unique_ptr<void, decltype(&std::free)> iterator(rawIterator, &std::free);
    for (;;) {
        // The key is read apart: libplist aborts when asked for a key that is not text, which a binary list can hold.
        plist_t item = nullptr;
        // A null item marks the end of the dictionary.
        plist_dict_next_item(dict, iterator.get(), nullptr, &item);
        if (!item)
            break;
        const plist_t keyNode = plist_dict_item_get_key(item);
        char* rawKey = nullptr;
        if (keyNode && plist_get_node_type(keyNode) == PLIST_KEY)
            plist_get_key_val(keyNode, &rawKey);
        // The key's text is a copy the caller must free. It stays null when the key node is not
        // text, and the test below then rejects the whole file.
        const std::unique_ptr<char, decltype(&std::free)> key(rawKey, &std::free);
        auto words = textArray(item);
        if (!key || !words) {
            if (log)
                log->error("The symbol search file is not a dictionary of arrays of texts");
            return;
        }
        read.insert_or_assign(std::string(key.get()), std::move(*words));
    }
    keywords = std::move(read);
}

const std::vector<std::string>& SymbolCatalogue::symbolCatalogue()
{
    if (!catalogueLoaded)
        loadCatalogue();
    return catalogue;
}

const std::unordered_map<std::string, std::vector<std::string>>& SymbolCatalogue::symbolKeywords()
{
    if (!keywordsLoaded)
        loadKeywords();
    return keywords;
}

bool SymbolCatalogue::hasSymbol(std::string_view name)
{
    // When the callback is given it decides alone, and the order file is not read.
    if (symbolExists)
        return symbolExists(name);
    // Called for its side effect: it fills `allNames` on first use.
    symbolCatalogue();
    return allNames.contains(std::string(name));
}

const std::vector<std::string>& SymbolCatalogue::curatedSymbols()
{
    if (!curatedBuilt) {
        curatedBuilt = true;
        for (auto name : curatedNames())
            if (hasSymbol(name))
                curated.emplace_back(name);
    }
    return curated;
}

void SymbolCatalogue::buildKeywordIndex()
{
    // Both loads happen in the next two lines, and the references stay valid because they refer to
    // members that are not loaded a second time.
    indexBuilt = true;
    const auto& names = symbolCatalogue();
    const auto& map = symbolKeywords();
    for (const auto& name : names)
        nameIndex.add(name);
    std::unordered_map<std::string, std::uint32_t> ids;
    std::vector<std::vector<std::uint32_t>> ownersOf;
    nameKeywordStarts.reserve(names.size() + 1);
    for (std::size_t index = 0; index < names.size(); ++index) {
        // Recorded before the `continue` below, so a name without keywords still gets a range, an
        // empty one. Three names with 2, 0 and 3 keywords give the starts 0, 2, 2 and, with the
        // closing entry, 5.
        nameKeywordStarts.push_back(std::uint32_t(nameKeywords.size()));
        const auto found = map.find(names[index]);
        if (found == map.end())
            continue;
        for (const auto& keyword : found->second) {
            auto lowered = lowercased(keyword);
            if (lowered.empty())
                continue;
            // A new keyword's id is the current length of `ownersOf`. The index entry and the
            // owner list are added together below, so the id is also the keyword's entry number in
            // `keywordIndex`.
            auto [it, isNew] = ids.try_emplace(std::move(lowered), std::uint32_t(ownersOf.size()));
            if (isNew) {
                keywordIndex.add(it->first);
                ownersOf.emplace_back();
            }
            auto& keywordOwners = ownersOf[it->second];
            // Names are visited in rising order, so if this name is already listed it is the last
            // owner. "Book" and "book" on one name share an id, and the second is skipped.
            if (!keywordOwners.empty() && keywordOwners.back() == index)
                continue; // The same keyword twice for one name.
            keywordOwners.push_back(std::uint32_t(index));
            nameKeywords.push_back(it->second);
        }
    }
    // The closing entry lets the last name's range be read as `[index]` to `[index + 1]` like the
    // others.
    nameKeywordStarts.push_back(std::uint32_t(nameKeywords.size()));
    ownerStarts.reserve(ownersOf.size() + 1);
    // Both tables hold the same pairs of name and keyword, one grouped by keyword and the other by
    // name, so their lengths are equal.
    owners.reserve(nameKeywords.size());
    for (const auto& keywordOwners : ownersOf) {
        ownerStarts.push_back(std::uint32_t(owners.size()));
        owners.insert(owners.end(), keywordOwners.begin(), keywordOwners.end());
    }
    ownerStarts.push_back(std::uint32_t(owners.size()));
    // Must follow the last `add` to both indexes, since lookups rely on the sorted positions.
    nameIndex.build();
    keywordIndex.build();
}

std::vector<std::uint8_t> SymbolCatalogue::nameMatches(std::string_view word) const
{
    std::vector<std::uint8_t> matches(nameIndex.size(), absent);
    nameIndex.forEachOccurrence(word, [&](std::size_t name, std::size_t offset) {
        // A name can hold the word several times, reported in any order. For "doc" in "doc.on.doc"
        // the offsets are 0 and 7: offset 0 sets `atStart`, and the maximum keeps offset 7 from
        // lowering it to `contained`.
        matches[name] = offset == 0 ? std::uint8_t(atStart) : std::max(matches[name], std::uint8_t(contained));
    });
    return matches;
}

std::vector<char> SymbolCatalogue::namesWithKeywordContaining(
    std::string_view word, const std::vector<std::uint8_t>* inName) const
{
    std::vector<char> found(nameIndex.size(), 0);
    std::vector<char> isMatched(keywordIndex.size(), 0);
    // Counts the owner entries of the matched keywords, which is the cost of marking owners. A
    // name reached through two keywords counts twice.
    std::size_t postings = 0;
    keywordIndex.forEachOccurrence(word, [&](std::size_t keyword, std::size_t) {
        // A keyword that holds the word at several places, as "banana" holds "an", is counted
        // once.
        if (isMatched[keyword])
            return;
        isMatched[keyword] = 1;
        postings += ownerStarts[keyword + 1] - ownerStarts[keyword];
    });
    // The result has one flag per name even when nothing matched; `searchSymbols` relies on that
    // to tell a computed answer from an empty vector.
    if (postings == 0)
        return found;

    // Either mark the owners of the matched keywords, or look through the keywords of each name that needs them:
    // whichever takes fewer steps. A common word (one letter, say) is in keywords of almost every name.
    std::size_t askedPairs = 0;
    if (inName)
        for (std::size_t name = 0; name < found.size(); ++name)
            if ((*inName)[name] == absent)
                askedPairs += nameKeywordStarts[name + 1] - nameKeywordStarts[name];
    // With 5000 postings and 1200 asked pairs the names are looked through instead. Without
    // `inName` this branch must be taken, as the loop further down dereferences it. Marking owners
    // can also flag names that hold the word themselves, but `searchSymbols` reads flags only for
    // names that do not.
    if (!inName || postings <= askedPairs) {
        for (std::size_t keyword = 0; keyword < isMatched.size(); ++keyword)
            if (isMatched[keyword])
                for (std::uint32_t i = ownerStarts[keyword]; i < ownerStarts[keyword + 1]; ++i)
                    found[owners[i]] = 1;
        return found;
    }
    for (std::size_t name = 0; name < found.size(); ++name)
        if ((*inName)[name] == absent)
            for (std::uint32_t i = nameKeywordStarts[name]; i < nameKeywordStarts[name + 1]; ++i)
                if (isMatched[nameKeywords[i]]) {
                    found[name] = 1;
                    break;
                }
    return found;
}

std::vector<std::string> SymbolCatalogue::searchSymbols(std::string_view query, std::size_t limit)
{
    auto words = queryWords(query);
    if (words.empty() || limit == 0)
        return {};
    const auto& names = symbolCatalogue();
    if (!indexBuilt)
        buildKeywordIndex();

    // The score does not depend on the order the words are tried in, so the longest, likely the rarest, goes first:
    // it is looked up in the whole index, and the others only in the names it leaves.
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });

    // The score is the worst result over the words tried so far: 0 when the name starts with them,
    // 1 when it holds one further in, 2 when one was found only through a keyword.
    struct Candidate {
        std::size_t index;
        int score;
    };
    std::vector<Candidate> candidates;
    {
        const auto inName = nameMatches(words.front());
        if (words.size() == 1) {
            // Enough names begin with the only word: they fill the answer in catalogue order, and nothing found
            // inside a name or through a keyword can rank above them. A short word (one letter) ends here.
            std::vector<std::string> results;
            for (std::size_t index = 0; index < names.size() && results.size() < limit; ++index)
                if (inName[index] == atStart)
                    results.push_back(names[index]);
            // With fewer names than the limit this partial list is dropped, and the ranking below
            // starts over with the other kinds of match.
            if (results.size() == limit)
                return results;
        }
        std::vector<char> throughKeyword;
        // Walking the names by position puts the candidates in catalogue order, which the final
        // ranking relies on for ties.
        for (std::size_t index = 0; index < names.size(); ++index) {
            if (inName[index] == atStart) {
                candidates.push_back({index, 0});
            } else if (inName[index] == contained) {
                candidates.push_back({index, 1});
            } else {
                // Which names a keyword finds, worked out once, the first time a name needs it.
                if (throughKeyword.empty())
                    throughKeyword = namesWithKeywordContaining(words.front(), &inName);
                if (throughKeyword[index])
                    candidates.push_back({index, 2});
            }
        }
    }
    for (std::size_t w = 1; w < words.size() && !candidates.empty(); ++w) {
        const auto inName = nameMatches(words[w]);
        std::vector<char> throughKeyword;
        // The kept candidates are moved to the front of the same vector. `kept` never passes the
        // one being read, so nothing is overwritten before its turn, and the order is preserved.
        std::size_t kept = 0;
        for (const auto& candidate : candidates) {
            int score = candidate.score;
            if (inName[candidate.index] == absent) {
                // Empty means not yet worked out: there is at least one name here, so a computed
                // answer has at least one flag.
                if (throughKeyword.empty())
                    throughKeyword = namesWithKeywordContaining(words[w], &inName);
                if (!throughKeyword[candidate.index])
                    continue;
                // This is the worst score, so no maximum with the earlier one is needed.
                score = 2;
            } else if (inName[candidate.index] == contained) {
                // For the query "book fill", "book.fill" scores 0 for "book" and then 1 for
                // "fill", so it ends at 1. A word at the start leaves the score as it was.
                score = std::max(score, 1);
            }
            candidates[kept++] = {candidate.index, score};
        }
        candidates.resize(kept);
    }

    // By score, ties in catalogue order (the order the candidates are in).
    std::vector<std::string> results;
    // One pass per score keeps catalogue order within each group without a sort. The `break`
    // leaves only the inner loop, and the size test here then ends the outer one.
    for (int score = 0; score <= 2 && results.size() < limit; ++score)
        for (const auto& candidate : candidates)
            if (candidate.score == score) {
                results.push_back(names[candidate.index]);
                if (results.size() == limit)
                    break;
            }
    return results;
}

} // namespace quarrow
