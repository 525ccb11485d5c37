#include "gui/desktop/ScreenCanvas.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <optional>

#include "gui/IconPickerWindow.h"
#include "gui/QtPanel.h"
#include "gui/SetupWindow.h"
#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopPainter.h"
#include "panel/HeadlessPanel.h"
#include "platform/Runtime.h"
#include "sim/SimDefaults.h"
#include "sim/SimNetworkMounts.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimProgram.h"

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

/// The colours of the program's windows on a Mac in the light or dark appearance.
QPalette windowPalette(bool isDark)
{
    const auto& a = DesktopAppearance::of(isDark);
    QPalette palette;
    palette.setColor(QPalette::Window, a.windowBackground);
    palette.setColor(QPalette::WindowText, a.label);
    palette.setColor(QPalette::Text, a.label);
    palette.setColor(QPalette::ButtonText, a.label);
    palette.setColor(QPalette::Button, a.controlBackground);
    palette.setColor(QPalette::Base, a.fieldBackground);
    palette.setColor(QPalette::Highlight, a.accent);
    palette.setColor(QPalette::HighlightedText, a.selectedText);
    palette.setColor(QPalette::Light, a.controlBackground.lighter(110));
    palette.setColor(QPalette::Midlight, a.controlBackground);
    palette.setColor(QPalette::Mid, a.controlBorder);
    palette.setColor(QPalette::Dark, a.controlBorder.darker(130));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    QColor disabled = a.label;
    disabled.setAlphaF(0.3);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace

ScreenCanvas::ScreenCanvas(sim::World& world, sim::SimProgram* program, QWidget* parent)
    : QWidget(parent)
    , world(world)
    , program(program)
{
    const Rect bounds = screenBounds(world);
    origin = QPointF(bounds.minX(), bounds.minY());
    setFixedSize(int(bounds.size.width), int(bounds.size.height));
    setAttribute(Qt::WA_OpaquePaintEvent);

    if (!program)
        return;
    QtPanel::Options options = QtPanel::optionsFrom(world.defaults().standard());
    options.host = this;
    options.hostOrigin = origin;
    qtPanel = std::make_unique<QtPanel>(program->panel(), options);
    pickerWindow = std::make_unique<IconPickerWindow>(program->picker(), this, origin);
    followProgramWindows();
}

ScreenCanvas::~ScreenCanvas()
{
    setup.reset();
    pickerWindow.reset();
    qtPanel.reset();
}

void ScreenCanvas::followProgramWindows()
{
    SetupView* view = program ? program->shell().setupView() : nullptr;
    if (!view || view != setupShown)
        setup.reset();
    setupShown = view;
    if (!view)
        return;
    if (!setup) {
        setup = std::make_unique<SetupWindow>(*view);
        // Drawn into the screen, never shown on this machine's screen.
        setup->setAttribute(Qt::WA_DontShowOnScreen);
        setup->setPalette(windowPalette(dark));
        setup->show();
    }
    if (setup->size() != setup->sizeHint())
        setup->adjustSize();
    auto& windows = world.windows();
    const auto id = sim::SimAppShell::setupId;
    const auto frame = windows.windowSetup(id) ? std::optional(windows.windowSetup(id)->frame) : std::nullopt;
    if (!frame)
        return;
    double bar = DesktopPainter::titleBarHeight;
    {
        auto guard = world.lock();
        if (auto* root = windows.window(id))
            bar = DesktopPainter::barHeight(*root);
    }
    const Size content{double(setup->width()), double(setup->height())};
    if (frame->size.width != content.width || frame->size.height != bar + content.height)
        windows.setWindowFrame(id,
            {frame->midX() - content.width / 2, frame->midY() - (bar + content.height) / 2, content.width,
                bar + content.height});
}

void ScreenCanvas::setDark(bool isDark)
{
    dark = isDark;
    if (qtPanel)
        qtPanel->setDark(isDark);
    if (pickerWindow)
        pickerWindow->setDark(isDark);
    if (setup)
        setup->setPalette(windowPalette(isDark));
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
    followProgramWindows();
    if (qtPanel)
        qtPanel->render();
    if (pickerWindow)
        pickerWindow->render();
    return grab().toImage();
}

void ScreenCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(-origin);
    DesktopPainter::Extras extras;
    if (program)
        extras.contextMenuTitles = program->menus().titles();
    if (setup)
        extras.paintProgramContent = [this](QPainter& p, const std::string& id, const QRectF& content) {
            if (id != sim::SimAppShell::setupId)
                return false;
            setup->render(
                &p, content.topLeft().toPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            return true;
        };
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
