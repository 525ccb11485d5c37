// Draws the simulated desktop as a person sees it and writes the pictures as PNG files: the screen with the panel
// open over a Finder window and the icon picker beside one of its rows (light and dark), the program's setup and
// settings windows (light and dark), the quick tour, the menu of the program's menu-bar extra, dialogs of other
// applications, and the whole window with its control drawer and console, at two sizes.
//
// usage: desktop_screenshots DIRECTORY

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <iostream>

#include "app/AppDelegate.h"
#include "gui/IconPickerWindow.h"
#include "gui/PanelWindow.h"
#include "gui/QtPanel.h"
#include "gui/SettingsWindow.h"
#include "gui/SetupWindow.h"
#include "gui/TourWindow.h"
#include "gui/desktop/DesktopView.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/SimulatedMac.h"
#include "panel/HeadlessPanel.h"
#include "sim/SimDialogs.h"
#include "sim/WindowServer.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimProgram.h"
#include "ui/FileActions.h"

namespace {

using namespace quarrow;

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (!image.save(path)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    std::cout << path.toStdString() << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: desktop_screenshots DIRECTORY\n";
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));

    gui::SimulatedMac mac;
    mac.launch();
    gui::DesktopWindow window(mac);
    window.resize(1440 + 300, 900 + 220);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !waitFor([&] { return mac.program().app().hasTap(); })) {
        std::cerr << "the desktop did not come up\n";
        return 1;
    }
    auto& view = window.view();
    bool ok = true;

    // The panel over the Finder window, opened by a middle-click that passed the taps.
    QTest::mouseClick(&view, Qt::MiddleButton, {}, view.widgetPoint({560, 300}));
    if (!waitFor([&] { return view.panel().window(0) && view.panel().window(0)->isVisible(); })) {
        std::cerr << "the panel did not open\n";
        return 1;
    }
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-panel-light.png")) && ok;
    view.setDark(true);
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-panel-dark.png")) && ok;
    view.setDark(false);

    // The whole window made smaller: the screen, the panel on it, scaled down to fit, and room left around it.
    window.resize(1180, 820);
    QTest::qWait(150);
    ok = save(window.snapshot(), folder, QStringLiteral("desktop-window-small.png")) && ok;
    window.resize(1440 + 300, 900 + 220);
    QTest::qWait(150);

    // The icon picker beside a row, from the row's menu: the right-click passes the taps like every click.
    const auto& rows = mac.program().panel().snapshot().panels.front().rows;
    const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.title == "Documents"; });
    if (row == rows.end()) {
        std::cerr << "the panel shows no Documents row\n";
        return 1;
    }
    QTest::mouseClick(&view, Qt::RightButton, {}, view.widgetPoint({row->frame.midX(), row->frame.midY()}));
    if (!waitFor([&] { return mac.program().menus().isShowing(); })
        || !mac.program().menus().choose(std::string_view("Change Icon…"))
        || !waitFor([&] { return view.picker() && view.picker()->isVisible(); })) {
        std::cerr << "the icon picker did not open\n";
        return 1;
    }
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-picker-light.png")) && ok;
    view.setDark(true);
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-picker-dark.png")) && ok;
    view.setDark(false);
    QTest::keyClick(&view, Qt::Key_Escape);
    waitFor([&] { return !view.picker()->isVisible(); });
    QTest::keyClick(&view, Qt::Key_Escape);
    waitFor([&] { return !view.panel().window(0)->isVisible(); });

    // The setup window as the program shows it, drawn in its window on the desktop.
    mac.program().app().showSetupWindow();
    if (!waitFor([&] { return view.setupWindow() != nullptr; })) {
        std::cerr << "the setup window did not show\n";
        return 1;
    }
    QTest::qWait(100);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-setup-light.png")) && ok;
    view.setDark(true);
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-setup-dark.png")) && ok;
    view.setDark(false);
    mac.program().shell().closeSetupWindow();

    // The quick tour in its window on the desktop, its scene held mid-animation.
    mac.program().app().showTourWindow();
    if (!waitFor([&] { return view.tourWindow() != nullptr; })) {
        std::cerr << "the tour did not show\n";
        return 1;
    }
    view.tourWindow()->holdScene(1.35);
    QTest::qWait(100);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-tour.png")) && ok;
    mac.world().windows().closeWindow(std::string(sim::SimAppShell::tourId));

    // The settings window as the program shows it, drawn in its window on the desktop.
    mac.program().app().showSettingsWindow();
    if (!waitFor([&] { return view.settingsWindow() != nullptr; })) {
        std::cerr << "the settings window did not show\n";
        return 1;
    }
    QTest::qWait(100);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-settings-light.png")) && ok;
    view.setDark(true);
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-settings-dark.png")) && ok;
    view.setDark(false);
    mac.world().windows().closeWindow(std::string(sim::SimAppShell::settingsId));

    // The system's About panel of the program, as "About Quarrow" opens it.
    mac.program().shell().showAboutPanel("Quarrow");
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-about.png")) && ok;
    mac.world().windows().closeWindow(std::string(sim::SimAppShell::aboutId));

    // The program's own alert, as importing a file asks what to do with it, and the folder panel of moving the file.
    {
        const std::string text = R"({ "favorites": [ { "type": "folder", "id": "w", "path": "/Users/alex/Work" } ] })";
        const std::string file = mac.world().homeFolder() + "/Downloads/Team Favorites.json";
        (void)mac.world().files().writeAtomically(file, std::vector<std::uint8_t>(text.begin(), text.end()));
        auto& dialogs = mac.world().dialogs();
        dialogs.queueFilePanelAnswer(file);
        mac.program().app().fileActions().importConfig();
        if (!waitFor([&] { return !dialogs.shownAlerts().empty(); })) {
            std::cerr << "the import alert did not show\n";
            return 1;
        }
        QTest::qWait(100);
        ok = save(view.snapshot(), folder, QStringLiteral("desktop-alert-light.png")) && ok;
        view.setDark(true);
        QTest::qWait(50);
        ok = save(view.snapshot(), folder, QStringLiteral("desktop-alert-dark.png")) && ok;
        view.setDark(false);
        dialogs.pressAlertButton("Cancel");
        QTest::qWait(100);
        mac.program().app().fileActions().moveConfig();
        waitFor([&] { return dialogs.shownFilePanel().has_value(); });
        QTest::qWait(100);
        ok = save(view.snapshot(), folder, QStringLiteral("desktop-file-panel-light.png")) && ok;
        view.setDark(true);
        QTest::qWait(50);
        ok = save(view.snapshot(), folder, QStringLiteral("desktop-file-panel-dark.png")) && ok;
        view.setDark(false);
        (void)dialogs.answerFilePanel(std::nullopt);
        QTest::qWait(100);

        // The list of earlier versions, after two imports replaced the file.
        for (int i = 0; i < 2; ++i) {
            dialogs.queueFilePanelAnswer(file);
            mac.program().app().fileActions().importConfig();
            waitFor([&] { return !dialogs.shownAlerts().empty(); });
            dialogs.pressAlertButton(i == 0 ? "Replace" : "Add");
            waitFor([&] { return !mac.program().app().fileActions().isRunning(); });
        }
        mac.program().app().fileActions().restorePreviousVersion();
        waitFor([&] { return dialogs.shownListChoice().has_value(); });
        QTest::qWait(100);
        ok = save(view.snapshot(), folder, QStringLiteral("desktop-versions-light.png")) && ok;
        view.setDark(true);
        QTest::qWait(50);
        ok = save(view.snapshot(), folder, QStringLiteral("desktop-versions-dark.png")) && ok;
        view.setDark(false);
        dialogs.answerListChoice(std::nullopt);
        QTest::qWait(100);
    }

    // Dialogs of other applications: a TextEdit sheet, a Maya dialog and a browser window, and a share's password.
    mac.openDialogIn("Safari");
    mac.openDialogIn("Maya");
    mac.openDialogIn("TextEdit");
    QTest::qWait(100);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-dialogs-light.png")) && ok;
    view.setDark(true);
    QTest::qWait(50);
    ok = save(view.snapshot(), folder, QStringLiteral("desktop-dialogs-dark.png")) && ok;
    view.setDark(false);

    // The whole window, with the control drawer and the console.
    ok = save(window.snapshot(), folder, QStringLiteral("desktop-window.png")) && ok;

    // The menu of the menu-bar extra, opened by a click that passed the taps; grabbed from the screen, as it is a
    // window of its own.
    const Point icon = mac.program().menuBarIconLocation();
    const QRect item(view.widgetPoint({icon.x - 10, 0}), view.widgetPoint({icon.x + 20, icon.y}));
    QTest::mouseClick(&view, Qt::LeftButton, {}, item.center());
    if (!waitFor([&] { return view.statusMenu().isVisible(); })) {
        std::cerr << "the menu-bar menu did not open\n";
        return 1;
    }
    QTest::qWait(100);
    const QPoint corner = view.mapToGlobal(QPoint(item.left() - 160, 0));
    const QSize size(view.statusMenu().width() + 200, view.statusMenu().height() + 40);
    const QPixmap menu
        = QGuiApplication::primaryScreen()->grabWindow(0, corner.x(), corner.y(), size.width(), size.height());
    ok = save(menu.toImage(), folder, QStringLiteral("desktop-menu.png")) && ok;
    view.statusMenu().hide();
    return ok ? 0 : 1;
}
