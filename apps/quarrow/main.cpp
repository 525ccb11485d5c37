#include "app/AppSettings.h"
#include "platform/BuildSettings.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "runtime/NotificationHub.h"
#include "sim/DefaultsStore.h"
#include "sim/MemoryStorage.h"
#include "sim/SimDefaults.h"

#include <iostream>
#include <memory>

// Until the menu-bar program is assembled, the executable shows what a fresh simulated Mac would give it: the
// build's identity and every setting as the program reads it.
int main()
{
    using namespace quarrow;
    LogHub logs;
    logs.addSink(std::make_shared<StderrLogSink>());
    NotificationHub notifications;
    sim::DefaultsStore store(std::make_unique<sim::MemoryStorage>(), notifications, logs);
    sim::SimDefaults defaults(store);
    BaseLocalizer localizer;
    UserDefaults& standard = defaults.standard();

    std::cout << build::productName << ' ' << build::version << " (" << build::bundleIdentifier << ")\n\n";
    std::cout << "Settings of a fresh account:\n";
    for (const auto& setting : AppSettings::mirrored()) {
        std::cout << "  " << setting.key << " = ";
        if (setting.defaultValue.isBool())
            std::cout << (AppSettings::isOn(standard, setting.key) ? "on" : "off");
        else
            std::cout << describe(standard.object(setting.key).value_or(setting.defaultValue));
        std::cout << '\n';
    }
    std::cout << "  " << AppSettings::showMenuBarIcon << " = "
              << (AppSettings::isOn(standard, AppSettings::showMenuBarIcon) ? "on" : "off") << '\n';
    std::cout << "  modifier-click: " << AppSettings::label(AppSettings::modifier(standard), localizer) << '\n';
    return 0;
}
