#pragma once

#include <QPointF>
#include <QRectF>
#include <functional>
#include <string>

#include "panel/PanelModel.h"

class QPainter;

namespace quarrow::gui {

struct PanelAppearance;

/** Draws one panel of the model's snapshot: the backdrop with its shadow, the top bar's capsules, up arrow and
    magnifier, the rows clipped to the list, and the drop indicator. The text fields (filter and rename) are widgets
    laid over it; their rows leave room for them. Decides nothing: every frame, state and text comes from the
    snapshot. */
namespace PanelPainter {

/// The symbol of a folder row that shows its folder's standard icon: the row's URL in, a symbol name out.
using StandardSymbol = std::function<std::string(const std::string& url)>;

/** The desktop icon theme's name for the icon of a folder row in the standard style (its standard icon, or the plain
    "folder" symbol without a tint): the row's URL in, an icon name out; empty keeps the program's own symbol. */
using ThemeIconName = std::function<std::string(const std::string& url)>;

struct Context {
    const PanelAppearance& appearance;
    /// The global point (in points) at the painter's origin.
    QPointF origin;
    /// Absent: a plain folder.
    const StandardSymbol* standardSymbol = nullptr;
    /// The panel's window is cut to its body and nothing shows through it (see `PanelBackdrop::draw`).
    bool isOpaque = false;
    /** Absent: folder rows in the standard style draw symbols. Present: they draw the theme's icon of that name, or
        the symbol where the theme has none. */
    const ThemeIconName* themeIconName = nullptr;
};

/// Paints `view`, skipping rows outside `exposed` (in the painter's coordinates).
void paint(QPainter& painter, const PanelView& view, const Context& context, const QRectF& exposed);

/// Where the filter field's text goes inside the filter capsule `filter` (in the same coordinates).
QRectF filterTextRect(const QRectF& filter);

/// `rect` (global points) in the painter's coordinates of `context`.
QRectF local(const Rect& rect, const Context& context);

/// Where the panel's body (its backdrop) is drawn, in the painter's coordinates: its frame on whole points.
QRectF bodyRect(const PanelView& view, const Context& context);

} // namespace PanelPainter

} // namespace quarrow::gui
