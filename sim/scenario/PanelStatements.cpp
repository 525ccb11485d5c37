/*
 * Adds the statements that hover over and drag panel rows and that check the sub-panel and the
 * favorites tree. Each one reads its arguments first and returns a step that later runs against
 * the machine. Steps that act find a row by title, work out a point from its frame and send
 * pointer events there, then let the runtime go idle. Rows and trees are checked by writing both
 * the expected and the shown state as text in one spelling and comparing the strings. The last two
 * functions serve `expect panel`, which is registered with the program's statements.
 */
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "context/Detector.h"
#include "favorites/ConfigStore.h"
#include "favorites/FavoriteEntry.h"
#include "panel/HeadlessPanel.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Lexer.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/ScenarioError.h"
#include "sim/scenario/StatementTable.h"

// The statements of the drawn panel: hovering and dragging rows, and what the panel, its sub-panels and the
// favorites tree look like.

namespace quarrow::sim::scenario {
namespace {

// Statements that need a drawn panel go through here, so a closed panel stops them before they
// look up a row or send an event.
HeadlessPanel& openPanel(Machine& machine)
{
    auto* program = &launched(machine);
    if (!program->panel().isShowingAny())
        cannot("the panel is not open");
    return program->panel();
}

/// The first folder, group or separator row titled `title`, from the innermost sub-panel out to the root panel.
const PanelRow& rowTitled(const HeadlessPanel& panel, const std::string& title)
{
    const auto& panels = panel.snapshot().panels;
    // Walking backwards lets an open sub-panel win when the root panel has a row of the same
    // title. Separators and placeholders are passed over even if their title matches.
    for (auto view = panels.rbegin(); view != panels.rend(); ++view)
        for (const auto& row : view->rows)
            if (row.title == title && row.kind != PanelRow::Kind::placeholder && row.kind != PanelRow::Kind::separator)
                return row;
    cannot("the panel shows no row \"" + title + "\"");
}

Point centre(Rect rect)
{
    return {rect.midX(), rect.midY()};
}

// Writes a whole value without decimals and others with the stream's default six significant
// digits: 300.0 gives 300, 20.5 gives 20.5 and 1234.5678 gives 1234.57. It is used for messages,
// while sameRect compares the numbers themselves.
std::string number(double value)
{
    std::ostringstream text;
    text << (std::abs(value - std::round(value)) < 1e-9 ? std::round(value) : value);
    return text.str();
}

// The order is left, top, width, height: a 300 by 200 rectangle at 10, 20.5 becomes
// 10,20.5,300,200.
std::string rectText(Rect rect)
{
    return number(rect.minX()) + "," + number(rect.minY()) + "," + number(rect.size.width) + ","
        + number(rect.size.height);
}

// Each of the four values may differ by less than 0.01, so layout arithmetic need not match to the
// last bit: 100 and 100.005 are the same, 100 and 100.02 are not.
bool sameRect(Rect a, Rect b)
{
    return std::abs(a.minX() - b.minX()) < 0.01 && std::abs(a.minY() - b.minY()) < 0.01
        && std::abs(a.size.width - b.size.width) < 0.01 && std::abs(a.size.height - b.size.height) < 0.01;
}

// Must spell rows exactly as expectedRows does, down to "no rows" for an empty panel, because
// `expect subpanel rows` compares the two strings. Placeholder rows are written with their titles
// like other rows.
std::string rowsText(const PanelView& view)
{
    std::string text;
    for (const auto& row : view.rows)
        text += (text.empty() ? "" : " ") + (row.kind == PanelRow::Kind::separator ? "---" : "\"" + row.title + "\"");
    return text.empty() ? "no rows" : text;
}

/// The rows of a panel as the statement writes them: titles in quotes, separators as ---.
std::string expectedRows(Arguments& args)
{
    std::string text;
    while (!args.atEnd()) {
        auto word = args.text("a row's title or ---");
        text += (text.empty() ? "" : " ") + (word == "---" ? word : "\"" + word + "\"");
    }
    return text.empty() ? "no rows" : text;
}

/// A tree written `"A" --- "G" [ "C" ]`, written again in one spelling. Brackets are read as one word each.
std::string treeText(const std::vector<Token>& tokens, int line)
{
    std::string text;
    for (const auto& token : tokens) {
        std::string piece;
        if (token.kind == Token::Kind::quoted)
            piece = "\"" + token.text + "\"";
        else if (token.kind == Token::Kind::word && token.text == "---")
            piece = "---";
        else if (token.kind == Token::Kind::json && token.text.size() >= 2 && token.text.front() == '['
            && token.text.back() == ']') {
            // The lexer delivers a bracketed part as one JSON token, so its content is split again
            // and handled by this same function, to any depth. For [ "C" ] the content comes back
            // as "C" and the piece is [ "C" ]; for [] it is empty and the piece is [ ].
            const auto inner = treeText(lexLine(token.text.substr(1, token.text.size() - 2), line), line);
            piece = "[ " + inner + (inner.empty() ? "]" : " ]");
        } else
            throw ScenarioError(line, "expected a title, --- or [ … ] in the tree, found " + token.raw);
        text += (text.empty() ? "" : " ") + piece;
    }
    return text;
}

// Writes the program's own tree in the spelling the token version produces, so that the two can be
// compared: a group G holding the folder C becomes "G" [ "C" ]. Groups appear under their stored
// name, folders under the display name that the folder information gives. An entry that is neither
// is written as a separator.
std::string treeText(const FavoriteTree& tree, FolderInfoContext& folders)
{
    std::string text;
    for (const auto& entry : tree) {
        std::string piece;
        if (const auto* group = entry.asGroup()) {
            const auto inner = treeText(group->children, folders);
            piece = "\"" + group->name + "\" [ " + inner + (inner.empty() ? "]" : " ]");
        } else if (const auto* folder = entry.asFolder()) {
            piece = "\"" + folder->displayName(folders) + "\"";
        } else {
            piece = "---";
        }
        text += (text.empty() ? "" : " ") + piece;
    }
    return text;
}

/// Where a dragged row is released to drop before, after or into a row.
Point dropPoint(const PanelRow& target, const std::string& where)
{
    if (where == "into") {
        if (target.kind != PanelRow::Kind::group)
            cannot("\"" + target.title + "\" is no group");
        return centre(target.frame);
    }
    // Two points inside the row's upper or lower edge: for a row from y 100 to 124, before gives
    // 102 and after gives 122, while into uses the centre at 112.
    const double y = where == "before" ? target.frame.minY() + 2 : target.frame.maxY() - 2;
    return {target.frame.midX(), y};
}

} // namespace

void addPanelStatements(StatementTable& table)
{
    addStatement(table, "hover", false, [](Arguments& args) -> Step {
        auto title = args.quoted("a row's title");
        return [title](Machine& machine) {
            auto& panel = openPanel(machine);
            // The point is copied out of the row before the panel hears of the move, as the row
            // may change once the panel reacts.
            const auto point = centre(rowTitled(panel, title).frame);
            machine.world().events().movePointer(point);
            panel.pointerMoved(point);
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "drag-row", false, [](Arguments& args) -> Step {
        auto dragged = args.quoted("the dragged row's title");
        auto where = args.choice("before, after or into", {"before", "after", "into"});
        auto target = args.quoted("the target row's title");
        return [dragged, where, target](Machine& machine) {
            auto& panel = openPanel(machine);
            // Both points are fixed before the button goes down, because the panel's rows may
            // change during the drag. An unknown title, or a target for into that is no group,
            // therefore stops the statement with no button left pressed.
            const auto start = centre(rowTitled(panel, dragged).frame);
            const auto end = dropPoint(rowTitled(panel, target), where);
            auto& events = machine.world().events();
            events.mouseDown(mouseButton::left, start);
            // The runtime goes idle after each event, so the panel has dealt with the press before
            // the first movement arrives, and with the movement before the release.
            machine.runUntilIdle();
            // Past the drag threshold first, so the drag begins over the dragged row itself.
            events.mouseDrag(mouseButton::left, {start.x, start.y + (end.y >= start.y ? 4 : -4)});
            machine.runUntilIdle();
            events.mouseDrag(mouseButton::left, end);
            machine.runUntilIdle();
            events.mouseUp(mouseButton::left, end);
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "expect subpanel", true, [](Arguments& args) -> Step {
        if (args.accept("open") || args.accept("closed")) {
            // accept() only tells that one of the two words matched, so the word itself is read
            // back from the end of the statement.
            const bool wantsOpen = args.statement().words.back().text == "open";
            return [wantsOpen](Machine& machine) {
                // Before launch there is no program, which counts as no open sub-panel, so `expect
                // subpanel closed` holds then too. The frame and rows forms go through openPanel
                // instead and need an open panel.
                const bool isOpen = machine.program() && machine.program()->panel().submenuView().isVisible;
                return Outcome::check(isOpen == wantsOpen, isOpen ? "a sub-panel is open" : "no sub-panel is open");
            };
        }
        if (args.accept("frame")) {
            const auto expected = args.rect();
            return [expected](Machine& machine) {
                const auto& view = openPanel(machine).submenuView();
                if (!view.isVisible)
                    return Outcome::failed("no sub-panel is open");
                return Outcome::check(sameRect(view.frame, expected), "its frame is " + rectText(view.frame));
            };
        }
        args.require("rows");
        const auto expected = expectedRows(args);
        return [expected](Machine& machine) {
            const auto& view = openPanel(machine).submenuView();
            if (!view.isVisible)
                return Outcome::failed("no sub-panel is open");
            const auto shown = rowsText(view);
            return Outcome::check(shown == expected, "it shows " + shown);
        };
    });

    addStatement(table, "expect favorites", true, [](Arguments& args) -> Step {
        std::vector<Token> tokens;
        while (!args.atEnd())
            tokens.push_back(args.token("a title, --- or [ … ]"));
        // The expected tree is put into its common spelling while the arguments are read, so a
        // malformed tree is reported with its line before the step runs. No words at all give an
        // empty text, which matches an empty tree.
        const auto expected = treeText(tokens, args.statement().line);
        return [expected](Machine& machine) {
            const auto shown = treeText(launched(machine).favorites().tree(), machine.detector().folderInfo());
            return Outcome::check(shown == expected, "the tree is " + (shown.empty() ? "empty" : shown));
        };
    });
}

/// The parts of `expect panel` that the drawn panel brought: its frame, top bar, up button and highlighted rows.
std::optional<Step> panelLooks(Arguments& args)
{
    // Words are consumed only when they match, so when nothing here fits, the caller can go on
    // reading the same arguments.
    if (args.accept("frame")) {
        const auto expected = args.rect();
        return [expected](Machine& machine) -> Outcome {
            const auto& view = openPanel(machine).rootView();
            return Outcome::check(sameRect(view.frame, expected), "its frame is " + rectText(view.frame));
        };
    }
    for (const std::string part : {"top-bar", "up-button", "back-button"})
        if (args.accept(part)) {
            const bool wantsShown = args.choice("shown or hidden", {"shown", "hidden"}) == "shown";
            return [part, wantsShown](Machine& machine) -> Outcome {
                // A button counts as shown only while the top bar itself is shown, whatever the
                // button's own flag says.
                const auto& bar = openPanel(machine).rootView().topBar;
                const bool isShown = part == "top-bar" ? bar.isShown
                    : part == "up-button"              ? bar.isShown && bar.showsUpButton
                                                       : bar.isShown && bar.showsBackButton;
                return Outcome::check(isShown == wantsShown, isShown ? "it is shown" : "it is hidden");
            };
        }
    return std::nullopt;
}

/// `expect panel row "TITLE" highlighted|plain`, after the title.
Step rowLook(std::string title, bool wantsHighlighted)
{
    return [title, wantsHighlighted](Machine& machine) -> Outcome {
        // A missing title ends in cannot() here, unlike the enabled and disabled checks, which
        // report a failed expectation.
        const auto& row = rowTitled(openPanel(machine), title);
        return Outcome::check(
            row.isHighlighted == wantsHighlighted, row.isHighlighted ? "it is highlighted" : "it is plain");
    };
}

} // namespace quarrow::sim::scenario
