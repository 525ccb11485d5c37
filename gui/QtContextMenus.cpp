#include "gui/QtContextMenus.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <utility>

#include "gui/PanelAppearance.h"
#include "gui/SymbolImages.h"

namespace quarrow::gui {

namespace {

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

/// A Mac menu in the panel's appearance: rounded, the menu font, a rounded selection in the accent colour.
void style(QMenu& menu, const PanelAppearance& a)
{
    menu.setWindowFlag(Qt::FramelessWindowHint);
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setAttribute(Qt::WA_TranslucentBackground);
    menu.setFont(a.menuFont);
    QColor background = a.backdrop;
    background.setAlpha(250);
    menu.setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 7px; padding: 5px 0; }"
                       "QMenu::item { color: %3; padding: 3px 22px 3px 20px; margin: 0 5px;"
                       " border-radius: 4px; }"
                       "QMenu::item:selected { background: %4; color: %5; }"
                       "QMenu::item:disabled { color: %6; }"
                       "QMenu::separator { height: 1px; background: %7; margin: 5px 14px; }"
                       "QMenu::right-arrow { width: 8px; height: 8px; right: 8px; }")
            .arg(rgba(background), rgba(a.backdropEdge), rgba(a.label), rgba(a.controlAccent),
                rgba(a.alternateSelectedControlText), rgba(a.tertiaryLabel), rgba(a.separator)));
}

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
            style(*submenu, PanelAppearance::of(menu.palette().color(QPalette::Window).lightness() < 128));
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
    style(*popup, PanelAppearance::of(popup->palette().color(QPalette::Window).lightness() < 128));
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
