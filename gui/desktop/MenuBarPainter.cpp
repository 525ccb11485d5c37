/*
 * Paints the menu bar from the left edge inwards: logo, bold application name, then the menu
 * titles, with each start found from the measured width of the text before it. The clock is
 * measured back from the right edge instead, and the extra stands at the fixed place `statusItem`
 * gives, so its position can be asked for without painting. The extra comes last, which lets a
 * hidden one end the painting early.
 */
#include "gui/desktop/MenuBarPainter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <cmath>
#include <numbers>

#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopShapes.h"

namespace quarrow::gui::MenuBarPainter {

namespace {

using namespace DesktopShapes;

void drawAppleLogo(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double w = r.width();
    QPainterPath body;
    body.addEllipse(QRectF(r.left(), r.top() + w * 0.28, w * 0.56, w * 0.78));
    body.addEllipse(QRectF(r.left() + w * 0.44, r.top() + w * 0.28, w * 0.56, w * 0.78));
    QPainterPath bite;
    bite.addEllipse(QRectF(r.left() + w * 0.78, r.top() + w * 0.46, w * 0.4, w * 0.36));
    // The two ellipses overlap by 0.12 of the width. Merging them first keeps that overlap filled,
    // since a path's default odd-even rule would leave it as a hole.
    p.drawPath(body.simplified().subtracted(bite));
    QPainterPath leaf;
    leaf.addEllipse(QRectF(r.left() + w * 0.48, r.top(), w * 0.22, w * 0.32));
    p.drawPath(leaf);
    p.restore();
}

} // namespace

// Fixed offsets from the right end: a bar from 0 to 1440 puts the extra at 1270 to 1300. The clock
// ends at 1426, so its text has 126 points before it would reach the extra.
QRectF statusItem(const Rect& menuBar)
{
    return {menuBar.maxX() - 170, menuBar.minY(), 30, menuBar.size.height};
}

void paint(QPainter& p, const Rect& frame, const std::string& appName, const QString& clock, StatusItem statusItem,
    const DesktopAppearance& a)
{
    const QRectF r = rectOf(frame);
    p.fillRect(r, a.menuBar);
    double x = r.left() + 16;
    drawAppleLogo(p, QRectF(x, r.top() + 5, 14, 15), a.menuBarText);
    x += 32;
    QFontMetricsF bold(a.boldFont), plain(a.systemFont);
    drawText(p, QRectF(x, r.top(), 200, r.height()), qs(appName), a.boldFont, a.menuBarText);
    x += bold.horizontalAdvance(qs(appName)) + 20;
    const QStringList menus = appName == "Finder" ? QStringList{"File", "Edit", "View", "Go", "Window", "Help"}
                                                  : QStringList{"File", "Edit", "View", "Window", "Help"};
    for (const QString& menu : menus) {
        drawText(p, QRectF(x, r.top(), 100, r.height()), menu, a.systemFont, a.menuBarText);
        x += plain.horizontalAdvance(menu) + 20;
    }
    // The clock, then the status items from the right.
    const double clockWidth = plain.horizontalAdvance(clock);
    drawText(p, QRectF(r.right() - 14 - clockWidth, r.top(), clockWidth + 2, r.height()), clock, a.systemFont,
        a.menuBarText);
    if (statusItem == StatusItem::hidden)
        return;
    // The namespace is spelled out because the parameter `statusItem` hides the function of that
    // name here.
    const QRectF item = MenuBarPainter::statusItem(frame);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (statusItem == StatusItem::open) {
        p.setPen(Qt::NoPen);
        p.setBrush(a.isDark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 40));
        p.drawRoundedRect(item.adjusted(0, 2, 0, -2), 4, 4);
    }
    // The program's menu-bar extra: a folder with a star.
    const QRectF glyph(item.center().x() - 8, item.center().y() - 7, 16, 14);
    QPen pen(a.menuBarText, 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath folder;
    folder.moveTo(glyph.left(), glyph.bottom());
    folder.lineTo(glyph.left(), glyph.top() + 1);
    folder.lineTo(glyph.left() + 6, glyph.top() + 1);
    folder.lineTo(glyph.left() + 8, glyph.top() + 3);
    folder.lineTo(glyph.right(), glyph.top() + 3);
    folder.lineTo(glyph.right(), glyph.bottom());
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(Qt::NoPen);
    p.setBrush(a.menuBarText);
    QPolygonF star;
    const QPointF c(glyph.center().x(), glyph.center().y() + 2);
    for (int i = 0; i < 10; ++i) {
        // Even corners are the tips and odd ones the notches, 36 degrees apart. Starting at minus
        // 90 degrees puts the first tip straight up, as y grows downwards.
        const double radius = i % 2 == 0 ? 4 : 1.8;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    p.drawPolygon(star);
    p.restore();
}

} // namespace quarrow::gui::MenuBarPainter
