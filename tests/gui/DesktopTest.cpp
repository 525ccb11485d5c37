// The simulated desktop as a person uses it: input posted on its window passes the simulated Mac's taps, opens the
// real panel over the Finder window and moves that window with a pick.

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "app/AppDelegate.h"
#include "app/QuarrowApp.h"
#include "gui/PanelWindow.h"
#include "gui/QtPanel.h"
#include "gui/SettingsWindow.h"
#include "gui/SetupWindow.h"
#include "gui/TourWindow.h"
#include "gui/desktop/DesktopPainter.h"
#include "gui/desktop/DesktopView.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/SimulatedMac.h"
#include "panel/HeadlessPanel.h"
#include "settings/AppSettings.h"
#include "sim/ElementNode.h"
#include "sim/Finder.h"
#include "sim/SimPermissions.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimProgram.h"
#include "storage/StoredDefaults.h"
#include "ui/SetupState.h"
#include "ui/TourView.h"

using namespace quarrow;

namespace {

// Searches only the first panel of the snapshot, so a title inside an open sub-panel is not found;
// no panels or no match both give null. The pointer leads into the model's snapshot, so use it
// before the model changes.
const PanelRow* rowTitled(const PanelModel& model, const std::string& title)
{
    const auto& panels = model.snapshot().panels;
    if (panels.empty())
        return nullptr;
    for (const auto& row : panels.front().rows)
        if (row.title == title)
            return &row;
    return nullptr;
}

/// The item URLs of the first rows of a Finder window's list.
QStringList listing(sim::World& world, const std::string& window, std::size_t count)
{
    // The lock is held until the function returns, so the element tree can't change between
    // finding the list and reading its rows.
    auto guard = world.lock();
    QStringList urls;
    auto* root = world.windows().window(window);
    // The list is found by its accessibility description rather than by its place in the tree. An
    // unknown window or one without such a list leaves the pointer null, and the loop below then
    // never runs.
    auto* outline
        = root ? root->find([](const sim::ElementNode& n) { return n.text("AXDescription") == "list view"; }) : nullptr;
    // At most `count` children are looked at. A child without an AXURL is skipped and not made up
    // for, so the result may be shorter than `count`.
    for (std::size_t i = 0; outline && i < count; ++i)
        if (auto* row = outline->childAt(i))
            if (const auto* url = row->attribute("AXURL"))
                urls << QString::fromStdString(std::get<AXURL>(*url).text);
    return urls;
}

} // namespace

class DesktopTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void middleClickOpensThePanelAndAPickMovesTheWindow()
    {
        gui::SimulatedMac mac;
        mac.launch();
        gui::DesktopView view(mac);
        // Half the screen's size, with room above and below: every click goes back through the scale.
        view.resize(720, 600);
        view.show();
        QTRY_VERIFY(mac.program().app().hasTap());

        auto& world = mac.world();
        const std::string home = world.homeFolder();
        QCOMPARE(listing(world, gui::SimulatedMac::firstWindow, 1).value(0),
            QStringLiteral("file://%1/Documents/Budget.numbers").arg(QString::fromStdString(home)));

        // A middle-click inside the Finder window's list.
        const Point click{620, 420};
        QTest::mouseClick(&view, Qt::MiddleButton, {}, view.widgetPoint(click));
        QTRY_VERIFY(view.panel().window(0) && view.panel().window(0)->isVisible());
        QVERIFY(view.panel().window(0)->isEmbedded());
        QVERIFY(view.panel().window(0)->window()->testAttribute(Qt::WA_DontShowOnScreen));
        // Finder saw nothing of it; the panel lies over the window, where the pointer is.
        QVERIFY(world.events().deliveries(gui::SimulatedMac::firstWindow).empty());
        {
            auto guard = world.lock();
            const auto front = world.windows().recordAt(click);
            QVERIFY(front);
            QCOMPARE(QString::fromStdString(front->id), QStringLiteral("panel"));
        }

        // A click on a row: the pick goes through the Mac's input to the panel, and the window's listing follows.
        const PanelRow* projects = rowTitled(view.panel().model(), "Projects");
        QVERIFY(projects);
        const Point onRow{projects->frame.midX(), projects->frame.midY()};
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.widgetPoint(onRow));
        QTRY_VERIFY(mac.finder().target(gui::SimulatedMac::firstWindow) == sim::FinderTarget(home + "/Projects"));
        QTRY_VERIFY(!view.panel().window(0)->isVisible());
        QCOMPARE(listing(world, gui::SimulatedMac::firstWindow, 2),
            (QStringList{QStringLiteral("file://%1/Projects/Renders/").arg(QString::fromStdString(home)),
                QStringLiteral("file://%1/Projects/Website/").arg(QString::fromStdString(home))}));
    }

    void aWindowDraggedByItsTitleBarMovesAndItsCloseButtonClosesIt()
    {
        gui::SimulatedMac mac;
        mac.launch();
        gui::DesktopView view(mac);
        view.resize(view.sizeHint());
        view.show();
        auto& world = mac.world();
        const std::string id = gui::SimulatedMac::firstWindow;
        const Rect before = world.windows().windowSetup(id)->frame;

        const Point grab{before.minX() + 400, before.minY() + 8};
        QTest::mousePress(&view, Qt::LeftButton, {}, view.widgetPoint(grab));
        QMouseEvent drag(QEvent::MouseMove, QPointF(view.widgetPoint({grab.x + 60, grab.y + 40})), QPointF(),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &drag);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, view.widgetPoint({grab.x + 60, grab.y + 40}));
        QTRY_COMPARE(world.windows().windowSetup(id)->frame.origin.x, before.minX() + 60);
        QCOMPARE(world.windows().windowSetup(id)->frame.origin.y, before.minY() + 40);

        const Rect moved = world.windows().windowSetup(id)->frame;
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.widgetPoint({moved.minX() + 20, moved.minY() + 26}));
        QTRY_VERIFY(!mac.finder().target(id));
    }

    // Compares the menu on the screen item by item with the program's own menu model, then
    // triggers one entry and waits for the window it opens.
    void theMenuBarExtraOpensTheProgramsMenuAndAChoiceRunsItsAction()
    {
        gui::SimulatedMac mac;
        mac.launch();
        gui::DesktopView view(mac);
        view.show();
        QTRY_VERIFY(mac.program().app().hasTap());

        // A click on the extra that passed the taps opens the real menu with the program's items.
        QTest::mouseClick(
            &view, Qt::LeftButton, {}, view.widgetPoint(mac.program().menuBarIconLocation()) - QPoint(0, 8));
        QTRY_VERIFY(view.statusMenu().isVisible());
        const Menu model = mac.program().quarrowApp().menu();
        const auto actions = view.statusMenu().actions();
        // Separators count on both sides, so index i means the same entry in both lists. A
        // mismatch ends the slot here, before the loop could index past the end of the model's
        // items.
        QCOMPARE(actions.size(), qsizetype(model.items.size()));
        QAction* tour = nullptr;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const auto& item = model.items[std::size_t(i)];
            QCOMPARE(actions[i]->isSeparator(), item.isSeparator);
            if (item.isSeparator)
                continue;
            const QString title = QString::fromStdString(item.title);
            // The action's text is the title, then a tab and the shortcut if there is one. An item
            // "Open" with the key "o" would read "Open", tab, "⌘O", and the part before the first
            // tab is the title.
            QCOMPARE(actions[i]->text().section(QLatin1Char('\t'), 0, 0), title);
            QCOMPARE(actions[i]->isEnabled(), item.isEnabled);
            if (!item.keyEquivalent.empty())
                QVERIFY2(actions[i]->text().endsWith(
                             QStringLiteral("\t\u2318") + QString::fromStdString(item.keyEquivalent).toUpper()),
                    qPrintable(actions[i]->text()));
            if (item.title == "Quick Tour\u2026")
                tour = actions[i];
        }
        // Without the entry there is nothing to trigger, so the slot stops here instead of using a
        // null pointer.
        QVERIFY(tour);
        // Triggering the action runs it without a click on the entry, so the menu has to be hidden
        // by hand afterwards.
        tour->trigger();
        view.statusMenu().hide();
        QTRY_VERIFY(mac.program().shell().isWindowShown("Quarrow Tour"));
    }

    void theScreenIsScaledToFitTheViewWithItsProportionsKept()
    {
        gui::SimulatedMac mac;
        mac.launch();
        gui::DesktopView view(mac);
        view.show();
        const QColor background = view.palette().color(QPalette::Window);
        // The 1440 by 900 screen in views of other shapes, one after the other: each resize scales it again.
        const struct {
            QSize view;
            double scale;
            QPoint topLeft;
        } cases[] = {
            {{720, 600}, 0.5, {0, 75}},
            {{2160, 900}, 1.0, {360, 0}},
            {{1800, 1525}, 1.25, {0, 200}},
            {{1440, 900}, 1.0, {0, 0}},
        };
        for (const auto& c : cases) {
            const QByteArray label = QByteArray::number(c.view.width()) + "x" + QByteArray::number(c.view.height());
            view.resize(c.view);
            QCOMPARE(view.size(), c.view);
            QCOMPARE(view.screenScale(), c.scale);
            const QPoint bottomRight(c.topLeft.x() + qRound(1440 * c.scale), c.topLeft.y() + qRound(900 * c.scale));
            QVERIFY2(view.widgetPoint({0, 0}) == c.topLeft, label);
            QVERIFY2(view.widgetPoint({1440, 900}) == bottomRight, label);
            // Back from the widget to the world: the point drawn under the pointer.
            const Point back = view.worldPoint(QPointF(view.widgetPoint({620, 420})));
            QVERIFY2(std::abs(back.x - 620) <= 0.5 / c.scale && std::abs(back.y - 420) <= 0.5 / c.scale, label);

            // Outside the screen the window's background; inside, the wallpaper.
            const QImage drawn = view.grab().toImage();
            const QPoint wallpaper = view.widgetPoint({6, 450});
            QVERIFY2(drawn.pixelColor(wallpaper) != background, label);
            if (c.topLeft.x() > 0)
                QVERIFY2(drawn.pixelColor(c.topLeft.x() - 2, wallpaper.y()) == background, label);
            if (c.topLeft.y() > 0)
                QVERIFY2(drawn.pixelColor(c.view.width() / 2, c.topLeft.y() - 2) == background, label);
        }
        // A picture of the screen has one pixel a point, whatever the view's size.
        view.resize(720, 600);
        QCOMPARE(view.snapshot().size(), QSize(1440, 900));
    }

    void theMenuBarExtraAndTheTrayIconLeaveOnlyOnceSetupIsComplete()
    {
        gui::SimulatedMac mac;
        auto& world = mac.world();
        world.defaults().standard().set(AppSettings::showMenuBarIcon, PlistValue(false));
        world.permissions().setAccessibilityGranted(false);
        mac.launch();
        gui::DesktopWindow window(mac);
        window.show();
        auto& view = window.view();
        auto& app = mac.program().app();
        // Dark pixels where the extra sits: its folder and star, drawn in the menu bar's text colour.
        const auto extraInk = [&] {
            const QImage screen = view.snapshot();
            const QRect item = gui::DesktopPainter::statusItem(world.windows().menuBarFrame()).toAlignedRect();
            int ink = 0;
            for (int y = item.top(); y <= item.bottom(); ++y)
                for (int x = item.left(); x <= item.right(); ++x)
                    ink += screen.pixelColor(x, y).lightness() < 100 ? 1 : 0;
            return ink;
        };
        const auto clickExtra = [&] {
            QTest::mouseClick(
                &view, Qt::LeftButton, {}, view.widgetPoint(Point{mac.program().menuBarIconLocation().x, 8}));
        };

        // Setup incomplete: the icon stays, whatever the setting.
        QTRY_VERIFY(mac.program().shell().isSetupWindowShown());
        QVERIFY(view.isStatusItemShown());
        QVERIFY(extraInk() > 20);
        QTRY_VERIFY(window.isTrayIconShown());
        clickExtra();
        QTRY_VERIFY(view.statusMenu().isVisible());
        view.statusMenu().hide();

        // Setup complete: both leave, and a click where the extra was opens nothing.
        world.permissions().setAccessibilityGranted(true);
        app.setupState().refresh();
        QTRY_VERIFY(app.hasTap());
        QVERIFY(!view.isStatusItemShown());
        QCOMPARE(extraInk(), 0);
        QTRY_VERIFY(!window.isTrayIconShown());
        clickExtra();
        QTest::qWait(100);
        QVERIFY(!view.statusMenu().isVisible());

        // The setting on again: both come back.
        mac.program().quarrowApp().setIconInserted(true);
        QVERIFY(view.isStatusItemShown());
        QVERIFY(extraInk() > 20);
        QTRY_VERIFY(window.isTrayIconShown());
        clickExtra();
        QTRY_VERIFY(view.statusMenu().isVisible());

        // Off while its menu is open: the menu goes with the extra.
        world.defaults().standard().set(AppSettings::showMenuBarIcon, PlistValue(false));
        QTRY_VERIFY(!view.statusMenu().isVisible());
        QTRY_VERIFY(!window.isTrayIconShown());
    }

    // Follows the setup window from absent, to drawn in the view, to closed by a click on its own
    // button.
    void theSetupWindowShowsInItsWindowAndTakesClicksThroughTheTaps()
    {
        gui::SimulatedMac mac;
        mac.launch();
        gui::DesktopView view(mac);
        view.show();
        QTRY_VERIFY(mac.program().app().hasTap());
        auto& world = mac.world();
        const auto id = sim::SimAppShell::setupId;
        // The view has no setup window until the program shows one, so the pointer found below
        // must come from the call that follows.
        QVERIFY(!view.setupWindow());

        mac.program().app().showSetupWindow();
        QTRY_VERIFY(view.setupWindow());
        auto* window = view.setupWindow();
        // The world's window takes the size of what it shows, below its title bar.
        QTRY_COMPARE(world.windows().windowSetup(id)->frame.size.height, 28 + window->height());
        // The width has no allowance because only the title bar adds to the content: content 400
        // by 300 would make a frame of 400 by 328.
        QCOMPARE(world.windows().windowSetup(id)->frame.size.width, double(window->width()));

        // A click on "Go" reaches the setup window through the taps; the program closes it.
        QVERIFY(window->goButton() && window->goButton()->isVisible());
        const Rect frame = world.windows().windowSetup(id)->frame;
        // The button's centre in the content's coordinates. The click adds the frame's origin and
        // the 28 points of the title bar: with a frame at (100, 50) and a centre at (200, 150),
        // the screen point is (300, 228).
        const QPoint go = window->goButton()->mapTo(window, window->goButton()->rect().center());
        QTest::mouseClick(
            &view, Qt::LeftButton, {}, view.widgetPoint({frame.minX() + go.x(), frame.minY() + 28 + go.y()}));
        QTRY_VERIFY(!mac.program().shell().isSetupWindowShown());
        // A recorded delivery shows that the click travelled through the simulated window and was
        // not handed to the button directly.
        QVERIFY(!world.events().deliveries(id).empty());
        // The drawn widget goes away after the program's window does, so `window` must not be used
        // from here on.
        QTRY_VERIFY(!view.setupWindow());
    }

    // Steps the tour forward once and then skips it, checking both the program's page index and
    // the buttons drawn for that page.
    void theTourShowsInItsWindowAndItsButtonsTakeClicksThroughTheTaps()
    {
        gui::SimulatedMac mac;
        mac.launch();
        gui::DesktopView view(mac);
        view.show();
        QTRY_VERIFY(mac.program().app().hasTap());
        auto& world = mac.world();
        const auto id = sim::SimAppShell::tourId;

        mac.program().app().showTourWindow();
        QTRY_VERIFY(view.tourWindow());
        auto* window = view.tourWindow();
        QTRY_COMPARE(world.windows().windowSetup(id)->frame.size.height, 28 + window->height());
        // The frame and the button's position are read anew for each click, so a window that moved
        // or a page that was laid out differently still gets the click in the right place.
        auto click = [&](QPushButton* button) {
            const Rect frame = world.windows().windowSetup(id)->frame;
            const QPoint at = button->mapTo(window, button->rect().center());
            QTest::mouseClick(
                &view, Qt::LeftButton, {}, view.widgetPoint({frame.minX() + at.x(), frame.minY() + 28 + at.y()}));
        };

        click(window->nextButton());
        // The index starts at zero, so 1 is the second page. The Back button is checked apart from
        // it because the drawn window follows the program's view.
        QTRY_COMPARE(mac.program().shell().tourView()->index(), std::size_t(1));
        QTRY_VERIFY(window->backButton()->isVisible());
        click(window->skipButton());
        QTRY_VERIFY(!mac.program().shell().isWindowShown("Quarrow Tour"));
        QTRY_VERIFY(!view.tourWindow());
    }

    // Turns a setting off through its switch, opens the special folders from a button, then
    // replaces the settings window while the old one is still drawn.
    void theSettingsWindowShowsInItsWindowAndItsControlsTakeClicksThroughTheTaps()
    {
        gui::SimulatedMac mac;
        mac.launch();
        gui::DesktopView view(mac);
        view.show();
        QTRY_VERIFY(mac.program().app().hasTap());
        auto& world = mac.world();
        const auto id = sim::SimAppShell::settingsId;

        mac.program().app().showSettingsWindow();
        QTRY_VERIFY(view.settingsWindow());
        auto* window = view.settingsWindow();
        QTRY_COMPARE(world.windows().windowSetup(id)->frame.size.height, 28 + window->height());
        QCOMPARE(world.windows().windowSetup(id)->frame.size.width, 760.0);

        // A click on the "Works in" Finder switch reaches it through the taps and turns the setting off.
        auto* control = window->control("worksInFinder");
        // The switch has to start on, otherwise the click would turn it on and the check below
        // would prove nothing.
        QVERIFY(control && control->isChecked());
        auto click = [&](QWidget* target) {
            const Rect frame = world.windows().windowSetup(id)->frame;
            const QPoint at = target->mapTo(window, target->rect().center());
            QTest::mouseClick(
                &view, Qt::LeftButton, {}, view.widgetPoint({frame.minX() + at.x(), frame.minY() + 28 + at.y()}));
        };
        click(control);
        // The stored default is checked and not the switch, so the click must have gone all the
        // way to the settings.
        QTRY_VERIFY(!AppSettings::isOn(world.defaults().standard(), "worksInFinder"));

        // "Choose…" shows the special folders in their own window.
        click(window->button(QStringLiteral("Choose…")));
        QTRY_VERIFY(view.specialFoldersWindow());
        QTRY_VERIFY(world.windows().windowSetup(sim::SimAppShell::specialFoldersId).has_value());

        // Closed and shown again at once: the program's fresh view replaces the drawn one, whose view is gone.
        auto* firstView = mac.program().shell().settingsView();
        // No event loop runs between closing and showing again, so the view has had no turn to
        // notice the closing before the new settings view exists.
        world.windows().closeWindow(id);
        mac.program().app().showSettingsWindow();
        // The old pointer is only compared and never followed, since its view is gone.
        QVERIFY(mac.program().shell().settingsView() != firstView);
        // Gives the view time to catch up; without the pause the next check could be met by the
        // window that was drawn before.
        QTest::qWait(50);
        QTRY_VERIFY(view.settingsWindow());
        QVERIFY(view.settingsWindow()->control("worksInFinder"));
        // The new window has to show the stored value, so the switch turned off earlier is still
        // off.
        QVERIFY(!view.settingsWindow()->control("worksInFinder")->isChecked());
    }
};

// Makes the application object and runs the slots. The moc file is included below because a
// Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
