/*
 * Drives the setup window through granting Finder access, choosing a starter set and pressing the
 * go button, and checks what it shows at each stage. The fixture joins a simulated Mac to Qt:
 * permissions and time come from the world, while main-queue work runs on the Qt event loop. A
 * test that waits for an answer therefore has to advance the world and also let Qt process events.
 * Changing a consent directly is followed by `setup.refresh()`, which brings the window up to
 * date.
 */
#include "gui/SetupWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "gui/QtMainQueue.h"
#include "platform/Localization.h"
#include "sim/SimPermissions.h"
#include "sim/SimProcessRunner.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "ui/SetupState.h"
#include "ui/SetupView.h"

namespace quarrow::gui {
namespace {

// Built on the first call and then shared, since Qt allows one application object at a time. The
// static arguments stay valid for its whole life, as QApplication requires.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "setup_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

/// The simulated Mac's runtime with the Qt event loop as its main queue, as the program runs with its windows.
class QtMainRuntime final : public Runtime {
public:
    explicit QtMainRuntime(Runtime& inner)
        : inner(inner)
    {
    }
    Clock& clock() override { return inner.clock(); }
    Queue& mainQueue() override { return main; }
    // The main thread is the one the application object belongs to, which matches where `main`
    // runs its work.
    bool isMainThread() const override { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
    std::shared_ptr<Queue> makeQueue(std::string label, QueuePriority priority) override
    {
        // Other queues, like the timers and the clock, stay with the inner runtime, so simulated
        // time still governs them.
        return inner.makeQueue(std::move(label), priority);
    }
    Queue& globalQueue(QueuePriority priority) override { return inner.globalQueue(priority); }
    std::unique_ptr<Timer> makeTimer(Queue& queue, Duration interval, bool repeats, std::function<void()> fire) override
    {
        return inner.makeTimer(queue, interval, repeats, std::move(fire));
    }
    std::unique_ptr<Lock> makeLock() override { return inner.makeLock(); }

private:
    // Held by reference, so the inner runtime must outlive this object.
    Runtime& inner;
    QtMainQueue main{QCoreApplication::instance()};
};

/// The setup window on a simulated Mac whose Finder consent is not asked yet.
class SetupWindowTest : public ::testing::Test {
protected:
    // The consent is set before `show`, whose refresh reads it into the setup state.
    SetupWindowTest()
    {
        world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::notAsked);
        show(DesktopWords::mac());
    }

    // Can be called again within a test to replace the window with one that uses other words.
    void show(const DesktopWords& words)
    {
        // The window goes before its view, the view before the next one takes the setup state.
        window.reset();
        view.reset();
        setup.refresh();
        // The first callback records each applied choice in `applied`, and the other three do
        // nothing.
        view = std::make_unique<SetupView>(SetupView::Dependencies{setup, world.workspace(), &world.processes(),
            runtime, localizer, {26, 0, 0}, "app.quarrow.Quarrow", true,
            [this](std::optional<Favorites::SidebarSections> choice) { applied.push_back(choice); }, [] {}, [] {},
            [] {}, words});
        window = std::make_unique<SetupWindow>(*view);
        window->show();
    }

    /// The window's visible child of type `W` whose text starts with `text`; null when none.
    template <class W> W* shownWith(const QString& text) const
    {
        // `isVisibleTo` asks whether the widget would show along with the window, so a child
        // hidden by itself or by a parent inside the window is passed over. The first match wins.
        for (auto* widget : window->findChildren<W*>())
            if (widget->isVisibleTo(window.get()) && widget->text().startsWith(text))
                return widget;
        return nullptr;
    }

    // Must stay ahead of `runtime`: members are built in the order they are declared, and the main
    // queue there is given the application instance.
    QApplication& application = app();
    sim::World world;
    QtMainRuntime runtime{world.runtime()};
    BaseLocalizer localizer;
    SetupState setup{PrivacyGrants::Ports{&world.permissions(), world.accessibility()}};
    std::unique_ptr<SetupView> view;
    std::unique_ptr<SetupWindow> window;
    std::vector<std::optional<Favorites::SidebarSections>> applied;
};

TEST_F(SetupWindowTest, TheFinderButtonWaitsForTheAnswerAndTheWindowTurnsReady)
{
    EXPECT_FALSE(window->accessibilityButton()->isVisible()) << "accessibility is granted";
    ASSERT_TRUE(window->finderButton()->isVisible());
    EXPECT_EQ(window->finderButton()->text(), "Allow…");
    EXPECT_TRUE(window->troubleshootingRow()->isVisible());
    EXPECT_FALSE(window->goButton()->isVisible());

    QTest::mouseClick(window->finderButton(), Qt::LeftButton);
    // Lets the simulated Mac take up the request, which stays open until the prompt is answered
    // below.
    world.runUntilIdle();
    EXPECT_FALSE(window->finderButton()->isEnabled()) << "while the system's question is open";

    world.permissions().answerAutomationPrompt(true);
    world.advance(seconds(0.5));
    // Advancing the world is not enough, because the result comes back through the Qt event loop.
    // This keeps the loop running until the button goes, for at most 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->finderButton()->isVisible(); }, 5000))
        << "the answer is read back on the event loop";
    EXPECT_FALSE(window->troubleshootingRow()->isVisible());
    EXPECT_TRUE(window->goButton()->isVisible());
    EXPECT_TRUE(window->goButton()->isDefault());
    EXPECT_TRUE(window->starterChoice()->isVisible());
}

TEST_F(SetupWindowTest, TheStarterChoiceReachesTheViewAndGoAppliesIt)
{
    world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::granted);
    setup.refresh();
    // `value(0)` gives null for an empty list, so the assertion below reports a missing button
    // instead of a crash.
    auto* basic = window->starterChoice()->findChildren<QRadioButton*>().value(0);
    ASSERT_TRUE(basic);
    // Aimed near the left edge, at the round indicator. A radio button reacts only within its
    // indicator and label, so the centre of a wide one can miss.
    QTest::mouseClick(basic, Qt::LeftButton, {}, QPoint(6, basic->height() / 2));
    for (auto* box : window->starterChoice()->findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isEnabled()) << "the sections wait for the sidebar to be chosen";

    QTest::mouseClick(window->goButton(), Qt::LeftButton);
    // Exactly one choice was applied, and it carries no sidebar sections: that is the basic set.
    EXPECT_EQ(applied, std::vector<std::optional<Favorites::SidebarSections>>{std::nullopt});
}

TEST_F(SetupWindowTest, ScreenReadersHearTheClosingWordsWithoutTheirMarks)
{
    world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::granted);
    setup.refresh();
    // The label's own text keeps its bold marks, so it is searched for with the asterisks. The
    // accessible name must come without them.
    auto* allSet = shownWith<QLabel>(QStringLiteral("**You"));
    ASSERT_TRUE(allSet);
    auto* accessible = QAccessible::queryAccessibleInterface(allSet);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name),
        QStringLiteral("You’re all set. Middle-click, or double-click an empty spot, in any Finder window or "
                       "Open/Save dialog. A keyboard shortcut can open the panel too: set one in Settings."));
}

TEST_F(SetupWindowTest, OnLinuxNeitherTheResetLinkNorTheTagsBoxShows)
{
    // The link is seen with the Mac's words first, under the same grants, so its absence below
    // comes from the words alone.
    show(DesktopWords::mac());
    EXPECT_TRUE(shownWith<QPushButton>(QStringLiteral("Reset Permissions")));
    show(DesktopWords::linuxDesktop("Thunar"));
    // The row itself is still there, so the link is missing on its own account and not because its
    // row is hidden.
    ASSERT_TRUE(window->troubleshootingRow()->isVisible());
    EXPECT_FALSE(shownWith<QPushButton>(QStringLiteral("Reset Permissions")));
    // The starter choice appears once Finder is granted, so the grant has to come before its boxes
    // are checked.
    world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::granted);
    setup.refresh();
    ASSERT_TRUE(window->starterChoice()->isVisible());
    EXPECT_TRUE(shownWith<QCheckBox>(QStringLiteral("Bookmarks")));
    EXPECT_FALSE(shownWith<QCheckBox>(QStringLiteral("Tags")));
}

} // namespace
} // namespace quarrow::gui
