#pragma once

#include <QImage>
#include <QPalette>

class QWidget;

namespace quarrow::gui::pictures {

/// Pictures are drawn at twice the point size.
inline constexpr double scale = 2;

/// The colours of a Mac's windows in the light or dark appearance.
QPalette paletteFor(bool dark);

/// The window over a plain desktop, with a title bar as the window system draws it, its shadow and rounded corners.
QImage compose(QWidget& window, bool dark);

} // namespace quarrow::gui::pictures
