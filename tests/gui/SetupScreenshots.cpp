// Draws the setup window as a user sees it and writes the pictures as PNG files, light and dark: a new user with no
// grant yet, Finder switched off on a newer system, and ready with the starter choice. Each picture puts the window,
// with a title bar as the window system draws it, over a plain desktop at twice the point size. The new user's
// pictures are checked against their references when the references folder is given.
//
// usage: setup_screenshots DIRECTORY [--references FOLDER | --update-references FOLDER]

#include <QApplication>
#include <QStyleFactory>
#include <memory>

#include "PictureFolder.h"
#include "WindowPicture.h"
#include "gui/SetupWindow.h"
#include "platform/Localization.h"
#include "sim/SimPermissions.h"
#include "sim/SimProcessRunner.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "ui/SetupState.h"
#include "ui/SetupView.h"

namespace {

using namespace quarrow;
using namespace gui::pictures;

struct Shot {
    const char* name;
    bool hasReference;
    bool accessibility;
    sim::AutomationConsent finder;
    OperatingSystemVersion system;
};

} // namespace

int main(int argc, char** argv)
{
    auto pictures = PictureFolder::fromArguments(argc, argv);
    if (!pictures)
        return 2;
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    holdDrawingSteady();

    const Shot shots[] = {
        {"setup-new", true, false, sim::AutomationConsent::notAsked, {26, 2, 0}},
        {"setup-finder-off", false, true, sim::AutomationConsent::denied, {27, 3, 0}},
        {"setup-ready", false, true, sim::AutomationConsent::granted, {26, 2, 0}},
    };
    int failures = 0;
    for (bool dark : {false, true}) {
        QApplication::setPalette(paletteFor(dark));
        for (const auto& shot : shots) {
            sim::World world;
            world.permissions().setAccessibilityGranted(shot.accessibility);
            world.permissions().setAutomationConsent("com.apple.finder", shot.finder);
            BaseLocalizer localizer;
            SetupState setup{PrivacyGrants::Ports{&world.permissions(), world.accessibility()}};
            setup.refresh();
            SetupView view({setup, world.workspace(), &world.processes(), world.runtime(), localizer, shot.system,
                "app.quarrow.Quarrow", true, {}, {}, {}, {}});
            gui::SetupWindow window(view);
            window.setPalette(paletteFor(dark));
            window.show();
            const auto file = QString("%1-%2.png").arg(shot.name, dark ? "dark" : "light");
            if (!pictures->save(compose(window, dark), file, shot.hasReference))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
