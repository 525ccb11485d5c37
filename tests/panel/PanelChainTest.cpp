/*
 * Drives a chain of nested group panels through opening, closing and reloading, and logs what its
 * two hooks report together with the number of panels the snapshot holds at that moment. That
 * number proves the order, because a hook called after the panels went would log a smaller one.
 * References to rows taken before each change are then checked for having gone stale.
 */
#include "panel/PanelChain.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelModelFixture.h"

namespace quarrow::test {
namespace {

/// The rename, the drag and the hover end when their rows go: the chain must tell them while the rows still show.
TEST(PanelChainTest, ItsHooksHearOfRowsThatGoWhileTheyStillShow)
{
    FixedWidthMeasurer measurer{7};
    PanelModel face{{measurer}};
    PanelSnapshot snapshot;
    PanelChain chain({measurer}, face, snapshot);
    std::vector<std::string> heard;
    auto told = [&](const char* what, std::size_t panel) {
        heard.push_back(std::string(what) + " " + std::to_string(panel) + ", " + std::to_string(snapshot.panels.size())
            + " showing");
    };
    chain.hooks.rowsReplacing = [&](std::size_t panel) { told("rebuild", panel); };
    chain.hooks.panelsClosing = [&](std::size_t panel) { told("close after", panel); };

    chain.show({group("g", {group("h", {folder("a")})}), folder("b")}, {100, 100});
    ASSERT_TRUE(chain.openGroup(0, "g"));
    ASSERT_TRUE(chain.openGroup(1, "h"));
    const auto deepest = chain.refTo(2, 0);
    // Drops anything logged while opening, so that only the close is compared.
    heard.clear();
    chain.closeSubmenu(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"close after 0, 3 showing", "close after 1, 3 showing"}));
    EXPECT_EQ(chain.size(), 1u);
    EXPECT_FALSE(chain.isCurrent(deepest));
    // Nor once the same sub-panels open again.
    ASSERT_TRUE(chain.openGroup(0, "g"));
    ASSERT_TRUE(chain.openGroup(1, "h"));
    EXPECT_FALSE(chain.isCurrent(deepest));

    chain.closeSubmenu(1);
    const auto root = chain.refTo(0, 1);
    heard.clear();
    ASSERT_TRUE(chain.reload());
    EXPECT_EQ(heard, (std::vector<std::string>{"rebuild 0, 2 showing", "rebuild 1, 2 showing"}));
    EXPECT_FALSE(chain.isCurrent(root));
    // The reload ends old references, not the position: a new one to the same row is current.
    EXPECT_TRUE(chain.isCurrent(chain.refTo(0, 1)));
}

} // namespace
} // namespace quarrow::test
