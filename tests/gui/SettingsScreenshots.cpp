// Draws the settings window and the special-folders window as a user sees them and writes the pictures as PNG files,
// light and dark: the whole settings window (both columns, every section), the same with the folder icon's popover
// open, and the special-folders window. Each picture puts the window, with a title bar as the window system draws
// it, over a plain desktop at twice the point size.
//
// usage: settings_screenshots DIRECTORY

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <iostream>
#include <memory>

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
    if (argc != 2) {
        std::cerr << "usage: settings_screenshots DIRECTORY\n";
        return 2;
    }
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    int failures = 0;
    auto save = [&](QWidget& window, const QString& name, bool dark) {
        const auto path = folder.filePath(QString("%1-%2.png").arg(name, dark ? "dark" : "light"));
        if (!compose(window, dark).save(path)) {
            std::cerr << "could not write " << path.toStdString() << '\n';
            ++failures;
        } else {
            std::cout << path.toStdString() << '\n';
        }
    };
    for (bool dark : {false, true}) {
        QApplication::setPalette(paletteFor(dark));
        test::SimulatedProgram mac;
        auto& defaults = mac.world.defaults().standard();
        defaults.set(AppSettings::starterChoiceMade, PlistValue(true));
        defaults.set(AppSettings::modifierClick, PlistValue("option"));
        defaults.set(AppSettings::worksOnDesktop, PlistValue(false));
        defaults.set(AppSettings::defaultGroupIconTint, PlistValue("orange"));
        mac.world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::denied);
        mac.launch().app().showSettingsWindow();
        auto* view = mac.program().shell().settingsView();
        {
            gui::SettingsWindow window(*view);
            window.setPalette(paletteFor(dark));
            window.show();
            save(window, QStringLiteral("settings"), dark);
            view->folderIcon().toggle();
            save(window, QStringLiteral("settings-icons"), dark);
            view->folderIcon().close();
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
