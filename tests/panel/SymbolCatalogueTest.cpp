/*
 * Writes symbol order and search lists into a temporary root and checks what the catalogue makes
 * of them: the offered names, their keywords, the curated names and the scored search. Lists that
 * are absent or malformed must give empty results, not failures. The tint palette and the reading
 * of an icon style from defaults are checked as well. At the end, searches over the simulated
 * system's large symbol set are compared with a plain word-by-word version of the same rule.
 */
#include "panel/SymbolCatalogue.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "panel/IconStyle.h"
#include "sim/World.h"
#include "storage/HostFiles.h"
#include "storage/PlistCodec.h"
#include "support/ProgramSymbols.h"
#include "support/StandIns.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

using Names = std::vector<std::string>;

/// A system whose CoreGlyphs bundle holds the given order and search files (absent: no such file).
class SymbolFiles {
public:
    void write(std::string_view path, const PlistValue& value, PlistFormat format = PlistFormat::binary)
    {
        writeBytes(path, writePlist(value, format));
    }
    // Takes raw bytes so that a test can also store something that is no property list. A failing
    // ASSERT returns from this function only; the calling test is marked as failed but runs on.
    void writeBytes(std::string_view path, std::vector<std::uint8_t> bytes)
    {
        // The folder must exist before the write, and creating it again for a second file has to
        // succeed too.
        ASSERT_TRUE(files.createDirectories(sim::World::symbolResourcesFolder));
        ASSERT_TRUE(files.writeAtomically(std::string(path), bytes));
    }

    // Has to stay above files, whose initializer takes its path. Members are destroyed in reverse
    // order, so the directory outlives files.
    test::TempDir root;
    HostFiles files{root.path().string()};
};

PlistArray texts(const Names& names)
{
    return PlistArray(names.begin(), names.end());
}

/// A small catalogue in a deliberate order (not alphabetical), with localized variants and keywords.
class SearchTest : public ::testing::Test {
protected:
    SearchTest()
    {
        // The order differs from the alphabetical one, for example house.fill before house, so a
        // search that sorted its equals by name would fail the tests.
        system.write(SymbolCatalogue::orderFile,
            texts({"folder", "tray.full", "arrow.forward.folder", "folder.fill", "folder.badge.plus", "house.fill",
                "house", "house.ar", "lightbulb", "externaldrive", "doc.text", "doc.text.fill"}));
        // The capitals in Storage and House light show whether keywords are lower-cased for the
        // search. The variant house.ar has a keyword too, which no search may find.
        system.write(SymbolCatalogue::searchFile,
            PlistDict{{"externaldrive", texts({"disk", "Storage"})}, {"tray.full", texts({"inbox", "storage"})},
                {"lightbulb", texts({"idea", "House light"})}, {"doc.text", texts({"file", "folder contents"})},
                {"house.ar", texts({"arabic"})}});
    }

    SymbolFiles system;
    // Members are built before the constructor's body runs, so the lists do not exist yet when the
    // catalogue is created. It must read them later, when first asked.
    SymbolCatalogue catalogue{system.files};
};

TEST_F(SearchTest, ReadsTheOrderWithoutLocalizedVariantsAndTheKeywords)
{
    EXPECT_EQ(catalogue.symbolCatalogue(),
        (Names{"folder", "tray.full", "arrow.forward.folder", "folder.fill", "folder.badge.plus", "house.fill", "house",
            "lightbulb", "externaldrive", "doc.text", "doc.text.fill"}));
    // The entry for house.ar is counted here: variants are taken out of the list of names, not out
    // of the keywords.
    EXPECT_EQ(catalogue.symbolKeywords().size(), 5u);
    EXPECT_EQ(catalogue.symbolKeywords().at("externaldrive"), (Names{"disk", "Storage"}));
    EXPECT_TRUE(catalogue.hasSymbol("house.ar")) << "a variant exists, it is only not offered";
    EXPECT_FALSE(catalogue.hasSymbol("house.rtl"));
}

TEST_F(SearchTest, ScoresNamePrefixThenNameThenKeyword)
{
    struct Case {
        const char* name;
        const char* query;
        Names expected;
    };
    // For the query folder, three names start with the word and rank first, arrow.forward.folder
    // only contains it and follows, and doc.text has it just in the keyword folder contents and
    // comes last. Names of equal rank stay in catalogue order.
    const Case cases[] = {
        {"prefix first, then contained, then keyword", "folder",
            {"folder", "folder.fill", "folder.badge.plus", "arrow.forward.folder", "doc.text"}},
        {"two words: prefix and contained is 1, before keyword-only 2", "folder fill", {"folder.fill"}},
        {"a dot splits words", "house.fill", {"house.fill"}},
        {"the order of the words does not matter", "fill folder", {"folder.fill"}},
        {"upper-case query and keywords compare lower-cased", "STORAGE", {"tray.full", "externaldrive"}},
        {"keyword-only match comes after every name match", "house", {"house.fill", "house", "lightbulb"}},
        {"a word in a keyword's middle counts", "ntent", {"doc.text"}},
        {"contained names keep catalogue order", "text", {"doc.text", "doc.text.fill"}},
        {"every word must match somewhere", "house disk", {}},
        {"a word never runs from one name or keyword into the next", "textdoc", {}},
        {"nor from a name into its keywords", "externaldrivedisk", {}},
        {"one word via keyword, one via prefix: score 2", "doc contents", {"doc.text"}},
        {"localized variants are never found", "arabic", {}},
        {"spaces and dots only: no words", " . ", {}},
        {"empty query", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogue.searchSymbols(c.query), c.expected) << c.name;
}

TEST_F(SearchTest, LimitKeepsTheBestScored)
{
    EXPECT_EQ(catalogue.searchSymbols("folder", 2), (Names{"folder", "folder.fill"}));
    // The limit applies after ranking. Taking the first three matches in catalogue order would let
    // in tray.full, which stands second there.
    EXPECT_EQ(catalogue.searchSymbols("o", 3), (Names{"folder", "arrow.forward.folder", "folder.fill"}))
        << "the names containing the letter, in catalogue order, before the keyword match tray.full";
    EXPECT_TRUE(catalogue.searchSymbols("folder", 0).empty());
}

TEST(SymbolCatalogue, MissingOrMalformedFilesGiveEmptyListsButKeepTheCuratedOnes)
{
    struct Case {
        const char* name;
        // No value means that the file is not written at all, which differs from writing a
        // malformed one.
        std::optional<PlistValue> order;
        std::optional<PlistValue> search;
    };
    // The cases go wrong at different depths: no file, the wrong type at the top, one wrong
    // element inside, and a wrong element in a keyword list. One bad element empties the whole
    // list, so the valid name folder next to the 7 is not kept.
    const Case cases[] = {
        {"no files", std::nullopt, std::nullopt},
        {"order is a dictionary, search an array", PlistDict{{"folder", "x"}}, texts({"folder"})},
        {"a number among the names, a text among the keyword lists", PlistArray{"folder", 7},
            PlistDict{{"folder", "not a list"}}},
        {"keywords that are not texts", PlistArray{}, PlistDict{{"folder", PlistArray{PlistArray{}}}}},
    };
    for (const auto& c : cases) {
        SymbolFiles system;
        if (c.order)
            system.write(SymbolCatalogue::orderFile, *c.order);
        if (c.search)
            system.write(SymbolCatalogue::searchFile, *c.search);
        // The callback tells which names can be drawn. It refuses only mic, so 63 of the 64
        // curated names remain although there is no usable list.
        SymbolCatalogue catalogue(system.files, [](std::string_view name) { return name != "mic"; });
        EXPECT_TRUE(catalogue.symbolCatalogue().empty()) << c.name;
        EXPECT_TRUE(catalogue.symbolKeywords().empty()) << c.name;
        EXPECT_TRUE(catalogue.searchSymbols("folder").empty()) << c.name;
        EXPECT_EQ(catalogue.curatedSymbols().size(), 63u) << c.name;
    }

    SymbolFiles garbage;
    garbage.writeBytes(SymbolCatalogue::orderFile, {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'});
    SymbolCatalogue catalogue(garbage.files);
    EXPECT_TRUE(catalogue.symbolCatalogue().empty());
    EXPECT_TRUE(catalogue.curatedSymbols().empty()) << "without a way to draw, only listed names exist";
}

TEST(SymbolCatalogue, CuratedListKeepsItsOrderAndDropsWhatTheSystemLacks)
{
    ASSERT_EQ(SymbolCatalogue::curatedNames().size(), 64u);
    SymbolFiles system;
    // This list is stored as XML, where the others are binary, so both formats have to be
    // readable. It puts lock before star and folder, but the result follows the curated order, and
    // zzz is dropped because it is not a curated name.
    system.write(SymbolCatalogue::orderFile, texts({"lock", "zzz", "star", "folder", "person.ja"}), PlistFormat::xml);
    SymbolCatalogue catalogue(system.files);
    EXPECT_EQ(catalogue.curatedSymbols(), (Names{"folder", "star", "lock"}));
}

TEST(SymbolCatalogue, AProgramsOwnSymbolSetIsReadFromItsFolderInsteadOfTheSystems)
{
    SymbolFiles system;
    // Gives the system a list as well, so that a catalogue reading the wrong folder, or joining
    // the two, would show star.
    system.write(SymbolCatalogue::orderFile, texts({"star"}));
    ASSERT_TRUE(system.files.createDirectories("/opt/quarrow/share"));
    ASSERT_TRUE(system.files.writeAtomically(
        "/opt/quarrow/share/symbol_order.plist", writePlist(texts({"folder", "folder.fill"}), PlistFormat::binary)));
    ASSERT_TRUE(system.files.writeAtomically("/opt/quarrow/share/symbol_search.plist",
        writePlist(PlistDict{{"folder", texts({"directory"})}}, PlistFormat::binary)));
    SymbolCatalogue catalogue(system.files, {}, nullptr, "/opt/quarrow/share");
    EXPECT_EQ(catalogue.symbolCatalogue(), (Names{"folder", "folder.fill"}));
    EXPECT_EQ(catalogue.searchSymbols("directory"), (Names{"folder"}));
}

TEST(SymbolCatalogue, LocalizedVariantsAreNamedByAMarkerAfterTheFirstComponent)
{
    // The marker may stand in any component after the first: in the middle as in a.ja.square, or
    // behind an empty component as in textformat..hi.
    for (const char* name : {"character.book.closed.ar", "text.rtl", "a.ja.square", "signature.th",
             "character.zh.traditional", "textformat..hi", "person.latin"})
        EXPECT_TRUE(SymbolCatalogue::isLocalizedVariant(name)) << name;
    // A marker in first place is the name itself, as in ar.square, and whole components are
    // compared, so the letters ar inside hare or heart do not count.
    for (const char* name : {"ar", "ar.square", "house", "arrow.forward", "hare.fill", "heart.slash", "", "."})
        EXPECT_FALSE(SymbolCatalogue::isLocalizedVariant(name)) << name;
}

TEST(TintPalette, EightTintsInPickerOrder)
{
    using Kind = TintColor::Kind;
    const auto& palette = tintPalette();
    ASSERT_EQ(palette.size(), 8u);
    // The first entry has no name but does have a color, the system's label color.
    const std::vector<std::optional<std::string>> names{
        std::nullopt, "red", "orange", "yellow", "green", "blue", "purple", "gray"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(palette[i].name, names[i]) << i;
    EXPECT_EQ(palette[0].color, TintColor::system(Kind::label));
    // Comparing addresses shows that each call returns the same object, so references into the
    // palette stay good between calls.
    EXPECT_EQ(&palette, &tintPalette()) << "built once";

    EXPECT_EQ(tintColor(std::optional<std::string>("red")), TintColor::system(Kind::red));
    // Blue is a fixed color written as channels over 255, so 87 becomes about 0.341, while red and
    // gray are colors the system resolves.
    EXPECT_EQ(tintColor("blue"), TintColor::sRGB(87.0 / 255, 188.0 / 255, 233.0 / 255));
    EXPECT_EQ(tintColor("gray"), TintColor::system(Kind::gray));
    // Names are compared exactly, so a capital letter or another spelling finds nothing.
    for (const char* unknown : {"Red", "grey", "", "pink"})
        EXPECT_EQ(tintColor(unknown), std::nullopt) << unknown;
    // An absent name gives no color, not the label color that the palette's unnamed entry has.
    EXPECT_EQ(tintColor(std::optional<std::string>()), std::nullopt);
}

TEST(IconStyle, FromDefaultsFallsBackForAbsentOrEmptyTexts)
{
    struct Case {
        const char* name;
        std::optional<PlistValue> symbol;
        std::optional<PlistValue> tint;
        IconStyle expected;
    };
    // Symbol and tint fall back separately: in the last case the symbol is the standard one while
    // the stored blue is kept. A value of another type, such as 5 or true, counts as absent.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, {"arrow.forward.folder", std::nullopt}},
        {"both stored", "star", "red", {"star", "red"}},
        {"empty texts", "", "", {"arrow.forward.folder", std::nullopt}},
        {"not texts", 5, true, {"arrow.forward.folder", std::nullopt}},
        {"a tint without a symbol", std::nullopt, "blue", {"arrow.forward.folder", "blue"}},
    };
    for (const auto& c : cases) {
        // Fresh defaults for every case, so a key that a case leaves out is really absent and not
        // left from the one before.
        test::DictDefaults defaults;
        if (c.symbol)
            defaults.set("defaultGroupIcon", *c.symbol);
        if (c.tint)
            defaults.set("defaultGroupIconTint", *c.tint);
        EXPECT_EQ(IconStyle::fromDefaults(defaults, "defaultGroupIcon", "defaultGroupIconTint", "arrow.forward.folder"),
            c.expected)
            << c.name;
    }
}

/// The search rule as written, one name and one word at a time: what the indexed search must agree with.
std::vector<std::string> searchOneByOne(SymbolCatalogue& catalogue, std::string query, std::size_t limit)
{
    // The cast is needed because std::tolower is undefined for negative values other than EOF, and
    // char may be signed.
    for (auto& c : query)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> words;
    std::string word;
    // A word is stored only when a space or dot follows it, so the added space brings in the last
    // one. The query house.fill gives house and fill, and separators in a row give no empty words.
    for (const char c : query + " ") {
        if (c != ' ' && c != '.') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // Without this return every name would match, since there would be no word to reject it.
    if (words.empty())
        return {};
    std::vector<std::pair<int, std::string>> found;
    for (const auto& name : catalogue.symbolCatalogue()) {
        // The score is that of the worst word: 0 for a prefix, 1 for a word inside the name, 2 for
        // one found only in a keyword. For doc contents, doc.text gets 0 from doc and 2 from
        // contents, so 2 in all.
        int score = 0;
        bool matches = true;
        for (const auto& w : words) {
            if (name.starts_with(w))
                continue;
            if (name.find(w) != std::string::npos) {
                // Takes the maximum, because an earlier word may already have raised the score to
                // 2.
                score = std::max(score, 1);
                continue;
            }
            bool inKeyword = false;
            if (auto it = catalogue.symbolKeywords().find(name); it != catalogue.symbolKeywords().end())
                for (auto keyword : it->second) {
                    // keyword is a copy, so lower-casing it leaves the catalogue's own lists
                    // unchanged.
                    for (auto& c : keyword)
                        c = char(std::tolower(static_cast<unsigned char>(c)));
                    inKeyword = inKeyword || keyword.find(w) != std::string::npos;
                }
            // One word found nowhere rejects the name, however well the others fit.
            if (!inKeyword) {
                matches = false;
                break;
            }
            // Nothing scores worse than 2, so no maximum is needed here.
            score = 2;
        }
        if (matches)
            found.emplace_back(score, name);
    }
    // Only the scores are compared; the stable sort then keeps names of equal score in catalogue
    // order. Sorting the pairs whole would order them by name instead.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    // Cuts after the sort, so the limit drops the worst matches and not merely the later names.
    for (std::size_t i = 0; i < found.size() && i < limit; ++i)
        names.push_back(found[i].second);
    return names;
}

TEST(SimulatedSymbolSet, HasEverySymbolTheProgramDraws)
{
    if (sim::World::builtInSymbolSet().empty())
        GTEST_SKIP() << "the build generated no symbol set (no icon package)";
    sim::World world;
    // No drawing callback is passed, so hasSymbol and the curated names rest on the generated
    // lists alone.
    SymbolCatalogue catalogue(world.files());
    EXPECT_GT(catalogue.symbolCatalogue().size(), 3000u);
    EXPECT_GT(catalogue.symbolKeywords().size(), 3000u);
    for (const auto& name : test::programSymbolNames())
        EXPECT_TRUE(catalogue.hasSymbol(name)) << name;
    EXPECT_EQ(catalogue.curatedSymbols().size(), 64u);
    const auto found = catalogue.searchSymbols("folder");
    // Has to stop the test on failure, because calling front on an empty vector is undefined.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), "folder");

    // Common and rare words, one letter, several words, words that only keywords hold: the indexed search takes
    // different paths for these, and must give what the rule gives.
    for (const char* query : {"folder", "arrow left", "e", "house fill", "storage", "circle arrow left", "x", "zzqx",
             "File Text", "a b", "weather cloud", "sd"})
        for (const std::size_t limit : {std::size_t(64), std::size_t(100000)})
            EXPECT_EQ(catalogue.searchSymbols(query, limit), searchOneByOne(catalogue, query, limit))
                << query << " limit " << limit;
}

} // namespace
} // namespace quarrow
