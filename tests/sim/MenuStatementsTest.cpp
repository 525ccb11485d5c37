/*
 * Runs short scenario texts that open a menu, choose from it and check it, then compares the
 * runner's exit status and output with what is expected. A `show-menu` statement added to the
 * standard table opens a fixed menu, and its commands write to the log, so a scenario can prove
 * which one ran. Each case has its own runner, while the table is shared.
 */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Menus.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/Runner.h"

namespace quarrow::sim::scenario {
namespace {

/** The standard statements plus `show-menu`, which opens a menu "Open" / --- / "Move To" ▸ ("Inbox", "Archive"
    disabled) / "Delete" disabled; each command logs "chose TITLE". */
StatementTable tableWithMenu()
{
    StatementTable table = StatementTable::standard();
    table.add({"show-menu", false, false, [](Arguments&, const Statement&) -> Step {
                   return [](Machine& machine) {
                       auto& world = machine.world();
                       auto command = [&world](std::string title, bool isEnabled = true) {
                           // The title is captured by value because the action runs later, when an
                           // item is chosen, long after this function has returned.
                           auto item = MenuItem::command(title, [&world, title] {
                               Log(world.logs(), "test", "menu").notice("chose %{public}s", title);
                           });
                           item.isEnabled = isEnabled;
                           return item;
                       };
                       MenuItem moveTo;
                       moveTo.title = "Move To";
                       // The item gets a submenu but no action, which is why choosing "Move To"
                       // alone is refused.
                       moveTo.submenu = {command("Inbox"), command("Archive", false)};
                       Menu menu{{command("Open"), MenuItem::separator(), moveTo, command("Delete", false)}};
                       InputEvent event;
                       event.location = {200, 200};
                       machine.program()->menus().popUp(std::move(menu), event, {});
                       // The statement is done while the menu is still open; the ones after it act
                       // on that menu.
                       return Outcome::done();
                   };
               }});
    return table;
}

struct Case {
    const char* name;
    const char* lines;
    // 0 when the checks pass, 1 when an expectation fails, 2 when a statement cannot be carried
    // out and the file stops.
    int status;
    const char* seen;
};

TEST(MenuStatementsTest, ChooseThroughSubmenusAndCheckTheOpenMenu)
{
    const Case cases[] = {
        {"items in order, separators as ---, submenus not listed",
            "expect menu items \"Open\" --- \"Move To\" \"Delete\"\nexpect menu item \"Delete\" disabled\n"
            "expect menu item \"Archive\" disabled\nexpect menu item \"Inbox\" enabled",
            0, "4 passed, 0 failed"},
        {"a wrong list says what shows", "expect menu items \"Open\" \"Delete\"", 1,
            "it shows \"Open\" --- \"Move To\" \"Delete\""},
        {"a submenu's item runs its command and closes the menu",
            "menu \"Move To\" \"Inbox\"\nexpect log menu \"chose Inbox\"\nexpect menu closed", 0, "2 passed"},
        {"a top-level item runs its command", "menu \"Open\"\nexpect log menu \"chose Open\"\nexpect menu closed", 0,
            "2 passed"},
        {"an open menu is not closed", "expect menu closed", 1, "a menu is open"},
        {"a disabled item cannot be chosen", "menu \"Delete\"", 2, "no enabled item \"Delete\""},
        {"nor a submenu's disabled item", "menu \"Move To\" \"Archive\"", 2, "no enabled item"},
        {"a submenu is no command", "menu \"Move To\"", 2, "no enabled item \"Move To\""},
        {"an item that does not exist stops the file", "expect menu item \"Print\" enabled", 2, "no item \"Print\""},
    };
    const auto table = tableWithMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out, errors;
        Runner runner(out, errors, false, table);
        runner.runText(std::string("launch\nshow-menu\n") + c.lines + "\n", "t.scn");
        runner.printSummary();
        EXPECT_EQ(runner.exitStatus(), c.status);
        // Failed expectations are written to `out` and stopped files to `errors`, so the text is
        // looked for in both together.
        EXPECT_NE((out.str() + errors.str()).find(c.seen), std::string::npos) << out.str() << errors.str();
    }
}

TEST(MenuStatementsTest, NoMenuOpenIsClosedAndCannotBeChosenFrom)
{
    const auto table = tableWithMenu();
    std::ostringstream out, errors;
    Runner runner(out, errors, false, table);
    runner.runText("launch\nexpect menu closed\nexpect menu items \"Open\"\nmenu \"Open\"\n", "t.scn");
    EXPECT_NE(out.str().find("ok 1 - expect menu closed"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("not ok 2 - expect menu items \"Open\": no menu is open"), std::string::npos) << out.str();
    EXPECT_NE(errors.str().find("t.scn:4: no menu is open"), std::string::npos) << errors.str();
}

} // namespace
} // namespace quarrow::sim::scenario
