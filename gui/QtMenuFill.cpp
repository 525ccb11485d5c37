/*
 * Builds `QMenu` contents from menu items and gives them their look through a style sheet. `fill`
 * walks the items in order and calls itself for submenus, styling each one before filling it.
 * Commands at every depth report to the same `onChosen`, so the caller decides when a chosen
 * action runs.
 */
#include "gui/QtMenuFill.h"

#include <QAction>
#include <QMenu>

#include "gui/PanelAppearance.h"
#include "gui/SymbolImages.h"

namespace quarrow::gui::QtMenuFill {

namespace {

QString rgba(const QColor& c)
{
    // Alpha is written on `QColor`'s scale of 0 to 255, not as a CSS fraction, so a background
    // alpha of 250 stays 250.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

bool isDark(const QMenu& menu)
{
    return menu.palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

void style(QMenu& menu, const PanelAppearance& a)
{
    // Changing window flags hides a widget that is already visible, so a menu has to be styled
    // before it pops up. The frameless window and translucent background let the corners outside
    // the rounded border stay clear.
    menu.setWindowFlag(Qt::FramelessWindowHint);
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setAttribute(Qt::WA_TranslucentBackground);
    menu.setFont(a.menuFont);
    menu.setToolTipsVisible(true);
    QColor background = a.backdrop;
    background.setAlpha(250);
    // The colours fill %1 to %7 by position, so the argument order must match the numbering in the
    // sheet.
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

void fill(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(std::function<void()>)>& onChosen,
    KeyNames keys)
{
    for (const auto& item : items) {
        if (item.isSeparator) {
            menu.addSeparator();
            continue;
        }
        const auto title = QString::fromStdString(item.title);
        // An item with a submenu only opens it: its own action, check mark, symbol, key equivalent
        // and tool tip are not used.
        if (!item.submenu.empty()) {
            auto* submenu = menu.addMenu(title);
            submenu->setEnabled(item.isEnabled);
            style(*submenu, PanelAppearance::of(isDark(menu)));
            fill(*submenu, item.submenu, onChosen, keys);
            continue;
        }
        // The text after a tab is the menu's shortcut column.
        const QString shortcut = item.keyEquivalent.empty()
            ? QString()
            : (keys == KeyNames::mac ? QStringLiteral("\t\u2318") : QStringLiteral("\tCtrl+"))
                + QString::fromStdString(item.keyEquivalent).toUpper();
        auto* action = menu.addAction(title + shortcut);
        action->setEnabled(item.isEnabled);
        if (item.isChecked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!item.toolTip.empty())
            action->setToolTip(QString::fromStdString(item.toolTip));
        if (item.symbol)
            if (const auto image = symbolImage(*item.symbol))
                action->setIcon(image->icon(menu.palette().color(QPalette::WindowText)));
        // Both functions are captured by copy, so the menu keeps working after `items` and the
        // caller's `onChosen` are gone.
        QObject::connect(action, &QAction::triggered, &menu, [onChosen, run = item.action] { onChosen(run); });
    }
}

} // namespace quarrow::gui::QtMenuFill
