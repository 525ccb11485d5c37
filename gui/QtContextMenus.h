#pragma once

#include <QPointer>
#include <functional>

#include "gui/QtMenuFill.h"
#include "platform/Menus.h"

class QMenu;

namespace quarrow::gui {

/** Context menus as real `QMenu`s: one pop-up menu per `popUp` (submenus for items that have them), at the event's
    location in global points. Showing returns at once; when the menu closes, the chosen item's action and then
    `onClosed` run as one later task of the event loop. Main thread only. */
class QtContextMenus final : public ContextMenus {
public:
    explicit QtContextMenus(QtMenuFill::KeyNames keys = QtMenuFill::KeyNames::mac)
        : keys(keys)
    {
    }
    ~QtContextMenus() override;
    QtContextMenus(const QtContextMenus&) = delete;
    QtContextMenus& operator=(const QtContextMenus&) = delete;

    void popUp(Menu menu, const InputEvent& event, std::function<void()> onClosed) override;
    void cancelTracking() override;
    bool isShowing() const override { return !shown.isNull(); }

    /// The menu on screen; null when none shows.
    QMenu* menu() const { return shown.data(); }

private:
    QtMenuFill::KeyNames keys;
    QPointer<QMenu> shown;
};

} // namespace quarrow::gui
