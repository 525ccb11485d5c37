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

/// Stands between the keywords of the search index; a query word never holds it (see `markKeywordMatches`).
constexpr char keywordSeparator = '\x1f';

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

/// The property list in a file; null when the file cannot be read or holds no property list.
PlistPtr readPlistFile(const Files& files, std::string_view path, const Log* log)
{
    auto read = files.read(std::string(path));
    if (!read) {
        if (log)
            log->info("No symbol file at %{public}s: %{public}s", std::string(path), read.error);
        return nullptr;
    }
    const auto& bytes = *read.bytes;
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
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
        plist_t item = plist_array_get_item(node, i);
        if (!item || plist_get_node_type(item) != PLIST_STRING)
            return std::nullopt;
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        texts.emplace_back(text ? std::string(text, length) : std::string());
    }
    return texts;
}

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

SymbolCatalogue::SymbolCatalogue(const Files& files, SymbolExists symbolExists, const Log* log)
    : files(files)
    , symbolExists(std::move(symbolExists))
    , log(log ? std::make_unique<Log>(*log) : nullptr)
{
}

SymbolCatalogue::~SymbolCatalogue() = default;

bool SymbolCatalogue::isLocalizedVariant(std::string_view name)
{
    const std::size_t firstDot = name.find('.');
    if (firstDot == std::string_view::npos)
        return false;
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
    catalogueLoaded = true;
    const auto root = readPlistFile(files, orderFile, log.get());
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
        allNames.insert(name);
        if (!isLocalizedVariant(name))
            catalogue.push_back(std::move(name));
    }
}

void SymbolCatalogue::loadKeywords()
{
    keywordsLoaded = true;
    const auto root = readPlistFile(files, searchFile, log.get());
    if (!root)
        return;
    auto* dict = static_cast<plist_t>(root.get());
    if (plist_get_node_type(dict) != PLIST_DICT) {
        if (log)
            log->error("The symbol search file is not a dictionary");
        return;
    }
    std::unordered_map<std::string, std::vector<std::string>> read;
    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter(dict, &rawIterator);
    const std::unique_ptr<void, decltype(&std::free)> iterator(rawIterator, &std::free);
    for (;;) {
        // The key is read apart: libplist aborts when asked for a key that is not text, which a binary list can hold.
        plist_t item = nullptr;
        plist_dict_next_item(dict, iterator.get(), nullptr, &item);
        if (!item)
            break;
        const plist_t keyNode = plist_dict_item_get_key(item);
        char* rawKey = nullptr;
        if (keyNode && plist_get_node_type(keyNode) == PLIST_KEY)
            plist_get_key_val(keyNode, &rawKey);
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
    if (symbolExists)
        return symbolExists(name);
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
    indexBuilt = true;
    const auto& names = symbolCatalogue();
    const auto& map = symbolKeywords();
    std::unordered_map<std::string, std::size_t> ids;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const auto found = map.find(names[index]);
        if (found == map.end())
            continue;
        for (const auto& keyword : found->second) {
            auto lowered = lowercased(keyword);
            if (lowered.empty())
                continue;
            auto [it, isNew] = ids.try_emplace(std::move(lowered), keywordOwners.size());
            if (isNew) {
                keywordText += keywordSeparator;
                keywordStarts.push_back(keywordText.size());
                keywordText += it->first;
                keywordOwners.emplace_back();
            }
            auto& owners = keywordOwners[it->second];
            if (owners.empty() || owners.back() != index)
                owners.push_back(index);
        }
    }
}

void SymbolCatalogue::markKeywordMatches(std::string_view word, std::vector<char>& found)
{
    if (!indexBuilt)
        buildKeywordIndex();
    if (word.find(keywordSeparator) != std::string_view::npos)
        return; // No keyword holds the separator, so none contains such a word.
    const std::string_view text(keywordText);
    std::size_t position = text.find(word);
    while (position != std::string_view::npos) {
        // The keyword the match lies in: the last one that starts at or before it.
        const auto next = std::upper_bound(keywordStarts.begin(), keywordStarts.end(), position);
        const auto id = std::size_t(next - keywordStarts.begin()) - 1;
        for (const std::size_t owner : keywordOwners[id])
            found[owner] = 1;
        if (next == keywordStarts.end())
            break;
        position = text.find(word, *next);
    }
}

std::vector<std::string> SymbolCatalogue::searchSymbols(std::string_view query, std::size_t limit)
{
    const auto words = queryWords(query);
    if (words.empty() || limit == 0)
        return {};
    const auto& names = symbolCatalogue();

    // Per word, which names a keyword finds: one scan of the distinct keywords instead of one per name.
    std::vector<std::vector<char>> keywordHits(words.size(), std::vector<char>(names.size(), 0));
    for (std::size_t w = 0; w < words.size(); ++w)
        markKeywordMatches(words[w], keywordHits[w]);

    std::array<std::vector<std::size_t>, 3> byScore;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string_view name = names[index];
        int score = 0;
        bool matches = true;
        for (std::size_t w = 0; w < words.size() && matches; ++w) {
            const std::string_view word = words[w];
            if (name.starts_with(word))
                continue;
            if (name.find(word) != std::string_view::npos)
                score = std::max(score, 1);
            else if (keywordHits[w][index])
                score = 2;
            else
                matches = false;
        }
        if (matches)
            byScore[std::size_t(score)].push_back(index);
        if (byScore[0].size() >= limit)
            break;
    }

    std::vector<std::string> results;
    for (const auto& group : byScore)
        for (const std::size_t index : group) {
            if (results.size() == limit)
                return results;
            results.push_back(names[index]);
        }
    return results;
}

} // namespace quarrow
