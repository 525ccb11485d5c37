/*
 * Drives the context menus and the icon picker with a running QApplication and checks what they
 * report back. The menu tests log choices and closes into one list, so the list also proves their
 * order. The picker tests find a cell's frame in the picker's snapshot, send mouse or key events
 * to the window, and read the result from the picker, the window or the recorded choices. Reports
 * and tool tips that arrive later are awaited with Qt's retrying macros, which keep the event loop
 * running.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/IconPickerWindow.h"
#include "gui/QtContextMenus.h"
#include "panel/SymbolCatalogue.h"
#include "sim/World.h"

namespace quarrow::gui {
namespace {

// The first call creates the application and later calls return the same one. QApplication keeps
// references to `argc` and `argv`, so they are static and outlive this call. The instance is
// deliberately left undeleted.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "edit_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Flattens a menu to its titles, with "---" for a separator, so that one comparison covers
// wording, order and grouping. Submenus are not entered; a test passes them in separately.
std::vector<std::string> titles(const QMenu& menu)
{
    std::vector<std::string> out;
    for (const QAction* action : menu.actions())
        out.push_back(action->isSeparator() ? "---" : action->text().toStdString());
    return out;
}

// Answers the first action with exactly this title, or null. It does not search submenus.
QAction* actionTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

class QtContextMenusTest : public ::testing::Test {
protected:
    QtContextMenusTest() { app(); }

    Menu rowMenu()
    {
        // `log` makes an action that appends its text to `events`. The text is captured by value,
        // because the action runs long after `rowMenu` has returned; `this` is captured too, so
        // the fixture must outlive the menu.
        auto log = [this](std::string text) { return [this, text] { events.push_back(text); }; };
        MenuItem groups;
        groups.title = "Add to Group";
        groups.submenu = {MenuItem::command("Work", log("Work")), MenuItem::separator(),
            MenuItem::command("New Group", log("New Group"))};
        auto added = MenuItem::command("“Documents” Is Already Added", log("add"));
        added.isEnabled = false;
        return Menu{{added, MenuItem::separator(), MenuItem::command("Rename…", log("rename")), groups,
            MenuItem::separator(), MenuItem::command("Delete", log("delete"))}};
    }

    InputEvent at(double x, double y)
    {
        InputEvent event;
        event.location = {x, y};
        return event;
    }

    QtContextMenus menus;
    std::vector<std::string> events;
};

// Checks the layout first, then the timing. Choosing and hiding must leave `events` empty until
// the event loop runs again, and then "Work" has to come before "closed".
TEST_F(QtContextMenusTest, ShowsTheItemsAsAMenuAndRunsTheChoiceBeforeReportingTheClose)
{
    menus.popUp(rowMenu(), at(300, 200), [this] { events.push_back("closed"); });
    QMenu* menu = menus.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menus.isShowing());
    QTRY_VERIFY(menu->isVisible());
    EXPECT_EQ(titles(*menu),
        (std::vector<std::string>{"“Documents” Is Already Added", "---", "Rename…", "Add to Group", "---", "Delete"}));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    const QAction* groups = actionTitled(*menu, QStringLiteral("Add to Group"));
    ASSERT_TRUE(groups && groups->menu());
    EXPECT_EQ(titles(*groups->menu()), (std::vector<std::string>{"Work", "---", "New Group"}));
    // The menu's corner may miss the requested point by two pixels in all, x and y offsets added
    // together.
    EXPECT_LE((menu->geometry().topLeft() - QPoint(300, 200)).manhattanLength(), 2);

    // A submenu's item: the action first, then the close, both after the event that chose it.
    actionTitled(*groups->menu(), QStringLiteral("Work"))->trigger();
    // `trigger()` runs an action without closing its menu, so the test hides the menu itself, as a
    // click would.
    menu->hide();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(menus.isShowing());
    QTRY_COMPARE(events.size(), std::size_t(2));
    EXPECT_EQ(events, (std::vector<std::string>{"Work", "closed"}));
}

// The second `popUp` comes while the first menu is still open. Both closes must be reported, the
// replaced menu's first, and since no item is triggered the list holds nothing else.
TEST_F(QtContextMenusTest, CancellingOrReplacingAMenuReportsItsCloseWithoutAChoice)
{
    menus.popUp(rowMenu(), at(300, 200), [this] { events.push_back("first closed"); });
    QTRY_VERIFY(menus.menu()->isVisible());
    menus.popUp(rowMenu(), at(320, 220), [this] { events.push_back("second closed"); });
    QTRY_VERIFY(menus.menu()->isVisible());
    menus.cancelTracking();
    EXPECT_FALSE(menus.isShowing());
    QTRY_COMPARE(events.size(), std::size_t(2));
    EXPECT_EQ(events, (std::vector<std::string>{"first closed", "second closed"}));
}

class IconPickerWindowTest : public ::testing::Test {
protected:
    IconPickerWindowTest()
    {
        app();
        // An absent symbol or tint is recorded as "-", so a choice of a star without a tint
        // becomes {"star", "-"}.
        picker.onChoose = [this](const std::optional<std::string>& symbol, const std::optional<std::string>& tint) {
            chosen.emplace_back(symbol.value_or("-"), tint.value_or("-"));
        };
        // The picker is hidden from its close callback, which is how a test can see in the
        // window's visibility that a choice closed it.
        picker.onClose = [this] { picker.hide(); };
        picker.standard = {"folder", std::nullopt, "folder"};
        picker.rebuildGrid();
        picker.show({400, 150, picker.fittingSize().width, picker.fittingSize().height});
    }
    // Hides the picker while the members are still alive; they are destroyed after this body, in
    // reverse order of declaration.
    ~IconPickerWindowTest() override { picker.hide(); }

    // Sends a mouse event to the centre of `cell`, whose frame is in global coordinates;
    // subtracting the window's origin gives the local position Qt also wants. A move names no
    // button as its cause. `buttons` is what is held after the event: left for a press, none for a
    // release.
    void mouse(QEvent::Type type, const Rect& cell, Qt::MouseButtons buttons)
    {
        const QPointF global(cell.midX(), cell.midY());
        QMouseEvent event(type, global - window.origin(), global,
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }

    // The order of these members matters: the catalogue reads the world's files, the picker uses
    // the catalogue, and the window uses the picker.
    sim::World world;
    SymbolCatalogue catalogue{world.platform().files};
    IconPickerPanel picker{{catalogue, nullptr, nullptr}};
    IconPickerWindow window{picker};
    std::vector<std::pair<std::string, std::string>> chosen;
};

TEST_F(IconPickerWindowTest, FollowsTheModelAndReportsTypingAndClicks)
{
    ASSERT_TRUE(window.isVisible());
    const auto frame = picker.snapshot().frame;
    EXPECT_TRUE(window.geometry().contains(QRect(400, 150, int(frame.size.width), int(frame.size.height))));
    EXPECT_EQ(window.searchField().placeholderText(), QStringLiteral("Search all symbols"));

    QTest::keyClicks(&window.searchField(), "star");
    EXPECT_EQ(picker.searchText(), "star");
    ASSERT_FALSE(picker.shown().empty());
    EXPECT_EQ(picker.shown().front(), "star");

    // Hover and press show on the cell; the release over it chooses.
    Rect cell;
    for (const auto& c : picker.snapshot().cells)
        if (c.kind == PickerCell::Kind::symbol && c.symbol == "star")
            cell = c.frame;
    mouse(QEvent::MouseMove, cell, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, cell, Qt::LeftButton);
    // One cell must be the star, pressed and hovered all at once; the flags spread over different
    // cells would not count.
    bool pressedShown = false;
    for (const auto& c : picker.snapshot().cells)
        pressedShown |= c.isPressed && c.isHovered && c.symbol == "star";
    EXPECT_TRUE(pressedShown);
    mouse(QEvent::MouseButtonRelease, cell, Qt::NoButton);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], (std::pair<std::string, std::string>{"star", "-"}));
    EXPECT_FALSE(window.isVisible()) << "choosing a symbol closes the picker";
}

// Return on an empty search must choose nothing. After "heart" it must choose once, and the
// reported symbol must be the one the picker now holds.
TEST_F(IconPickerWindowTest, ReturnInTheSearchFieldPicksTheFirstResult)
{
    QTest::keyClick(&window.searchField(), Qt::Key_Return);
    EXPECT_TRUE(chosen.empty());
    QTest::keyClicks(&window.searchField(), "heart");
    QTest::keyClick(&window.searchField(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1u);
    // The fallback here is "?", while a missing symbol is recorded as "-", so two missing values
    // cannot pass as equal.
    EXPECT_EQ(chosen[0].first, picker.symbol.value_or("?"));
}

TEST_F(IconPickerWindowTest, ACellShowsItsToolTipOnceThePointerRestsOnIt)
{
    struct Case {
        const char* name;
        PickerCell::Kind kind;
        std::optional<std::string> tint;
        std::string toolTip;
    };
    const std::string firstSymbol = picker.shown().at(0);
    const Case cases[] = {
        {"a symbol: its name", PickerCell::Kind::symbol, {}, firstSymbol},
        {"the standard cell", PickerCell::Kind::standard, {}, "Use the standard icon"},
        {"a colour: its name", PickerCell::Kind::tint, "red", "Red"},
        {"the colour without a name", PickerCell::Kind::tint, {}, "No color"},
    };
    window.setToolTipDelay(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rect cell;
        // Symbol cells are told apart by symbol and tint cells by tint name, where an empty `tint`
        // matches the colour without a name. The standard cell needs its kind alone.
        for (const auto& candidate : picker.snapshot().cells)
            if (candidate.kind == c.kind && (c.kind != PickerCell::Kind::symbol || candidate.symbol == firstSymbol)
                && (c.kind != PickerCell::Kind::tint || candidate.tintName == c.tint))
                cell = candidate.frame;
        mouse(QEvent::MouseMove, cell, Qt::NoButton);
        // The pending text is set as soon as the pointer moves. The tool tip itself appears later,
        // so it is awaited for up to three seconds.
        EXPECT_EQ(window.pendingToolTip().toStdString(), c.toolTip);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && QToolTip::text() == window.pendingToolTip(), 3000);
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window, &leave);
    EXPECT_TRUE(window.pendingToolTip().isEmpty()) << "off the cells, no tool tip";
}

TEST_F(IconPickerWindowTest, NoMatchingSymbolsStartsAtTheLeadingEdge)
{
    QTest::keyClicks(&window.searchField(), "qqqzzzxxx");
    const auto& look = picker.snapshot();
    ASSERT_EQ(look.emptyText, "No matching symbols");
    // On white, as the translucent window shows over a light window.
    QImage drawn(window.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter(&drawn).drawImage(0, 0, window.grab().toImage());
    // The text frame is global, so the window's origin is taken off to find it in the grabbed
    // picture. `toAlignedRect` rounds outwards, so no part of the frame is lost.
    const QRect text = QRectF(look.emptyFrame.minX() - window.origin().x(),
        look.emptyFrame.minY() - window.origin().y(), look.emptyFrame.size.width, look.emptyFrame.size.height)
                           .toAlignedRect();
    // The first column of the text: the first that differs from the material at the frame's trailing end.
    const QRgb material = drawn.pixel(text.right(), text.center().y());
    // Scans column by column from the left, so the first hit is the leftmost one, counted from the
    // frame's edge. A pixel counts as text when it is more than 60 grey levels darker than the
    // material: on a material of 240, anything below 180.
    std::optional<int> first;
    for (int x = text.left(); x <= text.right() && !first; ++x)
        for (int y = text.top(); y <= text.bottom(); ++y)
            if (qGray(drawn.pixel(x, y)) < qGray(material) - 60) {
                first = x - text.left();
                break;
            }
    ASSERT_TRUE(first) << "no text drawn";
    EXPECT_LE(*first, 4) << "the text is not leading-aligned";
}

} // namespace
} // namespace quarrow::gui
