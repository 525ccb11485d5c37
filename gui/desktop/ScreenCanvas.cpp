/*
 * Draws the simulated desktop into one widget, scaled to fit and centred, or unscaled into an
 * image. Before drawing, the follow methods bring the Qt windows in line with the views the
 * program shows and size the world's window frames to their contents. `paintScreen` then lets
 * `DesktopPainter` draw the world, calling back for the content of the program's windows, and lays
 * the stage with the panel and the picker on top. Both ways of drawing share it, and differ in the
 * painter's transform and in what is refreshed first. World points, screen points (less `origin`)
 * and widget pixels are kept apart throughout.
 */
#include "gui/desktop/ScreenCanvas.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "app/QuarrowApp.h"
#include "gui/FormControls.h"
#include "gui/IconPickerWindow.h"
#include "gui/QtPanel.h"
#include "gui/SettingsWindow.h"
#include "gui/SetupWindow.h"
#include "gui/SpecialFoldersWindow.h"
#include "gui/TourWindow.h"
#include "gui/desktop/AlertPainter.h"
#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopPainter.h"
#include "panel/HeadlessPanel.h"
#include "platform/BuildSettings.h"
#include "platform/Runtime.h"
#include "sim/SimDialogs.h"
#include "sim/SimNetworkMounts.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimProgram.h"
#include "storage/StoredDefaults.h"
#include "ui/TourView.h"

namespace quarrow::gui {

namespace {

// The smallest rectangle around all screens. A screen of 1440 by 900 at 0, 0 with one of 1920 by
// 1080 at -1920, 0 gives -1920, 0, 3360, 1080. The corner can thus be negative, which is why the
// canvas keeps it as `origin`. With no screens a single one of 1440 by 900 is assumed.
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

/// The system's About panel of the program: its icon, name and version, centred.
void paintAboutPanel(QPainter& p, const QRectF& content, const DesktopAppearance& a)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(content.center().x() - 32, content.top() + 18, 64, 64);
    QLinearGradient fill(icon.topLeft(), icon.bottomLeft());
    fill.setColorAt(0, a.accent.lighter(130));
    fill.setColorAt(1, a.accent);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(icon, 14, 14);
    // A five-pointed star, the program's mark.
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 20 : 8.5;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << icon.center() + QPointF(radius * std::cos(angle), radius * std::sin(angle) + 2);
    }
    p.setBrush(Qt::white);
    p.drawPolygon(star);

    QFont title = a.boldFont;
    title.setPixelSize(15);
    p.setFont(title);
    p.setPen(a.label);
    p.drawText(QRectF(content.left(), icon.bottom() + 14, content.width(), 22), Qt::AlignCenter,
        QString::fromUtf8(build::productName));
    p.setFont(a.smallFont);
    p.setPen(a.secondaryLabel);
    p.drawText(QRectF(content.left(), icon.bottom() + 38, content.width(), 18), Qt::AlignCenter,
        QStringLiteral("Version %1").arg(QString::fromUtf8(build::version)));
    p.restore();
}

} // namespace

// `program` may be null. Then there is no stage, panel or picker, and the canvas shows the world
// alone, so later code checks these pointers before using them.
ScreenCanvas::ScreenCanvas(sim::World& world, sim::SimProgram* program, QWidget* parent)
    : QWidget(parent)
    , world(world)
    , program(program)
{
    const Rect bounds = screenBounds(world);
    origin = QPointF(bounds.minX(), bounds.minY());
    screenSize = bounds.size;
    // This promises Qt that each paint covers the whole exposed area, as Qt no longer clears it
    // first. `paintEvent` keeps the promise by filling the margins around the screen itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    if (!program)
        return;
    // The panel's and the picker's windows are drawn from here through the scale, never on screen themselves; nor
    // does the stage keep the application running once the last window on screen has closed.
    stage = std::make_unique<QWidget>();
    stage->setAttribute(Qt::WA_DontShowOnScreen);
    stage->setAttribute(Qt::WA_QuitOnClose, false);
    // The stage is rendered over the finished desktop, so it must stay transparent wherever no
    // panel or picker window lies.
    stage->setAttribute(Qt::WA_NoSystemBackground);
    stage->setFixedSize(int(std::ceil(screenSize.width)), int(std::ceil(screenSize.height)));
    stage->show();
    QtPanel::Options options = QtPanel::optionsFrom(world.defaults().standard());
    options.host = stage.get();
    // The stage's top left corner stands for this world point, so the panel and the picker need it
    // to turn world positions into positions on the stage.
    options.hostOrigin = origin;
    qtPanel = std::make_unique<QtPanel>(program->panel(), options);
    pickerWindow = std::make_unique<IconPickerWindow>(program->picker(), stage.get(), origin);
    pickerWindow->setToolTipDelay(options.toolTipDelay);
    followProgramWindows();
}

ScreenCanvas::~ScreenCanvas()
{
    // The panel and the picker were built with a pointer to the stage, so they have to go before
    // it does.
    special.reset();
    settings.reset();
    tour.reset();
    setup.reset();
    pickerWindow.reset();
    qtPanel.reset();
    stage.reset();
}

// Gives each alert's window the size its text needs in the current appearance. The middle and the
// top edge stay where they were, so a change of height moves only the bottom. The frame is set
// only when the size differs, which keeps repeated calls, one for each paint, from changing the
// world again.
void ScreenCanvas::followDialogs()
{
    auto& dialogs = world.dialogs();
    auto& windows = world.windows();
    const auto& a = DesktopAppearance::of(dark);
    for (const auto& alert : dialogs.shownAlerts()) {
        const auto setup = windows.windowSetup(alert.windowId);
        const double height = AlertPainter::geometry(alert.request, a).height;
        if (setup && (setup->frame.size.height != height || setup->frame.size.width != AlertPainter::width))
            windows.setWindowFrame(alert.windowId,
                {setup->frame.midX() - AlertPainter::width / 2, setup->frame.minY(), AlertPainter::width, height});
    }
}

// Brings every window the canvas follows up to date. Painting by itself runs only `followDialogs`,
// so a view that came or went gets its Qt window made or dropped here.
void ScreenCanvas::followProgramWindows()
{
    followDialogs();
    followSetupWindow();
    followTourWindow();
    followSettingsWindows();
}

namespace {

/// Makes or drops the Qt window of a view the program shows, as the view comes and goes.
template <class Window, class View>
Window* follow(std::unique_ptr<Window>& window, View*& shown, View* view, bool isDark)
{
    // A window is built on one particular view, so another view, or none, drops it before anything
    // else happens. `shown` is merely compared with the new pointer and never read through, so the
    // old view may already be gone.
    if (!view || view != shown)
        window.reset();
    shown = view;
    if (!view)
        return nullptr;
    if (!window) {
        window = std::make_unique<Window>(*view);
        // Drawn into the screen, never shown on this machine's screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setPalette(FormControls::windowPalette(isDark));
        window->show();
    }
    return window.get();
}

} // namespace

void ScreenCanvas::followSettingsWindows()
{
    auto* shell = program ? &program->shell() : nullptr;
    if (auto* window = follow(settings, settingsShown, shell ? shell->settingsView() : nullptr, dark))
        fitWindow(sim::SimAppShell::settingsId, *window);
    if (auto* window = follow(special, specialShown, shell ? shell->specialFoldersView() : nullptr, dark))
        fitWindow(sim::SimAppShell::specialFoldersId, *window);
}

// Null means there is nothing to draw for that id, and `paintScreen` passes this on to the painter
// as false.
QWidget* ScreenCanvas::programWindow(std::string_view id)
{
    if (id == sim::SimAppShell::setupId)
        return setup.get();
    if (id == sim::SimAppShell::tourId)
        return tour.get();
    // A window whose view the program replaced is not drawn: it is dropped at the next follow.
    auto* shell = program ? &program->shell() : nullptr;
    if (id == sim::SimAppShell::settingsId)
        return shell && shell->settingsView() == settingsShown ? settings.get() : nullptr;
    if (id == sim::SimAppShell::specialFoldersId)
        return shell && shell->specialFoldersView() == specialShown ? special.get() : nullptr;
    return nullptr;
}

void ScreenCanvas::followSetupWindow()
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
        setup->setAttribute(Qt::WA_QuitOnClose, false);
        setup->setPalette(FormControls::windowPalette(dark));
        setup->show();
    }
    // The hint can change while the same view stays shown, so the widget is resized first.
    // `fitWindow` reads the widget's actual size and would otherwise fit the frame to the old one.
    if (setup->size() != setup->sizeHint())
        setup->adjustSize();
    fitWindow(sim::SimAppShell::setupId, *setup);
}

// Follows the tour's view as the setup window follows its own, except that the widget keeps the
// size it has and only the frame is adapted to it.
void ScreenCanvas::followTourWindow()
{
    auto view = program ? program->shell().tourView() : nullptr;
    if (!view || view != tourShown)
        tour.reset();
    tourShown = view;
    if (!view)
        return;
    if (!tour) {
        tour = std::make_unique<TourWindow>(*view);
        tour->setAttribute(Qt::WA_DontShowOnScreen);
        tour->setAttribute(Qt::WA_QuitOnClose, false);
        tour->setPalette(FormControls::windowPalette(dark));
        tour->show();
    }
    fitWindow(sim::SimAppShell::tourId, *tour);
}

// Makes the world's frame as large as the content plus its title bar, keeping the centre. Content
// of 400 by 300 under a bar of 28, centred at 720, 450, gets the frame 520, 286, 400, 328. An id
// without a window is ignored, and an equal size changes nothing.
void ScreenCanvas::fitWindow(std::string_view id, const QWidget& content)
{
    auto& windows = world.windows();
    const auto frame = windows.windowSetup(id) ? std::optional(windows.windowSetup(id)->frame) : std::nullopt;
    if (!frame)
        return;
    double bar = DesktopPainter::titleBarHeight;
    {
        // The window is read under the world's lock, as the pointer leads into the world's own
        // data. The block ends the lock before the frame is set below.
        auto guard = world.lock();
        if (auto* root = windows.window(id))
            bar = DesktopPainter::barHeight(*root);
    }
    const Size size{double(content.width()), double(content.height())};
    if (frame->size.width != size.width || frame->size.height != bar + size.height)
        windows.setWindowFrame(id,
            {frame->midX() - size.width / 2, frame->midY() - (bar + size.height) / 2, size.width, bar + size.height});
}

// Recolours the windows that exist now. Those made later take their palette from `dark` when they
// are created, so it is stored first.
void ScreenCanvas::setDark(bool isDark)
{
    dark = isDark;
    if (qtPanel)
        qtPanel->setDark(isDark);
    if (pickerWindow)
        pickerWindow->setDark(isDark);
    if (setup)
        setup->setPalette(FormControls::windowPalette(isDark));
    if (tour)
        tour->setPalette(FormControls::windowPalette(isDark));
    if (settings)
        settings->setPalette(FormControls::windowPalette(isDark));
    if (special)
        special->setPalette(FormControls::windowPalette(isDark));
    update();
}

// The smaller ratio wins, so the whole screen fits without distortion. A widget of 720 by 600 for
// a screen of 1440 by 900 gives 0.5, not 0.67. A screen without area gives 1, which avoids
// dividing by zero.
double ScreenCanvas::screenScale() const
{
    if (screenSize.width <= 0 || screenSize.height <= 0)
        return 1;
    return std::max(0.0, std::min(width() / screenSize.width, height() / screenSize.height));
}

// The scaled screen is centred: in the example of 720 by 600 it is 720 by 450, with 75 pixels free
// above and below.
QRectF ScreenCanvas::screenRect() const
{
    const double scale = screenScale();
    const QSizeF size(screenSize.width * scale, screenSize.height * scale);
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

// The inverse of `worldPoint`, but rounded to whole pixels. At a scale of 0.5 a point sent there
// and back can therefore be off by up to one world point along each axis.
QPoint ScreenCanvas::widgetPoint(Point p) const
{
    const QRectF screen = screenRect();
    const double scale = screenScale();
    return (screen.topLeft() + QPointF(p.x - origin.x(), p.y - origin.y()) * scale).toPoint();
}

// With that same widget and `origin` at 0, 0, the pixel 360, 300 becomes 360, 225 within the
// screen and 720, 450 in the world. Pixels in the margins are not clamped and give points outside
// the screen. A scale of 0 cannot be divided by, so it yields the origin.
Point ScreenCanvas::worldPoint(const QPointF& local) const
{
    const QRectF screen = screenRect();
    const double scale = screenScale();
    if (scale <= 0)
        return {origin.x(), origin.y()};
    const QPointF at = (local - screen.topLeft()) / scale;
    return {at.x() + origin.x(), at.y() + origin.y()};
}

// The order matters: the application is asked only once the program is known to exist and to be
// running.
bool ScreenCanvas::isStatusItemShown() const
{
    return program && program->isRunning() && program->quarrowApp().isIconInserted();
}

QSize ScreenCanvas::sizeHint() const
{
    return {int(std::ceil(screenSize.width)), int(std::ceil(screenSize.height))};
}

QSize ScreenCanvas::minimumSizeHint() const
{
    return sizeHint() / 4;
}

// Works at one pixel for each point, whatever the widget's size, and needs no event loop to catch
// up: windows are followed, and the panel and picker rendered, before anything is painted.
QImage ScreenCanvas::snapshot()
{
    followProgramWindows();
    if (qtPanel)
        qtPanel->render();
    if (pickerWindow)
        pickerWindow->render();
    QImage image(sizeHint(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintScreen(painter);
    painter.end();
    return image;
}

void ScreenCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF screen = screenRect();
    // The widget's rest, around the screen, is the window's background.
    if (!screen.contains(QRectF(event->rect())))
        painter.fillRect(event->rect(), palette().window());
    painter.translate(screen.topLeft());
    painter.scale(screenScale(), screenScale());
    // Set after the scaling, so the clip is in screen points. It keeps windows that reach past the
    // screen's edge out of the margins.
    painter.setClipRect(QRectF(QPointF(), QSizeF(screenSize.width, screenSize.height)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintScreen(painter);
}

// Expects a painter whose zero is the screen's top left corner and whose unit is one point. The
// shift by `origin` then lets everything in the world be drawn at its world coordinates.
void ScreenCanvas::paintScreen(QPainter& painter)
{
    followDialogs();
    painter.save();
    painter.translate(-origin);
    DesktopPainter::Extras extras;
    if (program)
        extras.contextMenuTitles = program->menus().titles();
    // Called with a window's id and content area, and answers whether it drew the content. The ids
    // of the About panel and of alerts are tested first, then the open file panel and list choice,
    // and last the windows drawn by Qt widgets.
    extras.paintProgramContent = [this](QPainter& p, const std::string& id, const QRectF& content) {
        if (id == sim::SimAppShell::aboutId) {
            paintAboutPanel(p, content, DesktopAppearance::of(dark));
            return true;
        }
        if (id.starts_with(sim::SimDialogs::alertIdPrefix)) {
            for (const auto& alert : world.dialogs().shownAlerts())
                if (alert.windowId == id)
                    AlertPainter::paint(p, content, alert.request, DesktopAppearance::of(dark));
            return true;
        }
        if (const auto panel = world.dialogs().shownFilePanel(); panel && panel->windowId == id) {
            std::vector<SheetPainter::Entry> entries;
            for (const auto& entry : world.dialogs().shownPanelEntries())
                entries.push_back({QString::fromStdString(entry.name), entry.isFolder});
            SheetPainter::paintFilePanel(
                p, content, panel->request, QString::fromStdString(panel->field), entries, DesktopAppearance::of(dark));
            return true;
        }
        if (const auto list = world.dialogs().shownListChoice(); list && list->windowId == id) {
            SheetPainter::paintListChoice(p, content, list->request, int(list->selected), DesktopAppearance::of(dark));
            return true;
        }
        QWidget* drawn = programWindow(id);
        if (!drawn)
            return false;
        drawn->render(
            &p, content.topLeft().toPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return true;
    };
    extras.isStatusItemShown = isStatusItemShown();
    extras.isStatusItemOpen = isMenuOpen;
    // The time comes from the world's clock, not the machine's, so a scripted time shows in the
    // bar. English is fixed whatever the machine's locale, giving text such as "Tue 5 Mar  9:07".
    const auto now = world.runtime().clock().wallNow().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    extras.clock
        = QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("ddd d MMM  H:mm"));
    auto& mounts = world.networkMounts();
    // The server and the length are filled in only while the dialog is up. The painter receives
    // the number of typed characters, not the password.
    if (mounts.isAuthenticationShowing()) {
        extras.passwordServer = serverAsking(mounts);
        extras.passwordLength = int(password.size());
    }
    DesktopPainter::paint(painter, world, DesktopAppearance::of(dark), extras);
    // Undoes the shift by `origin` before the stage is drawn. Positions on the stage already count
    // from the screen's corner, so a second shift would misplace the panel and the picker whenever
    // `origin` is not zero.
    painter.restore();
    // The panel and the picker above everything else, as their windows float above all others.
    if (stage)
        stage->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

} // namespace quarrow::gui
