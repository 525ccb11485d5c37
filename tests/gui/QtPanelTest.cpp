/*
 * Drives the folder panel's windows with Qt mouse and key events and checks what its model
 * reports. The fixture connects the model's callbacks to two lists, `picked` for chosen folders
 * and `drops` for drags. A test shows the panel, asks the view for a point on a row, sends events
 * there and reads the lists or the windows. Row points are global and are turned into window
 * positions when an event is sent. Tests that loop over cases empty the lists they check before
 * showing the panel again.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/QtPanelRig.h"

namespace quarrow::gui {
namespace {

using testing::folder;
using testing::group;

/// The application lives until the process ends: destroying it among the exit handlers would outlive input devices
/// Qt made for the simulated events.
QApplication& app()
{
    // QApplication keeps references to `argc` and `argv`, so these must last as long as the
    // instance does.
    static int argc = 1;
    static char name[] = "panel_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Holds what either drop callback reports. A drop between rows fills `groupID` and `index`; a drop
// into a group fills `intoGroup` and leaves `index` at -1, so a test can tell which callback ran.
struct Drop {
    std::string entryID;
    std::optional<std::string> groupID;
    int index = -1;
    std::optional<std::string> intoGroup;
};

class QtPanelTest : public ::testing::Test {
protected:
    QtPanelTest()
    {
        app();
        rig.model.onPick = [this](const std::string& url) { picked.push_back(url); };
        // A URL with "Offline" anywhere in it counts as unavailable, which is what disables the
        // "Offline share" row.
        rig.model.isAvailable = [](const std::string& url) { return url.find("Offline") == std::string::npos; };
        rig.model.onMove = [this](const std::string& id, const std::optional<std::string>& group, int index) {
            drops.push_back({id, group, index, std::nullopt});
        };
        rig.model.onMoveInto = [this](const std::string& id, const std::string& group) {
            drops.push_back({id, std::nullopt, -1, group});
        };
        rig.model.upFolder = FolderPanelInterface::UpFolder{"file:///Users/", "Users"};
    }
    // `rig` is declared first and so destroyed last, after the lists its callbacks write to.
    // Hiding the model here closes the panel while those lists still exist.
    ~QtPanelTest() override { rig.model.hide(); }

    void show() { rig.model.show(items, {300, 200}); }

    /// The centre of a row of panel `panel`, the fraction `dy` of its height down from its top.
    Point rowPoint(const std::string& title, std::size_t panel = 0, double dy = 0.5) const
    {
        for (const PanelRow& row : rig.view(panel).rows) {
            if (row.title == title)
                return {row.frame.midX(), row.frame.minY() + row.frame.size.height * dy};
        }
        // This failure does not stop the test: it goes on with the point (0, 0) or whatever a
        // default Point holds, so later failures may only follow from this one.
        ADD_FAILURE() << "no row " << title;
        return {};
    }

    /// Sends a mouse event to a panel window as the window system does: at a global point, with its buttons.
    void mouse(
        QEvent::Type type, Point global, Qt::MouseButton button, Qt::MouseButtons buttons, std::size_t window = 0)
    {
        // `button` is the one that caused the event and `buttons` are those held after it, so a
        // release names the left button but holds none.
        PanelWindow& target = rig.window(window);
        const QPointF at(global.x, global.y);
        QMouseEvent event(type, at - target.origin(), at, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    void click(Point global, std::size_t window = 0)
    {
        // The move comes first so that the pointer is already over the row when the button goes
        // down, as with a real mouse.
        mouse(QEvent::MouseMove, global, Qt::NoButton, Qt::NoButton, window);
        mouse(QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton, window);
        mouse(QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton, window);
    }
    void drag(Point from, Point to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Four moves with the button held, at 25, 50, 75 and 100 percent of the way. The last lies
        // exactly on `to`, so the panel has seen the drop point before the release.
        for (int step = 1; step <= 4; ++step) {
            const double t = step / 4.0;
            mouse(QEvent::MouseMove, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, Qt::NoButton,
                Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    testing::QtPanelRig rig;
    // The order matters to the drag test, which expects positions in this list: Home 0, Documents
    // 1, Offline share 2, the separator 3, Work 4, Downloads 5. The folders inside Work are not
    // counted.
    std::vector<PanelItem> items{folder("home", "Home"), folder("docs", "Documents", IconStyle{"doc", "blue"}),
        folder("offline", "Offline share"), PanelItem::separator("sep"),
        group("work", "Work", {folder("clients", "Clients"), folder("reports", "Reports")}),
        folder("downloads", "Downloads")};
    std::vector<std::string> picked;
    std::vector<Drop> drops;
};

TEST_F(QtPanelTest, ShowsOneToolWindowAtTheModelsFrameThatDoesNotActivate)
{
    show();
    PanelWindow& root = rig.window();
    ASSERT_TRUE(root.isVisible());
    const Qt::WindowFlags flags = root.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(root.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(root.testAttribute(Qt::WA_ShowWithoutActivating));
    const Rect frame = rig.view().frame;
    // Containment is tested rather than equality because the window is larger than the frame the
    // model knows.
    EXPECT_TRUE(root.geometry().contains(
        QRect(int(frame.minX()), int(frame.minY()), int(frame.size.width), int(frame.size.height))))
        << "the window keeps a margin for the shadow around the panel's frame";
    EXPECT_TRUE(root.filterField().isVisible());
}

// Each case shows the panel afresh and clicks one row. The group row must pick nothing by itself;
// a second click, on Reports in the sub-panel, then gives the single entry in `picked`.
TEST_F(QtPanelTest, ClickingARowReportsWhatTheModelDecides)
{
    struct Case {
        const char* name;
        const char* title;
        std::vector<std::string> picks;
        bool opensSubPanel;
    };
    const Case cases[] = {
        {"a folder row picks its folder", "Documents", {"file:///Users/me/Documents/"}, false},
        {"a disabled row picks nothing", "Offline share", {}, false},
        {"a group row opens its sub-panel beside it", "Work", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picked.clear();
        show();
        click(rowPoint(c.title));
        EXPECT_EQ(picked, c.picks);
        // The pointer is tested before use, as there may be no second window when no sub-panel has
        // opened.
        PanelWindow* sub = rig.panel.window(1);
        const bool subShown = sub && sub->isVisible();
        EXPECT_EQ(subShown, c.opensSubPanel);
        if (subShown) {
            const Rect frame = rig.view(1).frame;
            EXPECT_TRUE(sub->geometry().contains(QPoint(int(frame.midX()), int(frame.midY()))));
            click(rowPoint("Reports", 1), 1);
            EXPECT_EQ(picked, std::vector<std::string>{"file:///Users/me/Reports/"});
        }
    }
}

// "rep" occurs in one title, Reports, which sits inside the Work group. It must become the match
// row without the group being opened, and Return in the filter field must pick it.
TEST_F(QtPanelTest, FilterThenReturnPicksTheMatchRowAndTheWindowFollowsTheList)
{
    show();
    const int fullHeight = rig.window().height();
    QLineEdit& filter = rig.window().filterField();
    QTest::keyClicks(&filter, "rep");
    EXPECT_EQ(rig.model.filterText(), "rep");
    EXPECT_EQ(rig.model.matchRowID(), "reports") << "matches inside groups show flat";
    EXPECT_LT(rig.window().height(), fullHeight) << "the window shrinks with the list";
    QTest::keyClick(&filter, Qt::Key_Return);
    EXPECT_EQ(picked, std::vector<std::string>{"file:///Users/me/Reports/"});
}

// The index is the place in the list as it stands before Home is taken out. Dropping after Offline
// share, at 2, gives 3, not the 2 it would be once Home had gone; dropping before Documents gives
// 1. The middle of a group row goes through the other callback, hence -1 and the group's ID.
TEST_F(QtPanelTest, DraggingARowReportsTheDropTheModelFinds)
{
    struct Case {
        const char* name;
        const char* target;
        double dy;
        std::optional<std::string> into;
        int index;
    };
    const Case cases[] = {
        {"the lower half of a row drops after it", "Offline share", 0.8, std::nullopt, 3},
        {"the upper half of a row drops before it", "Documents", 0.2, std::nullopt, 1},
        {"the middle of a group row drops into the group", "Work", 0.5, "work", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drops.clear();
        picked.clear();
        show();
        drag(rowPoint("Home"), rowPoint(c.target, 0, c.dy));
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].entryID, "home");
        EXPECT_EQ(drops[0].intoGroup, c.into);
        EXPECT_EQ(drops[0].index, c.index);
        EXPECT_EQ(drops[0].groupID, std::nullopt);
        EXPECT_TRUE(picked.empty()) << "a drag is never a click";
    }
}

// Separates the text that is waiting, which changes at once with the pointer, from the visible
// tool tip, which follows after a delay.
TEST_F(QtPanelTest, HoveringARowShowsItsToolTipAfterTheRegisteredDelay)
{
    show();
    mouse(QEvent::MouseMove, rowPoint("Documents"), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(rig.panel.pendingToolTip(), QStringLiteral("/Users/me/Documents"));
    EXPECT_FALSE(QToolTip::isVisible()) << "not before the delay";
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("/Users/me/Documents"));
    EXPECT_EQ(QToolTip::font().pixelSize(), 13);
    mouse(QEvent::MouseMove, rowPoint("Home"), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(rig.panel.pendingToolTip(), QStringLiteral("/Users/me/Home"));
    // Either outcome will do: the old tool tip has gone, or another text has taken its place.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible() || QToolTip::text() != QStringLiteral("/Users/me/Documents"), 3000);
    // The separator, the one row without a title.
    mouse(QEvent::MouseMove, rowPoint(""), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(rig.panel.pendingToolTip(), QStringLiteral("Separator — right-click for options"));
}

TEST_F(QtPanelTest, TheRenameFieldLiesOverItsRowAndReportsTheTypedText)
{
    show();
    // The outer optional tells whether the callback ran at all, the inner one whether it brought a
    // text. The callback captures `done` by reference, so the rename must end within this test.
    std::optional<std::optional<std::string>> done;
    ASSERT_TRUE(rig.model.beginRename(
        "docs", "Documents", "Name", [&](std::optional<std::string> text) { done = std::move(text); }));
    QLineEdit& field = rig.window().renameField();
    ASSERT_TRUE(field.isVisible());
    EXPECT_EQ(field.text(), QStringLiteral("Documents"));
    // The field's geometry is relative to its window while the row's point is global, so the
    // window's origin is added before the two are compared.
    const QPoint centre = field.geometry().center() + rig.window().origin().toPoint();
    const Point row = rowPoint("Documents");
    EXPECT_NEAR(centre.y(), row.y, 2);
    // With the old name selected, typing replaces it; otherwise "Papers" would be inserted into
    // "Documents".
    field.selectAll();
    QTest::keyClicks(&field, "Papers");
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, "Papers");
    EXPECT_FALSE(field.isVisible());
}

} // namespace
} // namespace quarrow::gui
