/*
 * Lays out and paints the password dialog from the screen's frame alone. `frame` centres a box of
 * fixed size, and both buttons are measured back from that box's lower right corner. `paint` takes
 * its rectangles from the same functions, so what is drawn agrees with what a caller gets when it
 * asks where a button is.
 */
#include "gui/desktop/PasswordDialogPainter.h"

#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopShapes.h"

namespace quarrow::gui::PasswordDialogPainter {

using namespace DesktopShapes;

QRectF frame(const Rect& screen)
{
    const double w = 420, h = 220;
    return {screen.minX() + (screen.size.width - w) / 2, screen.minY() + 160, w, h};
}

// On a screen 1440 wide with its top at 0, the dialog spans 510 to 930 and 160 to 380, so Connect
// covers 820 to 910 across and 336 to 362 down. Cancel lies 100 points further left, leaving a gap
// of 10.
QRectF connectButton(const Rect& screen)
{
    const QRectF r = frame(screen);
    return {r.right() - 110, r.bottom() - 44, 90, 26};
}

QRectF cancelButton(const Rect& screen)
{
    const QRectF r = frame(screen);
    return {r.right() - 210, r.bottom() - 44, 90, 26};
}

void paint(QPainter& p, const Rect& screen, const std::string& server, int length, const DesktopAppearance& a)
{
    const QRectF r = frame(screen);
    drawSurface(p, r, 12, a.windowBackground, true, a);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A server glyph.
    const QRectF icon(r.center().x() - 26, r.top() + 20, 52, 40);
    p.setBrush(a.isDark ? QColor(120, 120, 128) : QColor(170, 170, 178));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(icon, 5, 5);
    p.setBrush(a.isDark ? QColor(60, 60, 66) : QColor(230, 230, 234));
    p.drawRoundedRect(icon.adjusted(4, 4, -4, -22), 2, 2);
    p.drawRoundedRect(icon.adjusted(4, 22, -4, -4), 2, 2);
    p.restore();
    drawText(p, QRectF(r.left() + 20, r.top() + 70, r.width() - 40, 20),
        QStringLiteral("Enter your name and password for the server \u201c%1\u201d.").arg(qs(server)), a.boldFont,
        a.label, Qt::AlignCenter);
    drawText(p, QRectF(r.left() + 20, r.top() + 104, 80, 24), QStringLiteral("Name:"), a.systemFont, a.label,
        Qt::AlignRight | Qt::AlignVCenter);
    drawField(p, QRectF(r.left() + 108, r.top() + 104, r.width() - 140, 24), QStringLiteral("alex"), {}, a);
    drawText(p, QRectF(r.left() + 20, r.top() + 136, 80, 24), QStringLiteral("Password:"), a.systemFont, a.label,
        Qt::AlignRight | Qt::AlignVCenter);
    // Just the number of typed characters is known here, and one bullet is drawn for each.
    drawField(p, QRectF(r.left() + 108, r.top() + 136, r.width() - 140, 24), QString(length, QChar(0x2022)), {}, a);
    drawButton(p, cancelButton(screen), QStringLiteral("Cancel"), false, a);
    drawButton(p, connectButton(screen), QStringLiteral("Connect"), true, a);
}

} // namespace quarrow::gui::PasswordDialogPainter
