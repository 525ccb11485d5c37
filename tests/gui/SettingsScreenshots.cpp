// Draws the settings window and the special-folders window as a user sees them and writes the pictures as PNG files,
// light and dark: the whole settings window (both columns, every section), the same with the folder icon's popover
// open, with the keyboard shortcut's recorder waiting for keys and with a shortcut the system refused, and the
// special-folders window. Each picture puts the window, with a title bar as the window system draws
// it, over a plain desktop at twice the point size. The settings window's pictures are checked against their
// references when the references folder is given.
//
// usage: settings_screenshots DIRECTORY [--references FOLDER | --update-references FOLDER]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <memory>

#include "PictureFolder.h"
#include "WindowPicture.h"
#include "app/AppDelegate.h"
#include "gui/SettingsWindow.h"
#include "gui/SpecialFoldersWindow.h"
#include "settings/AppSettings.h"
#include "sim/SimPermissions.h"
#include "sim/program/SimAppShell.h"
#include "storage/StoredDefaults.h"
#include "support/SimulatedProgram.h"
#include "ui/SettingsView.h"
#include "ui/SpecialFoldersView.h"

using namespace quarrow;
using namespace quarrow::gui::pictures;

int main(int argc, char** argv)
{
    auto pictures = gui::pictures::PictureFolder::fromArguments(argc, argv);
    if (!pictures)
        return 2;
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    holdDrawingSteady();

    int failures = 0;
    auto save = [&](QWidget& window, const QString& name, bool dark, bool hasReference = false) {
        const auto file = QString("%1-%2.png").arg(name, dark ? "dark" : "light");
        if (!pictures->save(compose(window, dark), file, hasReference))
            ++failures;
    };
    for (bool dark : {false, true}) {
        QApplication::setPalette(paletteFor(dark));
        test::SimulatedProgram mac;
        auto& defaults = mac.world.defaults().standard();
        defaults.set(AppSettings::starterChoiceMade, PlistValue(true));
        defaults.set(AppSettings::modifierClick, PlistValue("option"));
        defaults.set(AppSettings::worksOnDesktop, PlistValue(false));
        defaults.set(AppSettings::defaultGroupIconTint, PlistValue("orange"));
        defaults.set(AppSettings::panelShortcut, PlistValue("control+option+f"));
        mac.world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::denied);
        mac.launch().app().showSettingsWindow();
        auto* view = mac.program().shell().settingsView();
        {
            gui::SettingsWindow window(*view);
            window.setPalette(paletteFor(dark));
            window.show();
            save(window, QStringLiteral("settings"), dark, true);
            view->folderIcon().toggle();
            save(window, QStringLiteral("settings-icons"), dark);
            view->folderIcon().close();
            // The shortcut's recorder waiting for keys, then a combination the system keeps, refused under it.
            view->press(SettingsView::Command::recordShortcut);
            save(window, QStringLiteral("settings-shortcut"), dark);
            view->recordShortcut("command+space");
            mac.world.runUntilIdle();
            save(window, QStringLiteral("settings-shortcut-refused"), dark);
        }
        mac.program().app().showSpecialFoldersWindow();
        if (auto* special = mac.program().shell().specialFoldersView()) {
            gui::SpecialFoldersWindow window(*special);
            window.setPalette(paletteFor(dark));
            window.show();
            save(window, QStringLiteral("special-folders"), dark);
        }
    }
    return failures == 0 ? 0 : 1;
}
