/*
 * Gives the panel tests a model with fixed screens and text widths, builders for short item lists,
 * and helpers that turn row ids into mouse input. What the model tells its owner is written as
 * text into one list, reports, so a test can compare the calls and their order in one step.
 * Positions are read from the model's snapshot, so the model must have been shown before a row is
 * looked up or clicked.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panel/FixedWidthMeasurer.h"
#include "panel/PanelModel.h"
#include "platform/Screens.h"
#include "support/StandIns.h"

namespace quarrow::test {

/// Screens that are what the test says.
class FixedScreens final : public Screens {
public:
    std::vector<Screen> list;
    std::vector<Screen> screens() const override { return list; }
};

// An absent title becomes the id, and the URL is built from the id too, so folder("a") can be
// recognised by either in a filter or a report.
inline PanelItem folder(const std::string& id, std::string title = {})
{
    return PanelItem::folder(
        {id, "file:///Users/alex/" + id + "/", title.empty() ? id : std::move(title), "tip " + id, std::nullopt});
}

inline PanelItem group(const std::string& id, std::vector<PanelItem> children)
{
    return PanelItem::group({id, id, std::move(children), std::nullopt});
}

inline std::vector<PanelItem> folders(int count, const std::string& prefix = "f")
{
    std::vector<PanelItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(folder(prefix + std::to_string(i)));
    return items;
}

/** A panel model on a 1440×900 main screen with a 25-point menu bar, labels 7 points a character, the owner's
    reports recorded. */
class PanelModelTest : public ::testing::Test {
protected:
    // The callbacks only record; they leave the items alone, so a reported move does not reorder
    // the rows.
    PanelModelTest()
    {
        screens.list = {mainScreen};
        model.onPick = [this](const std::string& url) { reports.push_back("pick " + url); };
        model.onMove = [this](const std::string& id, const std::optional<std::string>& group, int index) {
            // A dash stands for no group, so "move b - 2" is a move within the root list.
            reports.push_back("move " + id + " " + group.value_or("-") + " " + std::to_string(index));
        };
        model.onMoveInto = [this](const std::string& id, const std::string& group) {
            reports.push_back("into " + id + " " + group);
        };
        model.onContextMenu = [this](const std::string& id, const InputEvent&, const FolderPanelInterface::Anchor&) {
            reports.push_back("menu " + id);
        };
    }

    // Panel 0 is the root and each deeper sub-panel is one higher. An index with no open panel
    // throws, which fails the test.
    const PanelView& view(std::size_t panel = 0) const { return model.snapshot().panels.at(panel); }
    const PanelRow& row(const std::string& id, std::size_t panel = 0) const
    {
        for (const auto& candidate : view(panel).rows)
            if (candidate.id == id)
                return candidate;
        ADD_FAILURE() << "no row " << id << " in panel " << panel;
        // The failure is already noted; a static empty row gives the caller a valid reference to
        // go on with.
        static const PanelRow none;
        return none;
    }
    /// A point in row `id` of panel `panel`, `fraction` of its height down.
    Point at(const std::string& id, double fraction = 0.5, std::size_t panel = 0) const
    {
        const auto& frame = row(id, panel).frame;
        return {frame.midX(), frame.minY() + frame.size.height * fraction};
    }
    /// Presses on row `id`, drags past the threshold and on to `to`, and releases there.
    void drag(const std::string& id, Point to, std::size_t panel = 0)
    {
        const auto from = at(id, 0.5, panel);
        model.leftMouseDown(from);
        // Four points is just over the three-point threshold, so the drag has begun before the
        // pointer jumps to its target.
        model.leftMouseDragged({from.x, from.y + 4});
        model.leftMouseDragged(to);
        model.leftMouseUp(to);
    }
    void click(Point point)
    {
        model.leftMouseDown(point);
        model.leftMouseUp(point);
    }

    const Screen mainScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}};
    // The model is built from these members, so they stand before it: members are constructed in
    // this order and destroyed in reverse.
    FixedScreens screens;
    DictDefaults defaults;
    FixedWidthMeasurer measurer{7};
    PanelModel model{{measurer, &screens, &defaults, nullptr}};
    std::vector<std::string> reports;
};

} // namespace quarrow::test
