/*
 * Connects the menu-bar icon to the application delegate. Each call to menu() takes a fresh
 * snapshot of settings, readiness and update state and pairs it with guarded callbacks that act on
 * the delegate, the shell or the stored defaults. The free functions below compose the feedback
 * mail and move settings from a former bundle identifier; the constructor runs that move, so it is
 * done before the launch steps are called on the delegate.
 */
#include "app/QuarrowApp.h"

#include <boost/url/url.hpp>

#include "app/AppShell.h"
#include "app/MenuContent.h"
#include "platform/BuildSettings.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/AppSettings.h"
#include "ui/SetupState.h"
#include "ui/Updater.h"

namespace quarrow {

namespace {

/// A text value of the main bundle's information list; "?" when missing or not a text.
std::string infoText(const ApplicationInfo& application, const std::string& key)
{
    if (auto value = application.infoValue(key))
        if (const auto* text = value->asString())
            return *text;
    return "?";
}

} // namespace

QuarrowApp::QuarrowApp(AppDelegate::Dependencies dependencies)
    : platform(dependencies.platform)
    , shell(dependencies.shell)
    , appDelegate(std::make_unique<AppDelegate>(dependencies))
{
    migrateDefaultsDomain(platform.defaults, platform.application, build::formerBundleIdentifier);
    appDelegate->settingsActions.sendFeedback = lifetime.guard([this] { sendFeedback(); });
}

QuarrowApp::~QuarrowApp()
{
    // Menus handed out earlier hold guarded callbacks that reach through appDelegate, so the
    // lifetime ends before the delegate is destroyed.
    lifetime.end();
    appDelegate.reset();
}

bool QuarrowApp::isIconInserted() const
{
    return AppSettings::isOn(platform.defaults.standard(), AppSettings::showMenuBarIcon)
        || !appDelegate->setupState().isReady();
}

void QuarrowApp::setIconInserted(bool inserted)
{
    // While setup is incomplete a stored false does not hide the icon: isIconInserted keeps
    // answering true until the setup state is ready.
    platform.defaults.standard().set(AppSettings::showMenuBarIcon, PlistValue(inserted));
}

Menu QuarrowApp::menu()
{
    auto& defaults = platform.defaults.standard();
    const auto* updater = appDelegate->updater();
    const auto& words = appDelegate->words();
    // Filled by position, so the values must follow the field order of State. The updater is null
    // before launch, which the condition turns into a check that cannot be made.
    MenuContent::State state{appDelegate->setupState().isReady(),
        AppSettings::isOn(defaults, AppSettings::dragToRearrange), words.hasUpdates && updater && updater->canCheck(),
        build::feedbackAddress, words.hasUpdates};
    // Also filled by position, and every field has the same function type: two entries swapped
    // here would still compile and put the wrong action behind a title.
    MenuContent::Actions actions{
        lifetime.guard([this] { appDelegate->showSetupWindow(); }),
        lifetime.guard([this] {
            // The setting is read again at the click, so the toggle flips the value in force then,
            // not the one the menu was built with.
            auto& standard = platform.defaults.standard();
            standard.set(
                AppSettings::dragToRearrange, PlistValue(!AppSettings::isOn(standard, AppSettings::dragToRearrange)));
        }),
        lifetime.guard([this] { appDelegate->showSettingsWindow(); }),
        lifetime.guard([this] { appDelegate->showTourWindow(); }),
        lifetime.guard([this] { sendFeedback(); }),
        lifetime.guard([this] {
            if (auto* updater = appDelegate->updater())
                updater->checkForUpdates();
        }),
        lifetime.guard([this] {
            if (shell)
                shell->terminate();
        }),
        lifetime.guard([this] { showAbout(); }),
    };
    return MenuContent::build(state, actions, platform.localizer);
}

void QuarrowApp::sendFeedback()
{
    if (auto url = feedbackURL(
            build::feedbackAddress, platform.application, platform.localizer, appDelegate->words().systemName))
        platform.workspace.openURL(*url);
}

void QuarrowApp::showAbout()
{
    appDelegate->activate();
    if (shell)
        shell->showAboutPanel(build::productName);
}

std::string feedbackBody(const std::string& shortVersion, const std::string& buildVersion,
    OperatingSystemVersion system, const std::string& systemName)
{
    // For version 1.2, build 34 and macOS 14.5.0 the text after the blank lines and the dash reads
    // "Quarrow 1.2 (34)", then "macOS 14.5.0" on the next line.
    const auto quarrow = "\n\n\n—\nQuarrow " + shortVersion + " (" + buildVersion + ")\n" + systemName;
    // A system that gives no version of its own is named alone.
    if (system == OperatingSystemVersion{} && systemName != "macOS")
        return quarrow;
    return quarrow + " " + std::to_string(system.major) + "." + std::to_string(system.minor) + "."
        + std::to_string(system.patch);
}

std::optional<std::string> feedbackURL(const std::string& address, const ApplicationInfo* application,
    const Localizer& localizer, const std::string& systemName)
{
    std::string body;
    if (application)
        body = feedbackBody(infoText(*application, "CFBundleShortVersionString"),
            infoText(*application, "CFBundleVersion"), application->operatingSystemVersion(), systemName);
    else
        body = feedbackBody(build::version, build::buildVersion, {}, systemName);
    try {
        boost::urls::url url;
        url.set_scheme("mailto");
        url.set_path(address);
        // The first option keeps spaces from being written as plus signs; they become %20, since a
        // mailto URL gives plus no special meaning and mail programs may show it literally.
        auto params = url.params(boost::urls::encoding_opts(false, false, false));
        params.append({"subject", localizer.text("Quarrow feedback")});
        params.append({"body", body});
        // The buffer is a view into the local url, so its text is copied out before url goes away.
        return std::string(url.buffer());
    } catch (const std::exception&) {
        // Boost.URL reports a part it cannot accept by throwing; the absent result makes
        // sendFeedback open nothing.
        return std::nullopt;
    }
}

bool migrateDefaultsDomain(
    DefaultsSystem& defaults, const ApplicationInfo* application, const std::string& formerIdentifier)
{
    if (!application)
        return false;
    const auto identifier = application->bundleIdentifier();
    if (!identifier || *identifier == formerIdentifier)
        return false;
    auto& standard = defaults.standard();
    // One setting already stored under the current identifier is enough to stop the move, so
    // present values are never replaced by former ones. This also makes later starts leave early.
    if (auto current = standard.persistentDomain(*identifier); current && !current->empty())
        return false;
    auto former = standard.persistentDomain(formerIdentifier);
    if (!former || former->empty())
        return false;
    // Written before the former domain is removed, so the settings exist in at least one place
    // throughout. If the program stops between the two steps, the next start finds the current
    // domain filled and leaves the former one alone.
    standard.setPersistentDomain(*former, *identifier);
    standard.removePersistentDomain(formerIdentifier);
    return true;
}

} // namespace quarrow
