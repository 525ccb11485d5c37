#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "platform/ApplicationInfo.h"
#include "platform/Menus.h"

namespace quarrow {

class DefaultsSystem;
class Localizer;

/** The application's scene: the delegate, and the menu-bar icon with its menu. Made when the application starts:
    it makes the delegate, then takes over the user defaults of the former bundle identifier (`migrateDefaultsDomain`).

    The icon shows while "showMenuBarIcon" is on, and always while setup is incomplete, so a user who hid it can still
    finish setting up. Main queue only; the ports must outlive it. */
class QuarrowApp final {
public:
    explicit QuarrowApp(AppDelegate::Dependencies dependencies);
    ~QuarrowApp();
    QuarrowApp(const QuarrowApp&) = delete;
    QuarrowApp& operator=(const QuarrowApp&) = delete;

    AppDelegate& delegate() { return *appDelegate; }

    /// Whether the icon is in the menu bar: "showMenuBarIcon", or setup incomplete.
    bool isIconInserted() const;
    /// The user put the icon in the menu bar or took it out: stored in "showMenuBarIcon".
    void setIconInserted(bool inserted);

    /// The icon's menu as it stands now (see `MenuContent::build`), its items wired to their actions.
    Menu menu();

    /// Starts a feedback e-mail in the user's mail program (`feedbackURL`); nothing when the URL cannot be formed.
    void sendFeedback();
    /// Activates the program and shows the standard About panel named "Quarrow".
    void showAbout();

private:
    Platform platform;
    AppShell* shell;
    std::unique_ptr<AppDelegate> appDelegate;
    Lifetime lifetime;
};

/** The feedback mail's body: three empty lines for the user's text, a dash line, then "Quarrow SHORT (BUILD)" and
    "macOS MAJOR.MINOR.PATCH" (`systemName` and the version; another system than macOS without a version is named
    alone). */
std::string feedbackBody(const std::string& shortVersion, const std::string& buildVersion,
    OperatingSystemVersion system, const std::string& systemName = "macOS");

/** The "mailto" URL of a feedback mail to `address`, with the query items "subject" ("Quarrow feedback", translated)
    and "body" (`feedbackBody`, the versions read from `application`: "?" for one missing or not a text), each
    percent-encoded. Absent when `address` does not form a URL. Without an application port, the build's versions. */
std::optional<std::string> feedbackURL(const std::string& address, const ApplicationInfo* application,
    const Localizer& localizer, const std::string& systemName = "macOS");

/** Takes over the user defaults the application kept under `formerIdentifier`, once: when the main bundle has an
    identifier other than the former one, its own domain is missing or empty, and the former one holds anything, the
    former domain becomes the current one and is removed. Answers whether it moved. */
bool migrateDefaultsDomain(
    DefaultsSystem& defaults, const ApplicationInfo* application, const std::string& formerIdentifier);

} // namespace quarrow
