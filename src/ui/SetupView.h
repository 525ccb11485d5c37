#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "favorites/StarterSets.h"
#include "platform/ApplicationInfo.h"
#include "platform/Lifetime.h"
#include "ui/PrivacyGrants.h"
#include "values/DesktopWords.h"

namespace quarrow {

class Localizer;
class ProcessRunner;
class Runtime;
class SetupState;
class Workspace;

/** The setup window's content: the two grants with what the user does about each, help when they are switched on but
    do not work, and once both are there the choice of starting favorites and "Go". It decides every text, symbol and
    button; the front end draws `content()` (at `Layout`'s measures) and calls the actions.

    Made once per run and kept, so what it remembers (the accessibility prompt was shown, the Finder question is
    running, the starter choice) lasts between showings. Main queue only; the setup state and ports must outlive it. */
class SetupView final {
public:
    /// Measures in points: a column 480 wide inset by 24 on every side, its sections 18 apart.
    struct Layout {
        static constexpr double width = 480;
        static constexpr double inset = 24;
        static constexpr double spacing = 18;
        /// The application icon, 14 left of the welcome texts, which stand 4 apart.
        static constexpr double iconSize = 64;
        static constexpr double headerGap = 14;
        static constexpr double headerTextSpacing = 4;
        /// A grant row: its status symbol 12 left of the title and detail, which stand 2 apart.
        static constexpr double rowSymbolGap = 12;
        static constexpr double rowTextSpacing = 2;
        /// The starter choice's lines, 6 apart; the section boxes indented 90, 16 apart.
        static constexpr double starterSpacing = 6;
        static constexpr double sectionsIndent = 90;
        static constexpr double sectionsSpacing = 16;
    };

    enum class Tint { green, secondary };

    struct Button {
        std::string title;
        bool isEnabled = true;
        friend bool operator==(const Button&, const Button&) = default;
    };

    /// One grant.
    struct GrantRow {
        std::string title;
        std::string detail;
        /// "checkmark.circle.fill" once granted, else the row's number followed by ".circle".
        std::string symbol;
        Tint symbolTint = Tint::secondary;
        bool isGranted = false;
        /// "Allowed" (in green) once granted; else absent.
        std::optional<std::string> grantedText;
        /// What the user can do while it is not granted; absent once it is.
        std::optional<Button> button;
    };

    /// Everything the window shows, top to bottom.
    struct Content {
        std::string welcome;
        std::string intro;
        GrantRow accessibility;
        GrantRow finder;
        /// Not ready: "Switched on but not working?" with "Reset Permissions", "Help" and "Quit".
        bool showsTroubleshooting = false;
        /// "Reset Permissions" is offered: only where the system has the tool that resets the grants.
        bool showsReset = true;
        std::string troubleshootingText;
        std::string resetTitle;
        std::string helpTitle;
        std::string quitTitle;
        /// Ready and the starter choice offered: "Start with:" and its two options, the sections below.
        bool showsStarterChoice = false;
        std::string startWithLabel;
        std::string basicOption;
        std::string sidebarOption;
        bool useSidebar = true;
        Favorites::SidebarSections sections;
        std::string favoritesTitle;
        std::string locationsTitle;
        std::string tagsTitle;
        /// The tags' box shows: only where the sidebar has tags.
        bool showsTags = true;
        /// The section boxes take input only while the sidebar is chosen.
        bool sectionsEnabled = true;
        /// Ready: the closing text (its first sentence in bold, as Markdown) and the default button "Go".
        bool showsGo = false;
        std::string allSetText;
        std::string goTitle;
    };

    struct Dependencies {
        SetupState& setup;
        Workspace& workspace;
        ProcessRunner* processes = nullptr;
        Runtime& runtime;
        const Localizer& localizer;
        OperatingSystemVersion system;
        /// The bundle identifier the privacy reset names.
        std::string bundleIdentifier;
        /// Whether to offer the starter choice (decided when the window is first made).
        bool offerStarter = false;
        /// Applies the starter choice: the sidebar's sections, or absent for the basic set.
        std::function<void(std::optional<Favorites::SidebarSections>)> applyStarterChoice;
        std::function<void()> onClose;
        std::function<void()> onShowTour;
        std::function<void()> onQuit;
        /// What the desktop's things are called.
        DesktopWords words = DesktopWords::mac();
        /// The folders of the basic set after the home folder, by path; where the words are not the Mac's, the basic
        /// choice names these (the Mac names its fixed set).
        std::vector<std::string> basicFolders = {};
    };

    /// From this version on, the accessibility grant is called "System & App Protection Override".
    static constexpr OperatingSystemVersion protectionOverrideVersion{27, 3, 0};
    /// Where "Help" leads.
    static std::string helpURL();

    explicit SetupView(Dependencies dependencies);
    ~SetupView();
    SetupView(const SetupView&) = delete;
    SetupView& operator=(const SetupView&) = delete;

    /// The window's title, "Quarrow Setup" translated.
    std::string windowTitle() const;
    Content content() const;

    bool askedAccessibility() const { return asked; }
    bool askingFinder() const { return asking; }
    bool offerStarter() const { return offersStarter; }

    // What the user does.

    /** "Allow…" shows the system's prompt (once); afterwards "Open Settings…" opens the Privacy settings. Where the
        grant is a switch of the session ("Switch On"), switches it on; when the desktop refuses, the row says how to
        do it by hand and offers "Try Again". */
    void pressAccessibility();
    /// "Allow…" asks the consent question off the main queue and reads the grants again once it is answered;
    /// "Open Settings…" opens the Automation settings. Nothing while the question runs or once granted.
    void pressFinder();
    /// Resets both grants, forgets the prompts shown, and reads the grants again; nothing where no reset is offered.
    void resetPermissions();
    void openHelp();
    void quit();
    void setUseSidebar(bool useSidebar);
    void setSections(Favorites::SidebarSections sections);
    /** Applies the starter choice when it is offered (the sections when the sidebar is chosen and one is on, else the
        basic set), closes the window, then shows the tour when the choice was offered. */
    void go();

    /// Told after anything `content` shows changed.
    std::function<void()> onChange;

private:
    void changed();
    /// Whether accessibility is granted by switching the session's assistive technologies on, not per application.
    bool grantsForSession() const;
    GrantRow accessibilityRow() const;
    GrantRow finderRow() const;
    std::string text(const char* english) const;
    /// "Basic: " and the names of the basic set's folders, the home folder first.
    std::string basicFolderList() const;

    Dependencies ports;
    bool asked = false;
    bool asking = false;
    bool offersStarter = false;
    bool useSidebar = true;
    Favorites::SidebarSections sections{true, true, false};
    /// Ends first: the answer of a Finder question still running does nothing once the view is gone.
    Lifetime lifetime;
};

} // namespace quarrow
