// Draws the favorites panel as a user sees it and writes the pictures as PNG files: light and dark, with nested
// groups open, tinted icons, a disabled row, the filter, a rename and a drag. Each picture composes the panel's
// windows, as the window system would, over a plain desktop at twice the point size (a high-density screen).
// Every picture but the rename's is checked against its reference when the references folder is given.
//
// usage: panel_screenshots DIRECTORY [--references FOLDER | --update-references FOLDER]

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <iostream>
#include <string>

#include "PictureFolder.h"
#include "gui/IconPickerWindow.h"
#include "gui/QtContextMenus.h"
#include "panel/IconPickerPanel.h"
#include "panel/SymbolCatalogue.h"
#include "sim/World.h"
#include "support/QtPanelRig.h"

namespace {

using namespace quarrow;
using quarrow::testing::folder;
using quarrow::testing::group;

// Pixels per point. Layout and painting stay in points; only the image sizes are multiplied by it.
constexpr double scale = 2;

// The sample list shared by the pictures. The ids matter: `main` opens "projects" and "clients"
// and looks up "globex", "docs", "home" and "downloads", so renaming one here changes or breaks a
// picture.
std::vector<PanelItem> favorites()
{
    auto tinted = [](const char* symbol, const char* tint) { return IconStyle{symbol, std::string(tint)}; };
    return {
        folder("home", "Home", IconStyle{"house", {}}),
        folder("desktop", "Desktop", IconStyle{"menubar.dock.rectangle", {}}),
        folder("docs", "Documents", tinted("doc", "blue")),
        folder("downloads", "Downloads", IconStyle{"arrow.down.circle", {}}),
        PanelItem::separator("s1"),
        group("projects", "Projects",
            {folder("atlas", "Atlas", tinted("star.fill", "yellow")), folder("harbor", "Harbor redesign"),
                PanelItem::separator("s2"),
                group("clients", "Clients",
                    {folder("acme", "Acme Corporation — contracts and invoices 2026", tinted("briefcase", "orange")),
                        folder("globex", "Globex", tinted("building.2", "purple")),
                        folder("initech", "Initech", tinted("flag.fill", "red"))},
                    tinted("person", "green")),
                folder("archive", "Archive", IconStyle{"archivebox", {}})},
            tinted("folder.fill", "blue")),
        group("photos", "Photos", {folder("raw", "RAW")}, IconStyle{"photo", {}}),
        folder("share", "Studio share (offline)", IconStyle{"server.rack", {}}),
    };
}

// Fills the area with a gradient and draws a plain window on it. That window leaves a margin and
// stops growing at 560 by 320: an area of 480 by 360 gives one of 420 by 300. Everything is
// relative to `area`, so a larger picture keeps the same look at its top-left corner.
void paintDesktop(QPainter& painter, const QRectF& area, bool dark)
{
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0, dark ? QColor(28, 38, 64) : QColor(150, 190, 230));
    sky.setColorAt(1, dark ? QColor(60, 30, 70) : QColor(235, 200, 215));
    painter.fillRect(area, sky);
    // A window behind the panel, so its translucency and shadow show against something.
    const QRectF behind(
        area.left() + 30, area.top() + 20, std::min(560.0, area.width() - 60), std::min(320.0, area.height() - 60));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(50, 50, 54) : QColor(250, 250, 250));
    painter.drawRoundedRect(behind, 10, 10);
    painter.setBrush(dark ? QColor(70, 70, 74) : QColor(228, 228, 230));
    painter.drawRoundedRect(QRectF(behind.left(), behind.top(), behind.width(), 28), 10, 10);
    // The title bar is drawn with all four corners rounded. Filling its lowest 10 points, from 18
    // to 28, squares the bottom two so that it joins the window's body.
    painter.fillRect(QRectF(behind.left(), behind.top() + 18, behind.width(), 10), painter.brush());
    const QColor lights[] = {{255, 95, 87}, {254, 188, 46}, {40, 200, 64}};
    // The three circles have their centres 16, 36 and 56 points from the left edge, halfway down
    // the 28-point title bar.
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(lights[i]);
        painter.drawEllipse(QPointF(behind.left() + 16 + 20 * i, behind.top() + 14), 6, 6);
    }
}

/// Waits a few seconds at most until `window` has the keyboard: the window system hands it over a moment after the
/// window asks, and the caret and the focus rings a picture shows depend on it.
void awaitKeyboard(QWidget* window)
{
    if (window && !QTest::qWaitForWindowActive(window))
        std::cerr << "panel_screenshots: the window with the keyboard did not get it\n";
}

/// The panel's window whose field has the keyboard, as the model says; null when no field has it.
QWidget* keyWindow(const quarrow::testing::QtPanelRig& rig)
{
    QLineEdit* field = rig.panel.keyField();
    return field ? field->window() : nullptr;
}

/** Composes every visible window of the panel, and the windows `above` it, over a desktop: the windows and some desktop
    around them, from the top-left corner of `desktop` on. When it `awaitsKeyboard`, the last window above, or without
    one the panel's key window, has the keyboard before the picture is taken (a menu's windows never get it). */
QImage capture(quarrow::testing::QtPanelRig& rig, QPoint desktop, const std::vector<QWidget*>& above = {},
    bool awaitsKeyboard = true)
{
    QApplication::processEvents();
    if (awaitsKeyboard)
        awaitKeyboard(above.empty() ? keyWindow(rig) : above.back());
    QRect area(desktop, QSize(480, 360));
    for (std::size_t i = 0; i < rig.panel.windowCount(); ++i) {
        if (gui::PanelWindow* window = rig.panel.window(i); window && window->isVisible())
            area = area.united(window->geometry().adjusted(0, 0, 40, 40));
    }
    for (QWidget* window : above)
        area = area.united(window->geometry().adjusted(0, 0, 40, 40));
    QImage picture(area.size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    paintDesktop(painter, QRectF(QPointF(0, 0), QSizeF(area.size())), rig.panel.appearance().isDark);
    std::vector<QWidget*> windows;
    for (std::size_t i = 0; i < rig.panel.windowCount(); ++i)
        if (gui::PanelWindow* window = rig.panel.window(i); window && window->isVisible())
            windows.push_back(window);
    windows.insert(windows.end(), above.begin(), above.end());
    for (QWidget* window : windows) {
        QImage layer(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(scale);
        layer.fill(Qt::transparent);
        window->render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.drawImage(window->geometry().topLeft() - area.topLeft(), layer);
    }
    painter.end();
    return picture;
}

/// The row menu of a folder, as the program builds it, with the groups of `favorites()` in its submenu.
Menu rowMenu()
{
    // The actions do nothing because the menu is only looked at, never used to choose.
    auto command = [](const char* title, bool isEnabled = true) {
        auto item = MenuItem::command(title, [] {});
        item.isEnabled = isEnabled;
        return item;
    };
    MenuItem groups;
    groups.title = "Add to Group";
    // The order matters to `main`, which highlights the entry at index 1, "Projects › Clients".
    groups.submenu = {command("Projects"), command("Projects \u203A Clients"), command("Photos"), MenuItem::separator(),
        command("New Group")};
    return Menu{{command("\u201CHarbor\u201D Is Already Added", false), MenuItem::separator(), command("Rename\u2026"),
        command("Change Icon\u2026"), command("Add Separator"), groups, MenuItem::separator(), command("Delete")}};
}

// Gives null for an id the view doesn't hold. A caller that uses the result unchecked must pass
// the id of a row that is shown.
const PanelRow* rowOf(const PanelView& view, const std::string& id)
{
    for (const PanelRow& row : view.rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// An id that isn't in the view gives a default point, which a caller can't tell from a real
// position, so the ids used must belong to shown rows.
Point centreOf(const PanelView& view, const std::string& id)
{
    for (const PanelRow& row : view.rows) {
        if (row.id == id)
            return {row.frame.midX(), row.frame.midY()};
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    auto pictures = gui::pictures::PictureFolder::fromArguments(argc, argv);
    if (!pictures)
        return 2;
    QApplication app(argc, argv);
    gui::pictures::holdDrawingSteady();
    bool ok = true;
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        quarrow::testing::QtPanelRig rig;
        rig.panel.setDark(dark);
        rig.model.isAvailable = [](const std::string& url) { return url.find("offline") == std::string::npos; };
        rig.model.upFolder = FolderPanelInterface::UpFolder{"file:///Users/me/", "me"};
        const QPoint desktop(100, 100);

        // Nested groups open, the pointer on a row of the innermost sub-panel.
        rig.model.show(favorites(), {170, 172});
        rig.model.openGroups({"projects", "clients"});
        if (rig.model.snapshot().panels.size() > 2)
            rig.model.pointerMoved(centreOf(rig.model.snapshot().panels[2], "globex"));
        ok &= pictures->save(capture(rig, desktop), QStringLiteral("panel-%1.png").arg(look));

        // The back button left of the up button, hovered.
        rig.model.backFolder = FolderPanelInterface::UpFolder{"file:///Users/me/Projects/", "Projects"};
        rig.model.show(favorites(), {170, 172});
        {
            const auto& bar = rig.model.snapshot().panels[0].topBar;
            rig.model.pointerMoved({bar.backButtonFrame.midX(), bar.backButtonFrame.midY()});
        }
        ok &= pictures->save(capture(rig, desktop), QStringLiteral("panel-back-%1.png").arg(look), false);
        rig.model.backFolder.reset();
        rig.model.pointerMoved({0, 0});

        // An Open/Save dialog's panel: the folders of the open Finder windows first, then a separator, then the
        // favorites.
        {
            std::vector<PanelItem> withWindows{PanelItem::folder({"", "file:///Users/me/Projects/Website/", "Website",
                                                   "/Users/me/Projects/Website", IconStyle{"macwindow", {}}}),
                PanelItem::folder(
                    {"", "file:///Users/me/Music/", "Music", "/Users/me/Music", IconStyle{"macwindow", {}}}),
                PanelItem::separator("")};
            for (auto& item : favorites())
                withWindows.push_back(std::move(item));
            rig.model.show(std::move(withWindows), {170, 172});
            ok &= pictures->save(capture(rig, desktop), QStringLiteral("panel-open-windows-%1.png").arg(look), false);
        }

        // Filtering: matches from every group, flat, the first one selected.
        rig.model.show(favorites(), {170, 172});
        rig.model.filterTextChanged("o");
        ok &= pictures->save(capture(rig, desktop), QStringLiteral("panel-filter-%1.png").arg(look));

        // A rename open on a row, and a drag on its way between two rows.
        rig.model.show(favorites(), {170, 172});
        rig.model.beginRename("docs", "Documents", "Name", [](std::optional<std::string>) {});
        ok &= pictures->save(capture(rig, desktop), QStringLiteral("panel-rename-%1.png").arg(look), false);
        rig.model.cancelEditing();
        const PanelView& root = rig.model.snapshot().panels[0];
        const Point from = centreOf(root, "home");
        const Point to = centreOf(root, "downloads");
        rig.model.leftMouseDown(from);
        rig.model.leftMouseDragged({from.x, from.y + 10});
        rig.model.leftMouseDragged({to.x, to.y + 8});
        ok &= pictures->save(capture(rig, desktop), QStringLiteral("panel-drag-%1.png").arg(look));
        rig.model.cancelDrag();

        // A row's context menu with its groups submenu open.
        rig.model.show(favorites(), {170, 172});
        {
            gui::QtContextMenus menus;
            InputEvent event;
            event.location = centreOf(rig.model.snapshot().panels[0], "docs");
            rig.model.pointerMoved(event.location);
            // The menu opens over a panel that has the keyboard, as a right-click on it finds it.
            awaitKeyboard(keyWindow(rig));
            QApplication::setPalette(gui::PanelAppearance::of(dark).palette);
            menus.popUp(rowMenu(), event, {});
            QMenu* menu = menus.menu();
            QApplication::processEvents();
            QAction* groups = nullptr;
            for (QAction* action : menu->actions())
                if (action->menu())
                    groups = action;
            menu->setActiveAction(groups);
            QMenu* submenu = groups->menu();
            submenu->popup(menu->mapToGlobal(menu->actionGeometry(groups).topRight()) + QPoint(-2, -4));
            QApplication::processEvents();
            submenu->setActiveAction(submenu->actions().at(1));
            ok &= pictures->save(
                capture(rig, desktop, {menu, submenu}, false), QStringLiteral("panel-menu-%1.png").arg(look));
            submenu->hide();
            menus.cancelTracking();
            QApplication::processEvents();
        }

        // The icon picker beside a row: the entry's symbol selected, the pointer on another.
        {
            sim::World world;
            SymbolCatalogue catalogue{world.platform().files};
            IconPickerPanel picker{{catalogue, &rig.screens, nullptr}};
            gui::IconPickerWindow pickerWindow{picker};
            pickerWindow.setDark(dark);
            picker.symbol = "doc";
            picker.tint = "blue";
            picker.standard = {"folder", std::nullopt, "folder"};
            picker.rebuildGrid();
            const PanelView& panel = rig.model.snapshot().panels[0];
            rig.model.pointerMoved(centreOf(panel, "docs"));
            const auto size = picker.fittingSize();
            picker.show(
                {IconPickerPanel::placement(size, rowOf(panel, "docs")->frame, panel.frame, rig.screens.screens()),
                    size});
            const auto& cells = picker.snapshot().cells;
            if (cells.size() > 12)
                picker.pointerMoved({cells[12].frame.midX(), cells[12].frame.midY()});
            ok &= pictures->save(capture(rig, desktop, {&pickerWindow}), QStringLiteral("picker-%1.png").arg(look));
            picker.hide();
        }
        rig.model.hide();
    }
    return ok ? 0 : 1;
}
