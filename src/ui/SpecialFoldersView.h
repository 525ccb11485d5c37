#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Lifetime.h"

namespace quarrow {

class FavoritesStore;
class Localizer;
class NotificationCenter;
class SpecialFolders;
class UuidGenerator;

/** The special-folders window's content: one tick box per special folder, grouped as the list groups them, ticked
    while the folder is among the favorites. Ticking appends the folder to the top level (under its saved name);
    unticking removes it wherever it is in the tree, inside groups too. Either posts "QuarrowPanelLooksChanged".

    The ticks are read from the favorites when `version` changes: after every tick and untick, and each time the
    window's content is shown (`shown`). Main queue only; the ports must outlive it. */
class SpecialFoldersView final {
public:
    /// How the window's single column is laid out, in points; the front end draws it from these.
    struct Layout {
        static constexpr double width = 320;
        static constexpr double inset = 20;
        static constexpr double spacing = 14;
        static constexpr double rowSpacing = 7;
        static constexpr double rowIndent = 12;
    };

    struct Row {
        std::string title;
        /// An absolute folder path or a place URL.
        std::string url;
        /// A system symbol name.
        std::string icon;
        bool isTicked = false;
    };

    struct Section {
        /// "Favorites" or "Locations"; absent for the rows at the top.
        std::optional<std::string> header;
        std::vector<Row> rows;
    };

    struct Content {
        std::string intro;
        std::vector<Section> sections;
        std::string note;
    };

    struct Dependencies {
        FavoritesStore& favorites;
        UuidGenerator& uuids;
        SpecialFolders& folders;
        NotificationCenter& notifications;
        const Localizer& localizer;
    };

    explicit SpecialFoldersView(Dependencies dependencies);
    SpecialFoldersView(const SpecialFoldersView&) = delete;
    SpecialFoldersView& operator=(const SpecialFoldersView&) = delete;

    /// The window's title, "Special Folders" translated.
    std::string windowTitle() const;
    Content content() const;
    int version() const { return counter; }

    /// The window's content is shown: the ticks are read again.
    void shown();
    /** Ticks or unticks the row with that title. Ticking a folder already among the favorites and unticking one
        that is not change nothing but the version. False when no row has that title. */
    bool setTicked(const std::string& title, bool isTicked);

    /// Told after anything `content` shows may have changed.
    std::function<void()> onChange;
    /// Expires when the view goes; a window drawing it may outlive it by a moment.
    std::weak_ptr<const bool> watch() const { return lifetime.watch(); }

private:
    void bump();
    const std::vector<bool>& ticks() const;

    Dependencies ports;
    int counter = 0;
    mutable std::optional<int> readAt;
    mutable std::vector<bool> ticked;
    Lifetime lifetime;
};

} // namespace quarrow
