#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "panel/SubstringIndex.h"

namespace quarrow {

class Files;
class Log;

/** The system's symbol set as the icon picker and the settings offer it: the catalogue of symbol names, their search
    keywords, the curated list shown before any search, and the search itself.

    The catalogue and the keywords are read through `Files` from the system's CoreGlyphs bundle, or from the folder a
    program brings its own symbol set in, on first use and kept for the life of the object (the owner keeps one per
    process): missing or malformed files give an empty catalogue or keyword map, never an error. Main queue only;
    `files` must outlive the object. */
class SymbolCatalogue final {
public:
    /// Where the system keeps its symbol set's files.
    static constexpr std::string_view systemFolder
        = "/System/Library/CoreServices/CoreGlyphs.bundle/Contents/Resources";
    /// The file names in that folder: the symbol names in display order, a property-list array of texts; and each
    /// symbol's search keywords, a property-list dictionary of arrays of texts.
    static constexpr std::string_view orderFileName = "symbol_order.plist";
    static constexpr std::string_view searchFileName = "symbol_search.plist";
    /// The system's two files.
    static constexpr std::string_view orderFile
        = "/System/Library/CoreServices/CoreGlyphs.bundle/Contents/Resources/symbol_order.plist";
    static constexpr std::string_view searchFile
        = "/System/Library/CoreServices/CoreGlyphs.bundle/Contents/Resources/symbol_search.plist";

    /// The limit every caller of `searchSymbols` passes.
    static constexpr std::size_t searchLimit = 64;

    /// The 64 symbols offered before any search, in the order they are shown.
    static const std::vector<std::string_view>& curatedNames();

    /// Whether the running system can draw a symbol of that name.
    using SymbolExists = std::function<bool(std::string_view name)>;

    /** `symbolExists` tells which curated names the system can draw; without it a name exists when the order file
        lists it. Unreadable files are reported to a copy of `log`, when one is given. The two files are read from
        `folder`. */
    explicit SymbolCatalogue(const Files& files, SymbolExists symbolExists = {}, const Log* log = nullptr,
        std::string_view folder = systemFolder);
    ~SymbolCatalogue();
    SymbolCatalogue(const SymbolCatalogue&) = delete;
    SymbolCatalogue& operator=(const SymbolCatalogue&) = delete;

    /** The symbol names of the order file, in file order, without the localized variants: a name is dropped when
        any of its dot-separated components after the first is a language or script marker ("ar", "rtl", "zh", …). */
    const std::vector<std::string>& symbolCatalogue();
    /// The keywords of each symbol, as the search file lists them; empty when it cannot be read.
    const std::unordered_map<std::string, std::vector<std::string>>& symbolKeywords();
    /// `curatedNames` less the names the system has no symbol for.
    const std::vector<std::string>& curatedSymbols();
    /// Whether the system has a symbol of that name: `symbolExists`, else the order file (localized variants included).
    bool hasSymbol(std::string_view name);

    /** The names of the catalogue that match every word of `query` (lower-cased, split at spaces and dots), at most
        `limit` of them: first those that start with every word, then those that contain every word, then those
        found through a keyword, each group in catalogue order. A query without words finds nothing. */
    std::vector<std::string> searchSymbols(std::string_view query, std::size_t limit = searchLimit);

    /// Whether a symbol name is a localized variant: a component after the first is a language or script marker.
    static bool isLocalizedVariant(std::string_view name);

private:
    void loadCatalogue();
    void loadKeywords();
    void buildKeywordIndex();
    /// Per catalogue name, how its name holds `word`: `absent`, `contained` or `atStart`.
    std::vector<std::uint8_t> nameMatches(std::string_view word) const;
    /** Which catalogue names a keyword containing `word` is found for: one flag per name; with `inName` (the
        answer of `nameMatches`), only for the names that do not hold the word. */
    std::vector<char> namesWithKeywordContaining(std::string_view word, const std::vector<std::uint8_t>* inName) const;

    const Files& files;
    std::string orderPath;
    std::string searchPath;
    SymbolExists symbolExists;
    std::unique_ptr<Log> log;

    bool catalogueLoaded = false;
    std::vector<std::string> catalogue;
    std::unordered_set<std::string> allNames;

    bool keywordsLoaded = false;
    std::unordered_map<std::string, std::vector<std::string>> keywords;

    bool curatedBuilt = false;
    std::vector<std::string> curated;

    /** The catalogue's names, and the distinct lower-cased keywords of those names, each searchable for the
        entries holding a word. `owners` lists, keyword by keyword, the catalogue positions of the names that carry
        it (those of keyword k from `ownerStarts[k]` to `ownerStarts[k + 1]`); `nameKeywords` lists, name by name,
        the keywords each carries (likewise). */
    bool indexBuilt = false;
    SubstringIndex nameIndex;
    SubstringIndex keywordIndex;
    std::vector<std::uint32_t> ownerStarts;
    std::vector<std::uint32_t> owners;
    std::vector<std::uint32_t> nameKeywordStarts;
    std::vector<std::uint32_t> nameKeywords;
};

} // namespace quarrow
