/*
 * Shows one `QMenu` at a time and puts off what follows from a choice. Filling the menu gives each
 * command a callback that stores its action in a holder shared with the hide handler. Hiding
 * queues a task that runs the stored action, then `onClosed`, then schedules the menu's deletion.
 */
#include "gui/QtContextMenus.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <utility>

#include "gui/PanelAppearance.h"
#include "gui/QtMenuFill.h"

namespace quarrow::gui {

QtContextMenus::~QtContextMenus()
{
    delete shown.data();
}

void QtContextMenus::popUp(Menu menu, const InputEvent& event, std::function<void()> onClosed)
{
    // Hiding the previous menu first lets its handler clear `shown` before the new menu is stored
    // there.
    cancelTracking();
    auto* popup = new QMenu;
    popup->setAttribute(Qt::WA_DeleteOnClose, false);
    QtMenuFill::style(*popup, PanelAppearance::of(popup->palette().color(QPalette::Window).lightness() < 128));
    auto chosen = std::make_shared<std::function<void()>>();
    QtMenuFill::fill(
        *popup, menu.items, [chosen](std::function<void()> run) { *chosen = std::move(run); }, keys);
    // The menu hides before the chosen action triggers: both are known once the event loop comes back.
    QObject::connect(popup, &QMenu::aboutToHide, popup, [this, popup, chosen, onClosed = std::move(onClosed)] {
        // Cleared before the queued task runs, so `isShowing` is already false when the chosen
        // action is called.
        if (shown == popup)
            shown = nullptr;
        QTimer::singleShot(0, [popup, chosen, onClosed] {
            if (*chosen)
                (*chosen)();
            if (onClosed)
                onClosed();
            popup->deleteLater();
        });
    });
    shown = popup;
    popup->popup(QPoint(static_cast<int>(event.location.x), static_cast<int>(event.location.y)));
}

void QtContextMenus::cancelTracking()
{
    if (auto* menu = shown.data())
        menu->hide();
}

} // namespace quarrow::gui
