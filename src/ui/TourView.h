#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/TourScene.h"
#include "values/DesktopWords.h"

namespace quarrow {

class Localizer;

/** The quick tour's content: six cards, each an animated scene with a title and a text, shown one at a time from the
    first. It decides every text, which buttons a card shows and what each does; the front end draws `content()` at
    `Layout`'s measures and calls the actions. It changes nothing but the card it shows: closing is the window's
    business, through `onClose`.

    A fresh view is made each time the tour is shown, so it always starts at the first card. Main queue only. */
class TourView final {
public:
    /// How a card is laid out, in points: one centred column, the same for every card, so the window keeps its size.
    struct Layout {
        static constexpr double width = 440;
        static constexpr double inset = 20;
        static constexpr double spacing = 16;
        /// The scene at the top of the card.
        static constexpr Size sceneSize = TourScene::size;
        /// The text takes at least this height, so the cards keep one size.
        static constexpr double textMinHeight = 60;
        /// One page dot per card, `dotSpacing` apart.
        static constexpr double dotSize = 7;
        static constexpr double dotSpacing = 8;
    };

    struct Card {
        TourScene scene;
        std::string title;
        std::string text;
    };

    /// What the window shows for the current card.
    struct Content {
        TourScene::Kind scene = TourScene::Kind::open;
        std::string title;
        std::string text;
        std::size_t index = 0;
        std::size_t count = 0;
        /// "Skip" (a link) on every card but the last: closes the tour.
        std::optional<std::string> skipTitle;
        /// "Back" from the second card on: shows the previous card.
        std::optional<std::string> backTitle;
        /// The default button (Return): "Next", or "Done" on the last card.
        std::string defaultTitle;
    };

    /// The cards in `words`: the Mac's, or those of a desktop with a file manager of its own and a tray.
    explicit TourView(const Localizer& localizer, const DesktopWords& words = DesktopWords::mac());
    TourView(const TourView&) = delete;
    TourView& operator=(const TourView&) = delete;

    /// The window's title, "Quarrow Tour" translated.
    std::string windowTitle() const;

    const std::vector<Card>& cards() const { return allCards; }
    std::size_t index() const { return shown; }
    Content content() const;
    /// The scene of the card shown, started at `now` (seconds of the caller's clock) the first time it shows.
    TourScene& sceneShown(double now);

    // What the user does.

    /// "Next": the following card; nothing on the last.
    void next();
    /// "Back": the previous card; nothing on the first.
    void back();
    /// "Skip" and "Done": the tour closes.
    void close();
    /// Return, the default button: "Next", or "Done" on the last card.
    void pressDefault();
    /// Presses the button titled `title` that the current card shows; false (doing nothing) when it shows none.
    bool press(const std::string& title);

    /// Told after the card shown changed.
    std::function<void()> onChange;
    /// Told when the tour asks to close.
    std::function<void()> onClose;

private:
    bool isLast() const { return shown + 1 == allCards.size(); }
    void changed();

    std::vector<Card> allCards;
    std::size_t shown = 0;
    std::string title;
    std::string skipText;
    std::string backText;
    std::string nextText;
    std::string doneText;
};

} // namespace quarrow
