#include <gtest/gtest.h>

#include "platform/Hotkeys.h"
#include "platform/KeyCodes.h"
#include "values/DesktopWords.h"

namespace quarrow {
namespace {

struct ShortcutCase {
    const char* text;
    /// The text the combination is written back as; null: the text names no combination.
    const char* written;
    const char* macLabel;
    const char* linuxLabel;
};

class ShortcutTextTest : public testing::TestWithParam<ShortcutCase> { };

TEST_P(ShortcutTextTest, ATextNamesACombinationThatReadsBackAndIsLabelledInEachDesktopsWords)
{
    const auto& row = GetParam();
    const auto combination = KeyCombination::parse(row.text);
    if (!row.written) {
        EXPECT_FALSE(combination) << combination->text();
        return;
    }
    ASSERT_TRUE(combination);
    EXPECT_EQ(combination->text(), row.written);
    EXPECT_EQ(KeyCombination::parse(combination->text()), combination);
    EXPECT_EQ(DesktopWords::mac().shortcutLabel(*combination), row.macLabel);
    EXPECT_EQ(DesktopWords::linuxDesktop("Thunar").shortcutLabel(*combination), row.linuxLabel);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShortcutTextTest,
    testing::Values(ShortcutCase{"control+option+space", "control+option+space", "⌃⌥Space", "Ctrl+Alt+Space"},
        // Modifiers in any order and case, blanks around the words: written in the one order.
        ShortcutCase{" Command + shift+F ", "shift+command+f", "⇧⌘F", "Shift+Super+F"},
        ShortcutCase{"f5", "f5", "F5", "F5"}, ShortcutCase{"control+return", "control+return", "⌃↩", "Ctrl+Enter"},
        // No key, a key without modifiers, a modifier as the key or twice, a word no key has.
        ShortcutCase{"", nullptr, "", ""}, ShortcutCase{"control+", nullptr, "", ""},
        ShortcutCase{"space", nullptr, "", ""}, ShortcutCase{"control+shift", nullptr, "", ""},
        ShortcutCase{"control+control+k", nullptr, "", ""}, ShortcutCase{"hyper+k", nullptr, "", ""},
        ShortcutCase{"control+banana", nullptr, "", ""}),
    [](const testing::TestParamInfo<ShortcutCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace quarrow
