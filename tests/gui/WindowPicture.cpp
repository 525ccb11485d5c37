/*
 * Supplies light and dark palettes and paints a grabbed widget into a finished picture. Painting
 * goes from back to front: desktop gradient, shadow, window body and title bar, the widget's own
 * pixels, then an outline. The widget needs its palette beforehand, because the body, title bar
 * and title text take their colours from it while `dark` picks the rest.
 */
#include "WindowPicture.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace quarrow::gui::pictures {

namespace {
// Both are in points; the margin has to hold the shadow, which reaches 18 points below the frame.
constexpr int titleBar = 28;
constexpr int margin = 40;
} // namespace

QPalette paletteFor(bool dark)
{
    QPalette palette;
    const QColor window = dark ? QColor(40, 40, 42) : QColor(236, 236, 236);
    const QColor text = dark ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 217);
    const QColor button = dark ? QColor(92, 92, 96) : QColor(255, 255, 255);
    const QColor base = dark ? QColor(84, 84, 88) : QColor(255, 255, 255);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Highlight, dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, dark ? QColor(110, 110, 114) : QColor(255, 255, 255));
    palette.setColor(QPalette::Midlight, dark ? QColor(80, 80, 84) : QColor(245, 245, 245));
    palette.setColor(QPalette::Mid, dark ? QColor(60, 60, 64) : QColor(200, 200, 200));
    palette.setColor(QPalette::Dark, dark ? QColor(20, 20, 22) : QColor(160, 160, 160));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    // Set after the calls without a group, which cover every group and would replace these. The
    // 0.3 takes the place of the text's own alpha rather than scaling it.
    QColor disabled = text;
    disabled.setAlphaF(0.3);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    return palette;
}

QImage compose(QWidget& window, bool dark)
{
    // Lets pending layout and paint events run before the grab.
    QApplication::processEvents();
    const QPixmap content = window.grab();
    const QSize size(window.width(), window.height() + titleBar);
    // A 400 by 300 window becomes 400 by 328 with its title bar and 480 by 408 with margins, so
    // 960 by 816 pixels.
    QImage picture(QSize(int((size.width() + 2 * margin) * scale), int((size.height() + 2 * margin) * scale)),
        QImage::Format_ARGB32_Premultiplied);
    // Set before the painter begins, so that all drawing below is in points.
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, size.width() + 2 * margin, size.height() + 2 * margin);
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0, dark ? QColor(28, 38, 64) : QColor(150, 190, 230));
    sky.setColorAt(1, dark ? QColor(60, 30, 70) : QColor(235, 200, 215));
    painter.fillRect(area, sky);

    const QRectF frame(margin, margin, size.width(), size.height());
    // Faint layers, largest first, add up towards the frame. Shifted down by 6, the outermost ends
    // 6 points above the frame and 18 below.
    for (int i = 12; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, dark ? 10 : 6));
        painter.drawRoundedRect(frame.adjusted(-i, -i + 6, i, i + 6), 10 + i, 10 + i);
    }
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 10, 10);
    // Keeps the square corners of the fills and the grabbed pixels inside the rounded frame.
    painter.setClipPath(rounded);
    const QColor windowColor = window.palette().color(QPalette::Window);
    painter.fillRect(frame, windowColor);
    painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), titleBar),
        dark ? windowColor.lighter(115) : windowColor.darker(104));
    const QColor lights[] = {{255, 95, 87}, {254, 188, 46}, {40, 200, 64}};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i == 0 ? lights[i] : (dark ? QColor(80, 80, 84) : QColor(208, 208, 208)));
        painter.drawEllipse(QPointF(frame.left() + 18 + 20 * i, frame.top() + titleBar / 2.0), 6, 6);
    }
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("Inter"), QStringLiteral("Helvetica Neue"), QStringLiteral("DejaVu Sans")});
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(window.palette().color(QPalette::WindowText));
    painter.drawText(QRectF(frame.left(), frame.top(), frame.width(), titleBar), Qt::AlignCenter, window.windowTitle());
    painter.drawPixmap(QPointF(frame.left(), frame.top() + titleBar), content);
    // The outline runs half a point outside the frame, where the clip would cut it.
    painter.setClipping(false);
    painter.setPen(QColor(0, 0, 0, dark ? 160 : 50));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), 10, 10);
    return picture;
}

} // namespace quarrow::gui::pictures
