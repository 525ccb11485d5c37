#include "gui/QtContextMenus.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <utility>

#include "gui/SymbolImages.h"

namespace quarrow::gui {

namespace {

/// Fills `menu` with `items`; choosing an item records its action in `chosen`.
void fill(QMenu& menu, const std::vector<MenuItem>& items, const std::shared_ptr<std::function<void()>>& chosen)
{
    for (const auto& item : items) {
        if (item.isSeparator) {
            menu.addSeparator();
            continue;
        }
        const auto title = QString::fromStdString(item.title);
        if (!item.submenu.empty()) {
            auto* submenu = menu.addMenu(title);
            submenu->setEnabled(item.isEnabled);
            fill(*submenu, item.submenu, chosen);
            continue;
        }
        auto* action = menu.addAction(title);
        action->setEnabled(item.isEnabled);
        if (item.isChecked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.symbol)
            if (const auto image = symbolImage(*item.symbol))
                action->setIcon(image->icon(menu.palette().color(QPalette::WindowText)));
        QObject::connect(action, &QAction::triggered, &menu, [chosen, run = item.action] { *chosen = run; });
    }
}

} // namespace

QtContextMenus::~QtContextMenus()
{
    delete shown.data();
}

void QtContextMenus::popUp(Menu menu, const InputEvent& event, std::function<void()> onClosed)
{
    cancelTracking();
    auto* popup = new QMenu;
    popup->setAttribute(Qt::WA_DeleteOnClose, false);
    auto chosen = std::make_shared<std::function<void()>>();
    fill(*popup, menu.items, chosen);
    // The menu hides before the chosen action triggers: both are known once the event loop comes back.
    QObject::connect(popup, &QMenu::aboutToHide, popup, [this, popup, chosen, onClosed = std::move(onClosed)] {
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
