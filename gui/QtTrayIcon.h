#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "platform/Menus.h"

class QMenu;
class QSystemTrayIcon;

namespace quarrow::gui {

/** The program's icon in the desktop's notification area (a status notifier item where the desktop has a watcher,
    else the system tray), with the program's menu as its context menu. The menu is built afresh from `menu` each
    time it is about to show; a chosen item's action runs as a later task of the event loop, after the menu has
    closed. The icon shows while `isInserted` holds, read again by `refresh`. A desktop without a notification area
    shows nothing and the program goes on without it. Main thread only. */
class QtTrayIcon final {
public:
    struct Source {
        std::function<Menu()> menu;
        std::function<bool()> isInserted;
    };

    explicit QtTrayIcon(Source source);
    ~QtTrayIcon();
    QtTrayIcon(const QtTrayIcon&) = delete;
    QtTrayIcon& operator=(const QtTrayIcon&) = delete;

    /// Shows or hides the icon as `isInserted` says now.
    void refresh();
    /// Whether the icon is meant to show (whether or not the desktop has a place for it).
    bool isShown() const;
    /// Whether the desktop has a notification area the icon can show in.
    static bool isAvailable();
    /// The menu, filled as it stands now (as before it shows).
    QMenu& menu();

private:
    void fill();

    Source source;
    std::unique_ptr<QMenu> contextMenu;
    std::unique_ptr<QSystemTrayIcon> icon;
};

} // namespace quarrow::gui
