/*
 * Maps AT-SPI roles onto the role names of the accessibility interface with a fixed table that
 * makes no calls on the bus. The role alone decides most names; the caller supplies the two facts
 * it cannot tell, whether the element is top-level and whether its text is a single line.
 */
#include "host/linux/AtspiRoles.h"

namespace quarrow::AtspiRoles {

std::string roleName(AtspiRole role, bool isTopLevel, bool isSingleLine)
{
    switch (role) {
    case ATSPI_ROLE_APPLICATION:
        return "AXApplication";
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_DESKTOP_FRAME:
        // A window role inside another element is only a container: a dialog gives "AXWindow" at
        // the top level and "AXGroup" when nested.
        return isTopLevel ? "AXWindow" : "AXGroup";
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
        return "AXTextField";
    case ATSPI_ROLE_TEXT:
        // Only this role looks at `isSingleLine`; entries and password fields above are text
        // fields whatever it says.
        return isSingleLine ? "AXTextField" : "AXTextArea";
    case ATSPI_ROLE_COMBO_BOX:
        return "AXComboBox";
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return "AXButton";
    case ATSPI_ROLE_CHECK_BOX:
        return "AXCheckBox";
    case ATSPI_ROLE_RADIO_BUTTON:
        return "AXRadioButton";
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return "AXStaticText";
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    // What Caja's and Nemo's icon views are: the files' icons laid out on a canvas.
    case ATSPI_ROLE_LAYERED_PANE:
        return "AXList";
    case ATSPI_ROLE_TABLE:
        return "AXTable";
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return "AXOutline";
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TREE_ITEM:
        return "AXRow";
    case ATSPI_ROLE_TABLE_CELL:
        return "AXCell";
    case ATSPI_ROLE_SCROLL_PANE:
        return "AXScrollArea";
    case ATSPI_ROLE_SCROLL_BAR:
        return "AXScrollBar";
    case ATSPI_ROLE_MENU_BAR:
        return "AXMenuBar";
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
        return "AXMenu";
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
        return "AXMenuItem";
    case ATSPI_ROLE_TOOL_BAR:
        return "AXToolbar";
    case ATSPI_ROLE_SPLIT_PANE:
        return "AXSplitGroup";
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return "AXTabGroup";
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
        return "AXImage";
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_GROUPING:
        return "AXGroup";
    default:
        // Roles without a case still get a name, so a caller never receives an empty string.
        return "AXUnknown";
    }
}

bool isWindowRole(AtspiRole role)
{
    // The same six roles that `roleName` can call "AXWindow"; a role added to one belongs in the
    // other. This test looks at the role alone, so a nested dialog passes it although `roleName`
    // calls it a group.
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG
        || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER || role == ATSPI_ROLE_DESKTOP_FRAME;
}

} // namespace quarrow::AtspiRoles
