/*
 * Drives the launched program's panel and icon picker and checks what the picker shows. Clicking
 * steps look up a row, background or cell in the current view, take a point in its frame and send
 * a simulated press and release there. Rename and search text is handed straight to the panel or
 * picker instead of going through key events. Action steps run the machine until idle before they
 * end, so later statements find the result in place.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "panel/HeadlessPanel.h"
#include "panel/IconPickerPanel.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"

// Editing favorites in the panel: right-clicks that open its context menus, typing into the inline rename, and the
// icon picker.

namespace quarrow::sim::scenario {
namespace {

// Ends the step when nothing is showing, so callers can look up rows and views without testing for
// that themselves.
HeadlessPanel& openPanel(Machine& machine)
{
    auto& panel = launched(machine).panel();
    if (!panel.isShowingAny())
        cannot("the panel is not open");
    return panel;
}

// For actions alone: `expect picker` asks the picker directly, since a closed picker is there a
// result to report, not an obstacle.
IconPickerPanel& openPicker(Machine& machine)
{
    auto& picker = launched(machine).picker();
    if (!picker.isVisible())
        cannot("the icon picker is not open");
    return picker;
}

/// A press and release through the simulated mouse, each followed by what it set off.
void clickThrough(Machine& machine, std::int64_t button, Point point)
{
    // The release goes to the same point even if the press has moved or closed what lay there.
    // Running until idle in between lets the press take full effect first.
    auto& events = machine.world().events();
    events.movePointer(point);
    events.mouseDown(button, point);
    machine.runUntilIdle();
    events.mouseUp(button, point);
    machine.runUntilIdle();
}

/// The first row titled `title` (the first separator for ---), from the innermost sub-panel out to the root panel.
const PanelRow& rowTitled(const HeadlessPanel& panel, const std::string& title)
{
    const bool isSeparator = title == "---";
    const auto& panels = panel.snapshot().panels;
    // Going backwards lets a sub-panel's row win over a row of the same title in the root panel. A
    // placeholder or separator is never matched by title. The returned row belongs to the panel's
    // snapshot, so callers take its position before sending events.
    for (auto view = panels.rbegin(); view != panels.rend(); ++view)
        for (const auto& row : view->rows)
            if (isSeparator ? row.kind == PanelRow::Kind::separator
                            : row.title == title && row.kind != PanelRow::Kind::placeholder
                        && row.kind != PanelRow::Kind::separator)
                return row;
    cannot("the panel shows no row " + (isSeparator ? title : "\"" + title + "\""));
}

/// A spot on a panel's background: in its bottom inset, below every row.
Point backgroundOf(const PanelView& view)
{
    // For a frame at x 50, y 100 that is 200 wide and 300 high, this gives 150,398: centred, and 2
    // above the bottom edge.
    return {view.frame.midX(), view.frame.maxY() - 2};
}

const PickerCell* cellOf(const IconPickerPanel& picker, PickerCell::Kind kind, const std::optional<std::string>& name)
{
    for (const auto& cell : picker.snapshot().cells) {
        if (cell.kind != kind)
            continue;
        // The standard cell matches by kind alone and ignores `name`. For a tint, an absent name
        // can equal only a cell with no tint name, which is how `none` is found.
        if (kind == PickerCell::Kind::standard || (kind == PickerCell::Kind::symbol && cell.symbol == name)
            || (kind == PickerCell::Kind::tint && cell.tintName == name))
            return &cell;
    }
    return nullptr;
}

// Takes the result of `cellOf` as it is, null included, so the lookup's failure is worded in one
// place. The centre is worked out before the click, which may change the cells.
void clickCell(Machine& machine, const PickerCell* cell, const std::string& what)
{
    if (!cell)
        cannot("the icon picker shows no " + what);
    clickThrough(machine, mouseButton::left, {cell->frame.midX(), cell->frame.midY()});
}

// Separates the names with spaces, as `expect picker symbols` takes them: `"star" "heart"`.
std::string quotedList(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + ("\"" + word + "\"");
    return text.empty() ? "no symbols" : text;
}

} // namespace

void addEditStatements(StatementTable& table)
{
    addStatement(table, "right-click row", false, [](Arguments& args) -> Step {
        auto title = args.text("a row's title or ---");
        return [title](Machine& machine) {
            // The title goes through `openPanel` first, so a closed panel is reported as such and
            // not as a missing row.
            const auto& row = rowTitled(openPanel(machine), title);
            clickThrough(machine, mouseButton::right, {row.frame.midX(), row.frame.midY()});
            return Outcome::done();
        };
    });

    addStatement(table, "right-click panel", false, [](Arguments&) -> Step {
        return [](Machine& machine) {
            clickThrough(machine, mouseButton::right, backgroundOf(openPanel(machine).rootView()));
            return Outcome::done();
        };
    });

    addStatement(table, "right-click subpanel", false, [](Arguments&) -> Step {
        return [](Machine& machine) {
            const auto& view = openPanel(machine).submenuView();
            // The view can be had even with no sub-panel open, so its visibility has to be tested
            // before its frame is used.
            if (!view.isVisible)
                cannot("no sub-panel is open");
            clickThrough(machine, mouseButton::right, backgroundOf(view));
            return Outcome::done();
        };
    });

    addStatement(table, "rename-type", false, [](Arguments& args) -> Step {
        auto text = args.quoted("the new name");
        return [text](Machine& machine) {
            auto& panel = openPanel(machine);
            if (!panel.isEditingAny())
                cannot("no rename is open");
            // The new name arrives as one change of the whole text, not letter by letter.
            panel.renameTextChanged(text);
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "picker", false, [](Arguments& args) -> Step {
        const auto action = args.choice("search, choose or tint", {"search", "choose", "tint"});
        if (action == "search") {
            auto text = args.quoted("the search text");
            return [text](Machine& machine) {
                openPicker(machine).searchTextChanged(text);
                machine.runUntilIdle();
                return Outcome::done();
            };
        }
        if (action == "choose") {
            auto name = args.quoted("a symbol's name, or \"Default\"");
            return [name](Machine& machine) {
                auto& picker = openPicker(machine);
                const auto* cell = cellOf(picker, PickerCell::Kind::symbol, name);
                // A symbol that is really called Default takes precedence; the standard cell is
                // the fallback for that name.
                if (!cell && name == "Default")
                    cell = cellOf(picker, PickerCell::Kind::standard, std::nullopt);
                clickCell(machine, cell, "symbol \"" + name + "\"");
                return Outcome::done();
            };
        }
        auto word = args.word("a tint's name or none");
        const auto tint = word == "none" ? std::nullopt : std::optional<std::string>(word);
        // The word is kept beside the tint because `none` leaves the tint empty, and the failure
        // message still needs something to name.
        return [tint, word](Machine& machine) {
            clickCell(machine, cellOf(openPicker(machine), PickerCell::Kind::tint, tint), "tint " + word);
            return Outcome::done();
        };
    });

    addStatement(table, "expect picker", true, [](Arguments& args) -> Step {
        if (args.accept("open") || args.accept("closed")) {
            // `accept` tells whether a word was taken but not which of the two, so it is read back
            // from the statement.
            const bool wantsOpen = args.statement().words.back().text == "open";
            return [wantsOpen](Machine& machine) {
                const bool isOpen = launched(machine).picker().isVisible();
                return Outcome::check(isOpen == wantsOpen, isOpen ? "it is open" : "it is closed");
            };
        }
        if (args.accept("frame")) {
            const auto expected = args.rect();
            return [expected](Machine& machine) {
                const auto& picker = launched(machine).picker();
                if (!picker.isVisible())
                    return Outcome::failed("the icon picker is closed");
                const auto frame = picker.snapshot().frame;
                // Each of the four numbers may be off by less than 0.01: 120.004 passes for 120,
                // while 120.02 fails.
                const bool same = std::abs(frame.minX() - expected.minX()) < 0.01
                    && std::abs(frame.minY() - expected.minY()) < 0.01
                    && std::abs(frame.size.width - expected.size.width) < 0.01
                    && std::abs(frame.size.height - expected.size.height) < 0.01;
                std::ostringstream text;
                // The stream prints six significant digits by default, so 1234.567 appears as
                // 1234.57 in the message.
                text << "its frame is " << frame.minX() << "," << frame.minY() << "," << frame.size.width << ","
                     << frame.size.height;
                return Outcome::check(same, text.str());
            };
        }
        args.require("symbols");
        std::vector<std::string> expected;
        while (!args.atEnd())
            expected.push_back(args.quoted("a symbol's name"));
        return [expected](Machine& machine) {
            const auto& picker = launched(machine).picker();
            if (!picker.isVisible())
                return Outcome::failed("the icon picker is closed");
            const auto& shown = picker.shown();
            // Compares just the start of the list: with two names expected and forty shown, the
            // first two count. The smaller size keeps the copy within the list, and when too few
            // are shown the lengths differ and the check fails.
            std::vector<std::string> first(shown.begin(), shown.begin() + std::min(shown.size(), expected.size()));
            return Outcome::check(first == expected, "it shows " + quotedList(first) + " first");
        };
    });
}

} // namespace quarrow::sim::scenario
