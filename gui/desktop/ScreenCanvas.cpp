#include "gui/desktop/ScreenCanvas.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <chrono>

#include "gui/QtPanel.h"
#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopPainter.h"
#include "platform/Runtime.h"
#include "sim/SimDefaults.h"
#include "sim/SimNetworkMounts.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"

namespace quarrow::gui {

namespace {

Rect screenBounds(sim::World& world)
{
    const auto screens = world.windows().screens();
    if (screens.empty())
        return {0, 0, 1440, 900};
    double left = screens.front().frame.minX(), top = screens.front().frame.minY();
    double right = screens.front().frame.maxX(), bottom = screens.front().frame.maxY();
    for (const auto& screen : screens) {
        left = std::min(left, screen.frame.minX());
        top = std::min(top, screen.frame.minY());
        right = std::max(right, screen.frame.maxX());
        bottom = std::max(bottom, screen.frame.maxY());
    }
    return {left, top, right - left, bottom - top};
}

/// The server a share's password dialog asks for: the host of the newest mount request.
std::string serverAsking(const sim::SimNetworkMounts& mounts)
{
    const auto requests = mounts.requests();
    std::string server = requests.empty() ? std::string() : requests.back().url;
    if (const auto at = server.find("://"); at != std::string::npos)
        server = server.substr(at + 3);
    if (const auto at = server.find('@'); at != std::string::npos)
        server = server.substr(at + 1);
    return server.substr(0, server.find('/'));
}

} // namespace

ScreenCanvas::ScreenCanvas(sim::World& world, PanelModel* panel, sim::SimContextMenus* menus, QWidget* parent)
    : QWidget(parent)
    , world(world)
    , menus(menus)
{
    const Rect bounds = screenBounds(world);
    origin = QPointF(bounds.minX(), bounds.minY());
    setFixedSize(int(bounds.size.width), int(bounds.size.height));
    setAttribute(Qt::WA_OpaquePaintEvent);

    if (!panel)
        return;
    QtPanel::Options options = QtPanel::optionsFrom(world.defaults().standard());
    options.host = this;
    options.hostOrigin = origin;
    qtPanel = std::make_unique<QtPanel>(*panel, options);
}

ScreenCanvas::~ScreenCanvas()
{
    qtPanel.reset();
}

void ScreenCanvas::setDark(bool isDark)
{
    dark = isDark;
    if (qtPanel)
        qtPanel->setDark(isDark);
    update();
}

QPoint ScreenCanvas::widgetPoint(Point p) const
{
    return QPointF(p.x - origin.x(), p.y - origin.y()).toPoint();
}

Point ScreenCanvas::worldPoint(const QPointF& local) const
{
    return {local.x() + origin.x(), local.y() + origin.y()};
}

QImage ScreenCanvas::snapshot()
{
    if (qtPanel)
        qtPanel->render();
    return grab().toImage();
}

void ScreenCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(-origin);
    DesktopPainter::Extras extras;
    if (menus)
        extras.contextMenuTitles = menus->titles();
    extras.isStatusItemOpen = isMenuOpen;
    const auto now = world.runtime().clock().wallNow().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    extras.clock
        = QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("ddd d MMM  H:mm"));
    auto& mounts = world.networkMounts();
    if (mounts.isAuthenticationShowing()) {
        extras.passwordServer = serverAsking(mounts);
        extras.passwordLength = int(password.size());
    }
    DesktopPainter::paint(painter, world, DesktopAppearance::of(dark), extras);
}

} // namespace quarrow::gui
