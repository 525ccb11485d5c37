/*
 * Supplies the statements that act on and check the open context menu: picking an item by its path
 * of titles, and testing that the menu is closed, what it lists, or whether one item is enabled.
 * Arguments are read while the script is compiled; the returned step captures them by value and
 * meets the Machine only when it runs. A wrong state becomes a failed check, while a step that
 * cannot be carried out at all stops the file through `cannot`.
 */
#include <string>
#include <vector>

#include "platform/Menus.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"

// The statements of the open menu: choosing an item (through submenus) and what the menu holds.

namespace quarrow::sim::scenario {
namespace {

// Goes through `launched`, so the callers depend on a program that was started before.
SimContextMenus& menusOf(Machine& machine)
{
    auto* program = &launched(machine);
    return program->menus();
}

/// The menu that shows; stops the file when none does.
const Menu& openMenu(Machine& machine)
{
    const auto* menu = menusOf(machine).shownMenu();
    if (!menu)
        cannot("no menu is open");
    return *menu;
}

// Joins titles for a report: Open, ---, Copy become `"Open" --- "Copy"`, the separator mark left
// bare. An empty list gives `no items`, so the message still reads as a sentence.
std::string quotedList(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + (word == "---" ? word : "\"" + word + "\"");
    return text.empty() ? "no items" : text;
}

/// The first item titled `title`: in the menu itself, else in its submenus, depth first.
const MenuItem* itemTitled(const std::vector<MenuItem>& items, const std::string& title)
{
    // The whole level is searched before any submenu, so a title found both here and deeper gives
    // the item here, even when the submenu stands earlier. The pointer leads into `items` and is
    // good only as long as they are.
    for (const auto& item : items)
        if (!item.isSeparator && item.title == title)
            return &item;
    for (const auto& item : items)
        if (const auto* found = itemTitled(item.submenu, title))
            return found;
    return nullptr;
}

} // namespace

void addMenuStatements(StatementTable& table)
{
    addStatement(table, "menu", false, [](Arguments& args) -> Step {
        // At least one title is required; further ones lead down through submenus, so `menu "A"
        // "B"` gives the path {A, B}.
        std::vector<std::string> path{args.quoted("a menu item's title")};
        while (!args.atEnd())
            path.push_back(args.quoted("a submenu item's title"));
        return [path](Machine& machine) {
            auto& menus = menusOf(machine);
            // Tested ahead of `choose`, so a missing menu is reported as such and not as a missing
            // item.
            if (!menus.shownMenu())
                cannot("no menu is open");
            if (!menus.choose(path))
                cannot("the menu has no enabled item " + quotedList(path));
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "expect menu", true, [](Arguments& args) -> Step {
        if (args.accept("closed"))
            return [](Machine& machine) {
                // Asks `program()` directly, which is null before `launch`: a machine without a
                // program counts as having its menu closed.
                const bool isOpen = machine.program() && machine.program()->menus().isShowing();
                return Outcome::check(!isOpen, "a menu is open");
            };
        if (args.accept("items")) {
            std::vector<std::string> expected;
            while (!args.atEnd())
                expected.push_back(args.text("an item's title or ---"));
            return [expected](Machine& machine) {
                const auto* menu = machine.program() ? machine.program()->menus().shownMenu() : nullptr;
                if (!menu)
                    return Outcome::failed("no menu is open");
                std::vector<std::string> shown;
                // Only the menu's own items are listed, not those of submenus. The lists are
                // compared in order, so the same titles in another order fail.
                for (const auto& item : menu->items)
                    shown.push_back(item.isSeparator ? "---" : item.title);
                return Outcome::check(shown == expected, "it shows " + quotedList(shown));
            };
        }
        args.require("item");
        auto title = args.quoted("an item's title");
        const bool wantsEnabled = args.choice("enabled or disabled", {"enabled", "disabled"}) == "enabled";
        return [title, wantsEnabled](Machine& machine) {
            const auto* item = itemTitled(openMenu(machine).items, title);
            // A misspelt title stops the file; taken for a disabled item it could let `disabled`
            // pass.
            if (!item)
                cannot("the menu has no item \"" + title + "\"");
            return Outcome::check(
                item->isEnabled == wantsEnabled, item->isEnabled ? "it is enabled" : "it is disabled");
        };
    });
}

} // namespace quarrow::sim::scenario
