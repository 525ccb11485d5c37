#pragma once

#include <QPainter>
#include <QRectF>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"

namespace quarrow::gui {

struct DesktopAppearance;

/** The system's alert as the simulated desktop draws it, in the Mac's classic layout: the caution sign with the
    program's icon as a badge at the left, the message in bold and the informative text beside it, and the buttons
    along the bottom, the first (default) one at the right in the accent colour. Sizes in points. */
namespace AlertPainter {

inline constexpr double width = 420;

/// Where the parts of an alert of that width fall, its top left at the origin.
struct Geometry {
    QRectF icon;
    QRectF message;
    QRectF informative;
    /// One per button, in the request's order (the first at the right).
    std::vector<QRectF> buttons;
    double height = 0;
};

Geometry geometry(const AlertRequest& request, const DesktopAppearance& a);
/// Paints the alert's content into `frame` (its window background is already drawn).
void paint(QPainter& p, const QRectF& frame, const AlertRequest& request, const DesktopAppearance& a);
/// The button at `point` (relative to the alert's top left); none outside every button.
std::optional<std::size_t> buttonAt(const AlertRequest& request, const DesktopAppearance& a, QPointF point);

} // namespace AlertPainter

} // namespace quarrow::gui

namespace quarrow::gui {

/** The system's Open/Save panel and its list sheet as the simulated desktop draws them: a title, the message, a path
    field (Save: the folder and the name; Open: the folder or the file), the entries of the folder the field names,
    and Cancel and the confirming button at the bottom right. Positions are relative to the window's top left. */
namespace SheetPainter {

struct Geometry {
    QRectF title;
    QRectF message;
    QRectF field;
    QRectF list;
    double rowHeight = 20;
    QRectF cancel;
    QRectF confirm;
};

Geometry geometry(const QRectF& frame);
/// One entry of the list: its name and whether it is a folder.
struct Entry {
    QString name;
    bool isFolder = false;
};
void paintFilePanel(QPainter& p, const QRectF& frame, const FilePanelRequest& request, const QString& field,
    const std::vector<Entry>& entries, const DesktopAppearance& a);
void paintListChoice(
    QPainter& p, const QRectF& frame, const ListChoiceRequest& request, int selected, const DesktopAppearance& a);

} // namespace SheetPainter

} // namespace quarrow::gui
