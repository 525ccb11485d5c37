/*
 * Draws the program's mark in code and keeps one icon and one menu alive together, so a fill swaps
 * the menu's items and never the menu itself. The constructor connects the signals, fills the menu
 * once and lets `refresh` decide on visibility. From then on `aboutToShow` leads back to `fill`,
 * whether the desktop or the click handler opens the menu.
 */
#include "gui/QtTrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "gui/PanelAppearance.h"
#include "gui/QtMenuFill.h"

namespace quarrow::gui {

namespace {

/// The program's mark: a five-pointed star on a rounded blue square, drawn at a few sizes.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2f, 0x7c, 0xf6));
        p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        QPolygonF star;
        // The centre sits 0.04 of the size low because a star reaches 0.40 up but only about 0.32
        // down; the margins come out near 0.14 at both ends.
        const QPointF center(size / 2.0, size / 2.0 + size * 0.04);
        // Even points lie on the outer radius and odd ones on the inner, 36 degrees apart,
        // starting straight up. At size 64 the radii are 25.6 and 10.88.
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 == 0 ? 0.40 : 0.17) * size;
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << center + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        p.setBrush(Qt::white);
        p.drawPolygon(star);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QtTrayIcon::QtTrayIcon(Source source)
    : source(std::move(source))
    , contextMenu(std::make_unique<QMenu>())
    , icon(std::make_unique<QSystemTrayIcon>(programIcon()))
{
    icon->setToolTip(QStringLiteral("Quarrow"));
    icon->setContextMenu(contextMenu.get());
    QObject::connect(contextMenu.get(), &QMenu::aboutToShow, contextMenu.get(), [this] { fill(); });
    // A plain click opens the menu too, as a menu-bar icon does.
    QObject::connect(
        icon.get(), &QSystemTrayIcon::activated, contextMenu.get(), [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                contextMenu->popup(QCursor::pos());
        });
    fill();
    refresh();
}

QtTrayIcon::~QtTrayIcon()
{
    // The menu is declared before the icon, so the icon that points to it is destroyed first.
    icon->hide();
}

void QtTrayIcon::refresh()
{
    // An empty callback counts as not inserted.
    const bool shows = source.isInserted && source.isInserted();
    if (icon->isVisible() != shows)
        icon->setVisible(shows);
}

bool QtTrayIcon::isShown() const
{
    return icon->isVisible();
}

bool QtTrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QMenu& QtTrayIcon::menu()
{
    fill();
    return *contextMenu;
}

void QtTrayIcon::fill()
{
    contextMenu->clear();
    QtMenuFill::style(
        *contextMenu, PanelAppearance::of(contextMenu->palette().color(QPalette::Window).lightness() < 128));
    if (!source.menu)
        return;
    QtMenuFill::fill(
        *contextMenu, source.menu().items,
        [](std::function<void()> run) {
            // The menu closes first; the action runs once the event loop comes back.
            QTimer::singleShot(0, [run = std::move(run)] {
                if (run)
                    run();
            });
        },
        QtMenuFill::KeyNames::control);
}

} // namespace quarrow::gui
