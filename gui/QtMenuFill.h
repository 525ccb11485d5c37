#pragma once

#include <functional>
#include <vector>

#include "platform/Menus.h"

class QMenu;

namespace quarrow::gui {

struct PanelAppearance;

/** Real `QMenu`s from the core's menu model, drawn as Mac menus in the panel's appearance. */
namespace QtMenuFill {

/// A Mac menu in `appearance`: rounded, the menu font, a rounded selection in the accent colour.
void style(QMenu& menu, const PanelAppearance& appearance);

/// How a command's key equivalent is written in the shortcut column: "⌘Q" as on a Mac, or "Ctrl+Q" as elsewhere.
enum class KeyNames { mac, control };

/** Adds `items` to `menu` in order: separators, commands (enabled or not, a check mark, the symbol, the key
    equivalent as shortcut text in `keys`, the tool tip) and submenus styled like `menu`. Choosing a command calls
    `onChosen` with its action; nothing runs the action itself. */
void fill(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(std::function<void()>)>& onChosen,
    KeyNames keys = KeyNames::mac);

} // namespace QtMenuFill

} // namespace quarrow::gui
