/*
 * Looks up the tour's strings once, at construction, and from then on works from those copies and
 * the index `shown`. A front end reads a snapshot with `content()` and the running animation with
 * `sceneShown()`. User actions either move `shown` by one and report through `onChange`, or ask to
 * close through `onClose`. Presses by title are matched against the same snapshot, so only a
 * button the current card shows can act.
 */
#include "ui/TourView.h"

#include "navigation/PlatformStrategy.h"
#include "platform/Localization.h"

namespace quarrow {

TourView::TourView(const Localizer& localizer, const DesktopWords& words)
    : title(localizer.text("Quarrow Tour"))
    , skipText(localizer.text("Skip"))
    , backText(localizer.text("Back"))
    , nextText(localizer.text("Next"))
    , doneText(localizer.text("Done"))
{
    using Kind = TourScene::Kind;
    const bool mac = words.isMac();
    // `title` is still the English key here, but `text` arrives translated, because one card has a
    // noun inserted after the lookup.
    auto card = [&localizer, mac](Kind kind, const char* title, std::string text) {
        return Card{TourScene{kind, std::nullopt, mac}, localizer.text(title), std::move(text)};
    };
    auto text = [&localizer](const char* english) { return localizer.text(english); };
    // List order is tour order. The list must not be empty, since `content()` and `sceneShown()`
    // index it unchecked.
    allCards = {
        card(Kind::open, "Open the panel",
            mac ? text("Middle-click in a Finder window or an Open/Save dialog, or double-click an empty spot. On the "
                       "desktop, use "
                       "an empty spot: your pick opens in a new Finder window.")
                : withText(text("Middle-click in %s or in an Open/Save dialog, or double-click an empty spot. On the "
                                "desktop, use an empty spot: your pick opens in a new window."),
                    words.fileManagerNoun(localizer))),
        card(Kind::jump, "Jump to a folder",
            text("Click a favorite and the window goes straight there. Type to filter the list, and Return picks the "
                 "first match. ↰ goes up one level.")),
        card(Kind::add, "Add a folder",
            text("Right-click in the panel and choose Add to save the folder the window is showing.")),
        card(Kind::edit, "Rename, change, delete",
            text("Right-click a favorite to rename it, change its icon, add a separator, put it in a group, or delete "
                 "it.")),
        card(Kind::rearrange, "Rearrange",
            text(mac ? "Drag favorites up or down, or drop one on a group. To lock the list, turn off Drag to "
                       "Rearrange in the menu bar menu."
                     : "Drag favorites up or down, or drop one on a group. To lock the list, turn off Drag to "
                       "Rearrange in the menu of the tray icon.")),
        card(Kind::menuBar, "Settings and help",
            text(mac ? "Click the Quarrow icon in the menu bar for Settings, where you choose which clicks open the "
                       "panel. This tour is there too."
                     : "Click the Quarrow icon in the tray for Settings, where you choose which clicks open the "
                       "panel. This tour is there too.")),
    };
}

std::string TourView::windowTitle() const
{
    return title;
}

// Of the six cards, index 0 gets Skip and Next, 1 to 4 get all three buttons, and 5 gets Back and
// Done.
TourView::Content TourView::content() const
{
    const auto& card = allCards[shown];
    Content content;
    content.scene = card.scene.kind;
    content.title = card.title;
    content.text = card.text;
    content.index = shown;
    content.count = allCards.size();
    if (!isLast())
        content.skipTitle = skipText;
    if (shown > 0)
        content.backTitle = backText;
    content.defaultTitle = isLast() ? doneText : nextText;
    return content;
}

// A card's first start time is kept, so its loop runs on while other cards show: the 4-second
// opening scene begun at 10 and revisited at 19 is 1 second in. The reference points into
// `allCards` and lives as long as the view.
TourScene& TourView::sceneShown(double now)
{
    auto& scene = allCards[shown].scene;
    scene.begin(now);
    return scene;
}

void TourView::next()
{
    if (isLast())
        return;
    ++shown;
    changed();
}

void TourView::back()
{
    // `shown` is unsigned, so decrementing it at 0 would wrap to an index far outside the list.
    if (shown == 0)
        return;
    --shown;
    changed();
}

void TourView::close()
{
    // Calling an empty `std::function` throws, so an unset handler is skipped.
    if (onClose)
        onClose();
}

void TourView::pressDefault()
{
    isLast() ? close() : next();
}

bool TourView::press(const std::string& button)
{
    // Titles are compared as translated. The default button is tested first and wins if two
    // translations coincide.
    const auto shows = content();
    if (button == shows.defaultTitle)
        pressDefault();
    else if (shows.backTitle && button == *shows.backTitle)
        back();
    else if (shows.skipTitle && button == *shows.skipTitle)
        close();
    else
        return false;
    return true;
}

// Runs after `shown` has moved, so a handler that calls `content()` gets the new card.
void TourView::changed()
{
    if (onChange)
        onChange();
}

} // namespace quarrow
