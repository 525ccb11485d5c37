/*
 * Builds the simulated desktop's light and dark palettes, one on the first call of each accessor,
 * and hands out references to those lasting constants. Each builder fills in the colours by hand
 * and then calls setFonts, so the two differ in colour but share their fonts. Colours with a
 * fourth value below 255 are translucent and take on whatever was painted beneath them.
 */
#include "gui/desktop/DesktopAppearance.h"

#include "gui/PanelAppearance.h"

namespace quarrow::gui {

namespace {

// The order matters: the bold and small fonts are copied from the system font after its size is
// set, and the header font from the small one. The sizes are in pixels, 13 for system and bold, 11
// for small and header.
void setFonts(DesktopAppearance& a)
{
    a.systemFont = PanelAppearance::light().systemFont;
    a.systemFont.setPixelSize(13);
    a.boldFont = a.systemFont;
    a.boldFont.setWeight(QFont::DemiBold);
    a.smallFont = a.systemFont;
    a.smallFont.setPixelSize(11);
    a.headerFont = a.smallFont;
    a.headerFont.setWeight(QFont::DemiBold);
}

DesktopAppearance makeLight()
{
    // A colour added to the struct needs a value here and in makeDark, because a QColor left unset
    // is invalid.
    DesktopAppearance a;
    a.isDark = false;
    a.wallpaperTop = QColor(74, 118, 196);
    a.wallpaperBottom = QColor(196, 128, 166);
    a.menuBar = QColor(246, 246, 248, 200);
    a.menuBarText = QColor(0, 0, 0, 230);
    a.windowBackground = QColor(255, 255, 255);
    a.windowBorder = QColor(0, 0, 0, 60);
    a.titleBar = QColor(246, 246, 246);
    a.sidebar = QColor(236, 233, 240, 236);
    a.sidebarHeader = QColor(0, 0, 0, 110);
    a.sidebarSelection = QColor(0, 0, 0, 26);
    a.contentBackground = QColor(255, 255, 255);
    a.alternateRow = QColor(244, 245, 245);
    a.separator = QColor(0, 0, 0, 28);
    a.label = QColor(0, 0, 0, 220);
    a.secondaryLabel = QColor(0, 0, 0, 128);
    a.accent = QColor(10, 122, 255);
    a.selectedText = QColor(255, 255, 255);
    a.controlBackground = QColor(255, 255, 255);
    a.controlBorder = QColor(0, 0, 0, 40);
    a.fieldBackground = QColor(255, 255, 255);
    a.menuBackground = QColor(240, 240, 242, 246);
    a.folderIcon = QColor(92, 172, 238);
    a.folderIconDark = QColor(64, 146, 222);
    setFonts(a);
    return a;
}

DesktopAppearance makeDark()
{
    DesktopAppearance a;
    a.isDark = true;
    a.wallpaperTop = QColor(24, 34, 72);
    a.wallpaperBottom = QColor(86, 40, 86);
    a.menuBar = QColor(30, 30, 34, 200);
    a.menuBarText = QColor(255, 255, 255, 235);
    a.windowBackground = QColor(30, 30, 30);
    a.windowBorder = QColor(255, 255, 255, 40);
    a.titleBar = QColor(42, 42, 44);
    a.sidebar = QColor(44, 42, 48, 236);
    a.sidebarHeader = QColor(255, 255, 255, 110);
    a.sidebarSelection = QColor(255, 255, 255, 30);
    a.contentBackground = QColor(30, 30, 30);
    a.alternateRow = QColor(38, 38, 40);
    a.separator = QColor(255, 255, 255, 26);
    a.label = QColor(255, 255, 255, 226);
    a.secondaryLabel = QColor(255, 255, 255, 140);
    a.accent = QColor(10, 132, 255);
    a.selectedText = QColor(255, 255, 255);
    a.controlBackground = QColor(88, 88, 92);
    a.controlBorder = QColor(255, 255, 255, 30);
    a.fieldBackground = QColor(46, 46, 48);
    a.menuBackground = QColor(44, 44, 48, 246);
    a.folderIcon = QColor(86, 164, 232);
    a.folderIconDark = QColor(58, 134, 210);
    setFonts(a);
    return a;
}

} // namespace

const DesktopAppearance& DesktopAppearance::light()
{
    // The language makes this initialisation run once even when threads race to it. QFont needs
    // the GUI application object, so the first call must come after that exists.
    static const DesktopAppearance a = makeLight();
    return a;
}

const DesktopAppearance& DesktopAppearance::dark()
{
    static const DesktopAppearance a = makeDark();
    return a;
}

} // namespace quarrow::gui
