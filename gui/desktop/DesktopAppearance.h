#pragma once

#include <QColor>
#include <QFont>

namespace quarrow::gui {

/// The colours and fonts the simulated desktop draws the Mac's screen with, in the light or dark appearance.
struct DesktopAppearance {
    bool isDark = false;
    QColor wallpaperTop;
    QColor wallpaperBottom;
    QColor menuBar;
    QColor menuBarText;
    QColor windowBackground;
    QColor windowBorder;
    QColor titleBar;
    QColor sidebar;
    QColor sidebarHeader;
    QColor sidebarSelection;
    QColor contentBackground;
    QColor alternateRow;
    QColor separator;
    QColor label;
    QColor secondaryLabel;
    QColor accent;
    QColor selectedText;
    QColor controlBackground;
    QColor controlBorder;
    QColor fieldBackground;
    QColor menuBackground;
    QColor folderIcon;
    QColor folderIconDark;
    QFont systemFont;
    QFont boldFont;
    QFont smallFont;
    QFont headerFont;

    static const DesktopAppearance& light();
    static const DesktopAppearance& dark();
    static const DesktopAppearance& of(bool isDark) { return isDark ? dark() : light(); }
};

} // namespace quarrow::gui
