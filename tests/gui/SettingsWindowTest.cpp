/*
 * Clicks and types in the real Qt settings window and checks that the simulated program's stored
 * defaults, its views and the drawn controls agree. The fixture launches the program, takes the
 * settings view from its shell and puts a window on it. A test then acts through the window and
 * reads the result back from the defaults or the view. The application object must exist before
 * the first widget, so the fixture asks for it first.
 */
#include "gui/SettingsWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "favorites/ConfigStore.h"
#include "favorites/Favorites.h"
#include "gui/SpecialFoldersWindow.h"
#include "settings/AppSettings.h"
#include "sim/program/SimAppShell.h"
#include "storage/StoredDefaults.h"
#include "support/SimulatedProgram.h"
#include "ui/SettingsView.h"
#include "ui/SpecialFoldersView.h"

namespace quarrow::gui {
namespace {

// Qt allows one application object at a time, so it is built on the first call and shared by the
// tests. It is never deleted. `argc` and `argv` are static because QApplication keeps referring to
// them for as long as it lives.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "settings_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

/// The program on a simulated Mac with its settings window drawn by Qt.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        // Stored before the launch, so the program starts with the starter choice already on
        // record.
        mac.world.defaults().standard().set(AppSettings::starterChoiceMade, PlistValue(true));
        mac.launch().app().showSettingsWindow();
        view = mac.program().shell().settingsView();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // `view` or `window`.
        ASSERT_NE(view, nullptr);
        window = std::make_unique<SettingsWindow>(*view);
        window->show();
    }

    UserDefaults& defaults() { return mac.world.defaults().standard(); }

    // Declared before `window`, so it is destroyed after it: the window refers to a view that
    // comes from this program's shell.
    test::SimulatedProgram mac;
    SettingsView* view = nullptr;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, SwitchesAndThePopUpWriteTheirSettings)
{
    EXPECT_EQ(window->width(), 760);
    // These three settings start switched on, so one click must turn each off, both in the
    // defaults and in the drawn control.
    for (const char* key : {AppSettings::middleClick, AppSettings::worksInDialogs, AppSettings::showFilterField}) {
        SCOPED_TRACE(key);
        auto* control = window->control(key);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isChecked());
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_FALSE(AppSettings::isOn(defaults(), key));
        EXPECT_FALSE(control->isChecked());
    }

    // Hiding the menu-bar icon brings its note; the pop-up's menu chooses a modifier.
    const QString note = QStringLiteral("To get back here, open Quarrow again from Applications or Spotlight.");
    EXPECT_FALSE(window->notes().contains(note));
    QTest::mouseClick(window->control(AppSettings::showMenuBarIcon), Qt::LeftButton);
    EXPECT_TRUE(window->notes().contains(note));

    auto* popUp = window->control(AppSettings::modifierClick);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->text(), QStringLiteral("Off"));
    QTest::mouseClick(popUp, Qt::LeftButton);
    auto* menu = window->openMenu();
    ASSERT_NE(menu, nullptr);
    // The third item, "⌘ Command".
    QPoint third;
    // Walks down the menu at x = 20 until `itemAt` gives index 2, then aims 5 pixels further in,
    // clear of the item's edge: an item starting at y = 60 is clicked at y = 65. The loop stops by
    // itself, since a point with x = 20 is never null.
    for (int y = 0; y < menu->height() && third.isNull(); ++y)
        if (menu->itemAt({20, y}) == 2)
            third = {20, y + 5};
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_EQ(defaults().string(AppSettings::modifierClick), "command");
    // Choosing an item also closes the menu.
    EXPECT_EQ(window->openMenu(), nullptr);
    EXPECT_EQ(popUp->text(), QStringLiteral("⌘ Command"));
}

TEST_F(SettingsWindowTest, TheIconPopoverChoosesSymbolsTintsAndStandard)
{
    auto* face = window->iconButton(AppSettings::defaultGroupIcon);
    ASSERT_NE(face, nullptr);
    QTest::mouseClick(face, Qt::LeftButton);
    auto* popover = window->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(view->groupIcon().isShowing());
    EXPECT_TRUE(popover->clickSymbol("star"));
    EXPECT_EQ(defaults().string(AppSettings::defaultGroupIcon), "star");
    EXPECT_TRUE(popover->clickSwatch("purple"));
    EXPECT_EQ(defaults().string(AppSettings::defaultGroupIconTint), "purple");
    QTest::keyClicks(popover->searchField(), QStringLiteral("heart"));
    // Typing in the popover's field reaches the view's query, not just the widget.
    EXPECT_EQ(view->groupIcon().query(), "heart");
    QTest::mouseClick(popover->standardButton(), Qt::LeftButton);
    // The standard button undoes both earlier choices, the star symbol and the purple tint.
    EXPECT_EQ(defaults().string(AppSettings::defaultGroupIcon), "arrow.forward.folder");
    EXPECT_EQ(defaults().string(AppSettings::defaultGroupIconTint), "");
    // Still the same popover: neither choosing a symbol or tint nor going back to the standard
    // closes it.
    EXPECT_EQ(window->popover(), popover);

    // Opening the folder icon's popover closes the group icon's.
    QTest::mouseClick(window->iconButton(AppSettings::defaultFolderIcon), Qt::LeftButton);
    EXPECT_FALSE(view->groupIcon().isShowing());
    EXPECT_TRUE(view->folderIcon().isShowing());
    // Asked for again, because the pointer taken earlier was for the group icon's popover.
    ASSERT_NE(window->popover(), nullptr);
    QTest::mouseClick(window->popover()->standardButton(), Qt::LeftButton);
    EXPECT_EQ(defaults().string(AppSettings::defaultFolderIcon), "folder");
}

TEST_F(SettingsWindowTest, ChooseShowsTheSpecialFoldersWhoseBoxesEditTheFavorites)
{
    auto* choose = window->button(QStringLiteral("Choose…"));
    ASSERT_NE(choose, nullptr);
    QTest::mouseClick(choose, Qt::LeftButton);
    auto* special = mac.program().shell().specialFoldersView();
    ASSERT_NE(special, nullptr);
    SpecialFoldersWindow folders(*special);
    folders.show();
    auto* downloads = folders.box(QStringLiteral("Downloads"));
    ASSERT_NE(downloads, nullptr);
    // The starting state is read rather than assumed, so the test holds whether or not Downloads
    // begins among the favorites.
    const bool wasTicked = downloads->isChecked();
    QTest::mouseClick(downloads, Qt::LeftButton);
    EXPECT_EQ(downloads->isChecked(), !wasTicked);
    EXPECT_EQ(Favorites::contains(mac.program().favorites(), "/Users/alex/Downloads"), !wasTicked);
}

} // namespace
} // namespace quarrow::gui
