// Xlib's macros (None, Bool, Status, CursorShape) would break GoogleTest's and Qt's own names: both come first.
// clang-format off
#include <gtest/gtest.h>

#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "DesktopSession.h"
#include "gui/ReferencePicture.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/X11WindowList.h"
#include "panel/IconPickerPanel.h"
#include "panel/PanelModel.h"
#include "platform/BuildSettings.h"
#include "runtime/NotificationHub.h"
#include "settings/AppSettings.h"
#include "storage/DefaultsStore.h"
#include "storage/FolderStorage.h"

namespace quarrow::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The whole screen, or one rectangle of it, as the X server has it now.
QImage grab(Display* display, XWindowId window, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage copy(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(row));
        if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst)
            std::memcpy(line, image->data + std::ptrdiff_t(row) * image->bytes_per_line, std::size_t(width) * 4);
        else
            for (int column = 0; column < width; ++column)
                line[column] = QRgb(XGetPixel(image, column, row));
        for (int column = 0; column < width; ++column)
            line[column] |= 0xFF000000u;
    }
    XDestroyImage(image);
    return copy;
}

/// The colour of the panel's material, as its palette gives it, in the light and the dark appearance.
const QColor lightMaterial(246, 246, 248);
const QColor darkMaterial(40, 40, 42);

/// The body of a panel or icon picker whose window covers `window`: the window without the room it keeps for the
/// shadow.
QRect bodyOf(const QRect& window)
{
    return window.adjusted(14, 9, -14, -19);
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

int distance(QRgb pixel, const QColor& colour)
{
    return std::max({std::abs(qRed(pixel) - colour.red()), std::abs(qGreen(pixel) - colour.green()),
        std::abs(qBlue(pixel) - colour.blue())});
}

/** What is wrong with the body of a panel or icon picker whose window covers `window` in `shot` (the screen): pixels
    along its edges (just inside its hairline and a little further in, past the rounded corners, where nothing but
    the material shows) that are black or another colour than `material`. Empty when it is drawn. */
std::string paintFaults(const QImage& shot, const QRect& window, const QColor& material)
{
    const QRect body = bodyOf(window);
    if (!shot.rect().contains(body) || body.width() < 30 || body.height() < 30)
        return "the body is off the screen";
    std::string faults;
    const int corner = 12;
    auto along = [&](const char* edge, QPoint from, QPoint step, int count) {
        int black = 0;
        int other = 0;
        QRgb seen = 0;
        for (int i = 0; i < count; ++i) {
            const QRgb pixel = shot.pixel(from + step * i);
            black += isBlack(pixel) ? 1 : 0;
            if (distance(pixel, material) > 1) {
                ++other;
                seen = pixel;
            }
        }
        if (black > 0)
            faults += std::string(edge) + " edge: " + std::to_string(black) + " of " + std::to_string(count)
                + " pixels black; ";
        else if (other > 0)
            faults += std::string(edge) + " edge: " + std::to_string(other) + " of " + std::to_string(count)
                + " pixels not " + material.name().toStdString() + " (" + QColor(seen).name().toStdString() + "); ";
    };
    for (const int in : {1, 3}) {
        const int across = body.width() - 2 * corner;
        const int down = body.height() - 2 * corner;
        along("top", {body.left() + corner, body.top() + in}, {1, 0}, across);
        along("bottom", {body.left() + corner, body.bottom() - in}, {1, 0}, across);
        along("left", {body.left() + in, body.top() + corner}, {0, 1}, down);
        along("right", {body.right() - in, body.top() + corner}, {0, 1}, down);
    }
    return faults;
}

/// The radius of the rounded body of a panel.
constexpr int cornerRadius = 10;

/// How far the centre of pixel `p` lies outside the rounded body `body` (negative inside).
double outside(const QRect& body, QPoint p)
{
    const double half = cornerRadius;
    const double x = std::abs(p.x() + 0.5 - (body.left() + body.width() / 2.0)) - (body.width() / 2.0 - half);
    const double y = std::abs(p.y() + 0.5 - (body.top() + body.height() / 2.0)) - (body.height() / 2.0 - half);
    return std::hypot(std::max(x, 0.0), std::max(y, 0.0)) + std::min(std::max(x, y), 0.0) - half;
}

/** What shows of the window `window` besides the rounded bodies of `drawn` (its own and any other panel's of the
    program that may change meanwhile): the pixels of `after` in and around the window that differ from `before`,
    the screen before the window opened, more than 1.5 pixels outside every body (the one-bit shape's edge). Empty
    when nothing but the bodies shows. */
std::string uncoveredFaults(
    const QImage& before, const QImage& after, const QRect& window, const std::vector<QRect>& drawn)
{
    std::vector<QRect> bodies;
    for (const QRect& other : drawn)
        bodies.push_back(bodyOf(other));
    const QRect area = window.adjusted(-2, -2, 2, 2).intersected(after.rect());
    int changed = 0;
    int black = 0;
    std::optional<QPoint> first;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint p(x, y);
            if (before.pixel(p) == after.pixel(p))
                continue;
            if (std::any_of(bodies.begin(), bodies.end(), [&](const QRect& body) { return outside(body, p) <= 1.5; }))
                continue;
            ++changed;
            black += isBlack(after.pixel(p)) ? 1 : 0;
            if (!first)
                first = p;
        }
    }
    if (changed == 0)
        return {};
    return std::to_string(changed) + " pixels around the body changed (" + std::to_string(black)
        + " black), the first at " + std::to_string(first->x() - window.left()) + ","
        + std::to_string(first->y() - window.top()) + " in the window";
}

/** The body of the panel whose window covers `window` in `shot`, with what shows past its rounded corners (the window
    behind, where no compositing manager runs) and their anti-aliased rim painted over in one colour. */
QImage panelBody(const QImage& shot, const QRect& window)
{
    QImage body = shot.copy(bodyOf(window));
    const QRgb masked = qRgb(255, 0, 255);
    const double inside = cornerRadius - 1.5;
    for (int y = 0; y < body.height(); ++y) {
        for (int x = 0; x < body.width(); ++x) {
            // The distance past the centre of the nearest corner's arc, along each axis (0 away from the corners).
            const double dx = std::max({0.0, cornerRadius - (x + 0.5), (x + 0.5) - (body.width() - cornerRadius)});
            const double dy = std::max({0.0, cornerRadius - (y + 0.5), (y + 0.5) - (body.height() - cornerRadius)});
            if (dx > 0 && dy > 0 && dx * dx + dy * dy > inside * inside)
                body.setPixel(x, y, masked);
        }
    }
    return body;
}

/// Whether the run writes the pictures it checks into the references folder rather than comparing them (the
/// update-references target asks for it).
bool updatesReferences()
{
    return std::getenv("QUARROW_UPDATE_REFERENCES") != nullptr;
}

/** The program itself, started as a user would start it on an X11 session: a fresh home folder (the session's), one
    favorite folder in its config file, and what it writes to standard error kept in a file. Clicks come from a
    connection of the "user" through XTest, as hardware would make them. */
class QuarrowProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user);
        const char* configHome = std::getenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(configHome) << "run the test through tests/linux/x11-session";
        fs::create_directories(target);
        writeFavorites(nlohmann::json::array({{{"type", "folder"}, {"path", target}, {"name", "Target"}}}));
    }

    /// Writes the config file the program reads at its start, with these favorites.
    static void writeFavorites(const nlohmann::json& favorites)
    {
        const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quarrow";
        fs::create_directories(folder);
        std::ofstream(folder / "config.json") << nlohmann::json{{"version", 2}, {"favorites", favorites}}.dump(2);
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "quarrow wrote:\n" << readFile(errors) << "\n";
    }

    std::string output() const { return readFile(errors); }

    /// Where GSettings' key file keeps the desktop's settings in this session, as a desktop without dconf keeps them.
    static fs::path desktopSettings() { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "glib-2.0" / "settings"; }

    /** Makes what starts from now on see a desktop that asks for the dark appearance in its interface settings (or,
        `dark` false, one that asks for nothing), until `stopAskingForDark`. */
    static void askForDark(bool dark = true)
    {
        if (!dark)
            return;
        fs::create_directories(desktopSettings());
        std::ofstream(desktopSettings() / "keyfile") << "[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n";
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
    }

    /// What starts from now on sees the session's own settings again, which ask for nothing.
    static void stopAskingForDark()
    {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        fs::remove_all(desktopSettings());
    }

    /// The top-level windows `pid` shows on screen, frontmost last.
    std::vector<WindowInfo> shownWindows(std::int32_t pid)
    {
        std::vector<WindowInfo> shown;
        X11WindowList windows(*session.x11);
        for (const auto& window : windows.onScreenWindows().value_or(std::vector<WindowInfo>{}))
            if (window.ownerPid == pid && window.bounds && session.x11->isViewable(window.number))
                shown.push_back(window);
        return shown;
    }

    /// Runs the program again with `arguments` until it ends (at most 10 s): its exit status, and what it wrote.
    std::pair<int, std::string> startAgain(const std::string& arguments)
    {
        const auto written = fs::path(logFolder.path()) / "later.txt";
        const std::string command = "timeout 10 '" + std::string(QUARROW_EXECUTABLE) + "' " + arguments + " 2>'"
            + written.string() + "' </dev/null >/dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(written)};
    }

    /// The program's window titled `title`, once it shows (within `limit`).
    std::optional<WindowInfo> waitForWindowTitled(const std::string& title, Duration limit = seconds(20))
    {
        std::optional<WindowInfo> found;
        session.waitUntil(
            [&] {
                for (const auto& shown : shownWindows(program->pid()))
                    if (shown.name == title)
                        found = shown;
                return found.has_value();
            },
            limit);
        return found;
    }

    /// Asks the window manager's way to close `window`, as its title bar's close button does.
    void close(XWindowId window)
    {
        Display* display = session.x11->display();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = session.x11->atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(session.x11->atom("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        EXPECT_TRUE(session.waitUntil([&] { return shownWindows(program->pid()).empty(); })) << "the window stays";
    }

    /// The first top-level window `pid` shows on screen, once it shows.
    std::optional<WindowInfo> shownWindow(std::int32_t pid)
    {
        auto shown = shownWindows(pid);
        return shown.empty() ? std::nullopt : std::optional<WindowInfo>(shown.front());
    }

    /// The middle of the last row of the panel in `window`: at the bottom of its frame, inside the window's shadow.
    static Point lastRow(const WindowInfo& window)
    {
        const Rect frame = *window.bounds;
        const double shadowBelow = 19;
        return {frame.midX(), frame.maxY() - shadowBelow - PanelMetrics::inset - PanelMetrics::rowHeight / 2};
    }

    /// The middle of the first row of the panel in `window`, below its top bar.
    static Point firstRow(const WindowInfo& window)
    {
        const Rect frame = *window.bounds;
        const double shadowAbove = 9;
        return {frame.midX(),
            frame.minY() + shadowAbove + PanelMetrics::inset + PanelMetrics::topBarHeight + PanelMetrics::topBarSpacing
                + PanelMetrics::rowHeight / 2};
    }

    /** Waits for the window of `application`, starts the program, and middle-clicks in the right part of that
        window until the panel opens: `window` and `program` are set, the panel's window is returned. */
    std::optional<WindowInfo> openPanelOver(const LaunchedApp& application)
    {
        const auto shown = session.waitForWindow(application.pid());
        if (!shown)
            return std::nullopt;
        return openPanelOver(*shown);
    }

    /// The same over the window `shown`.
    std::optional<WindowInfo> openPanelOver(XWindowId shown)
    {
        window = shown;
        const auto client = session.x11->rootRect(window);
        if (!client)
            return std::nullopt;
        program = std::make_unique<LaunchedApp>(
            std::vector<std::string>{"sh", "-c", "exec \"$0\" 2>\"$1\"", QUARROW_EXECUTABLE, errors.string()});
        if (program->pid() <= 0)
            return std::nullopt;
        return openPanel(program->pid(), {client->minX() + client->size.width * 0.6, client->midY()});
    }

    void click(unsigned button, Point where)
    {
        XTestFakeMotionEvent(user->display(), -1, int(where.x), int(where.y), CurrentTime);
        XTestFakeButtonEvent(user->display(), button, True, CurrentTime);
        XTestFakeButtonEvent(user->display(), button, False, CurrentTime);
        XFlush(user->display());
    }

    /// Presses and releases the key of each keysym in turn, as the user's keyboard would.
    void press(const std::vector<KeySym>& keys)
    {
        for (const KeySym key : keys) {
            const KeyCode code = XKeysymToKeycode(user->display(), key);
            XTestFakeKeyEvent(user->display(), code, True, CurrentTime);
            XTestFakeKeyEvent(user->display(), code, False, CurrentTime);
        }
        XFlush(user->display());
    }

    /// Presses `key` while `modifiers` are held down.
    void chord(const std::vector<KeySym>& modifiers, KeySym key)
    {
        for (const KeySym modifier : modifiers)
            XTestFakeKeyEvent(user->display(), XKeysymToKeycode(user->display(), modifier), True, CurrentTime);
        press({key});
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
            XTestFakeKeyEvent(user->display(), XKeysymToKeycode(user->display(), *modifier), False, CurrentTime);
        XFlush(user->display());
    }

    /// Whether the input focus is in `shown` (the window itself; Qt keeps no child windows of its own).
    bool hasInputFocus(const WindowInfo& shown)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(session.x11->display(), &focus, &revert);
        return focus == shown.number;
    }

    /// The first window of `pid` below `under`, searched depth first, that `accepts` (given its depth below `under`).
    std::optional<XWindowId> findWindow(
        std::int32_t pid, XWindowId under, const std::function<bool(XWindowId, int)>& accepts, int depth = 0)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(session.x11->display(), under, &root, &parent, &children, &count))
            return std::nullopt;
        std::vector<::Window> found(children, children + count);
        if (children)
            XFree(children);
        for (const ::Window child : found) {
            const auto owner = session.x11->number(child, "_NET_WM_PID");
            if (owner && std::int32_t(*owner) == pid && session.x11->isViewable(child) && accepts(child, depth))
                return child;
            if (auto inner = findWindow(pid, child, accepts, depth + 1))
                return inner;
        }
        return std::nullopt;
    }

    /** Opens the icon picker of the last row of `panel` through the row's menu, as a person would: the add item, a
        separator, Rename…, Change Icon…. Answers the picker's window. */
    std::optional<WindowInfo> openPicker(const WindowInfo& panel)
    {
        click(3, lastRow(panel));
        const bool hasMenu = session.waitUntil([&] {
            return findWindow(program->pid(), session.x11->root(), [&](XWindowId window, int depth) {
                XWindowAttributes attributes{};
                return depth == 0 && XGetWindowAttributes(session.x11->display(), window, &attributes)
                    && attributes.override_redirect;
            }).has_value();
        });
        if (!hasMenu)
            return std::nullopt;
        press({XK_Down, XK_Down, XK_Down, XK_Return});
        std::optional<WindowInfo> picker;
        session.waitUntil([&] {
            for (const auto& shown : shownWindows(program->pid()))
                if (shown.number != panel.number)
                    picker = shown;
            return picker.has_value();
        });
        return picker;
    }

    /// The height of the window `pid` shows other than `panel`, as the server has it now; 0 while there is none.
    double otherWindowHeight(std::int32_t pid, const WindowInfo& panel)
    {
        for (const auto& shown : shownWindows(pid))
            if (shown.number != panel.number)
                return shown.bounds->size.height;
        return 0;
    }

    /// Whether the clicked window's title starts with `name` (Thunar names its folder there).
    bool windowShows(const std::string& name)
    {
        return session.x11->text(window, "_NET_WM_NAME").value_or("").starts_with(name);
    }

    /** Middle-clicks `where` until the program's panel shows (at least ten times, and for at most 40 s): a click
        that comes before the program's taps are in place, or before the clicked application has joined the
        accessibility bus, reaches the application or is routed as a click elsewhere, and the program says so in its
        log. */
    std::optional<WindowInfo> openPanel(std::int32_t program, Point where)
    {
        // The taps are started once the program has read its grants.
        if (!session.waitUntil([&] { return output().find("Middle-click event tap started") != std::string::npos; }))
            return std::nullopt;
        // A freshly started application may take many seconds to join the bus (Nautilus does): the clicks go on
        // for a while.
        std::optional<WindowInfo> panel;
        const auto giveUp = session.runtime.clock().now() + seconds(40);
        for (int attempt = 0; !panel && (attempt < 10 || session.runtime.clock().now() < giveUp); ++attempt) {
            const auto routed = output().size();
            beforeClick = screen();
            click(2, where);
            session.waitUntil(
                [&] {
                    panel = shownWindow(program);
                    return panel || output().find("Middle-click → other", routed) != std::string::npos;
                },
                seconds(5));
        }
        return panel;
    }

    QImage screen()
    {
        Display* display = session.x11->display();
        return grab(display, session.x11->root(), 0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display)));
    }

    /** Waits until the panel's window shows its body (its middle neither what was there before the click nor the
        black of a window not drawn yet), then writes the whole screen to `name` in the pictures folder. The window is
        read from the window itself: the screen's copy of a window of another depth may lag behind. */
    void picture(const WindowInfo& panel, const std::string& name)
    {
        const QRect area(int(panel.bounds->minX()), int(panel.bounds->minY()), int(panel.bounds->size.width),
            int(panel.bounds->size.height));
        const QImage underneath = beforeClick.copy(area);
        const QPoint middle(area.width() / 2, area.height() / 2);
        Display* display = session.x11->display();
        ASSERT_TRUE(session.waitUntil([&] {
            drawn = grab(display, panel.number, 0, 0, area.width(), area.height());
            return !drawn.isNull() && drawn.pixel(middle) != underneath.pixel(middle)
                && qGray(drawn.pixel(middle)) > 16;
        }));
        // The screen's own copy of a window of another depth may lag behind the window's: it is taken once it agrees.
        QImage whole;
        ASSERT_TRUE(session.waitUntil([&] {
            whole = screen();
            return whole.pixel(area.topLeft() + middle) == drawn.pixel(middle);
        }));
        save(whole, name);
    }

    static void save(const QImage& image, const std::string& name)
    {
        fs::create_directories(QUARROW_SCREENSHOTS_DIR);
        const auto file = fs::path(QUARROW_SCREENSHOTS_DIR) / name;
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
    }

    static QRect areaOf(const WindowInfo& shown)
    {
        return QRect(int(shown.bounds->minX()), int(shown.bounds->minY()), int(shown.bounds->size.width),
            int(shown.bounds->size.height));
    }

    /** Waits until the screen shows the body of the panel or icon picker in `shown` drawn in `material` with no black
        along its edges and nothing else of its window: around the body the screen is as it was before the last
        middle-click (`beforeClick`), apart from the bodies of the program's windows in `others` (unless the window
        below does not hold still: it draws itself anew as it loses the keyboard to the panel). Writes the whole
        screen to `name` in the pictures folder and checks it, within a limit. The picture is written whatever it
        shows. */
    void paintedPicture(const WindowInfo& shown, const std::string& name, const QColor& material = lightMaterial,
        const std::vector<WindowInfo>& others = {}, bool belowHoldsStill = true)
    {
        const QRect area = areaOf(shown);
        std::vector<QRect> drawn{area};
        for (const auto& other : others)
            drawn.push_back(areaOf(other));
        std::string faults;
        std::string uncovered;
        session.waitUntil(
            [&] {
                shot = screen();
                faults = paintFaults(shot, area, material);
                uncovered = belowHoldsStill ? uncoveredFaults(beforeClick, shot, area, drawn) : std::string();
                return faults.empty() && uncovered.empty();
            },
            seconds(10));
        save(shot, name);
        lastPicture = name;
        EXPECT_EQ(faults, "") << name;
        EXPECT_EQ(uncovered, "") << name << ": the window shows more than the body";
    }

    /** Compares `picture`, written as `name` in the pictures folder, with the reference of that name (or, updating the
        references, writes it there). Answers what differs; empty when it matches. */
    static std::string checkPicture(
        const QImage& picture, const std::string& name, const gui::pictures::Tolerance& tolerance)
    {
        save(picture, name);
        const auto drawn = QString::fromStdString((fs::path(QUARROW_SCREENSHOTS_DIR) / name).string());
        const auto reference = QString::fromStdString((fs::path(QUARROW_REFERENCES_DIR) / name).string());
        if (updatesReferences())
            return picture.save(reference) ? "" : "cannot write " + reference.toStdString();
        return gui::pictures::checkAgainstReference(picture, drawn, reference, tolerance);
    }

    /** Checks the body of the panel in `shown` (its own pixels, not those of the window behind its corners) against
        the reference `name`, written beside the pictures. The caret of its filter blinks: the screen is read again
        for a while, until one picture matches. */
    void expectPanelBody(const WindowInfo& shown, const std::string& name)
    {
        const QRect area(int(shown.bounds->minX()), int(shown.bounds->minY()), int(shown.bounds->size.width),
            int(shown.bounds->size.height));
        // A one-pixel shift of a row's label or icon changes a hundred pixels or more of the body.
        const gui::pictures::Tolerance tolerance{40, 0.001};
        std::string differs;
        session.waitUntil(
            [&] {
                differs = checkPicture(panelBody(screen(), area), name, tolerance);
                return differs.empty();
            },
            seconds(3));
        EXPECT_EQ(differs, "");
    }

    /** Checks the title of the first row of the panel in `panel`, as the last picture shows it, against the reference
        picture `reference` (the row's label, from its leading edge). The title is written beside the pictures, named
        after the last picture (`linux-panel-nemo-first-row.png`), and its difference with it when they differ. */
    void expectFirstRow(const WindowInfo& panel, const std::string& reference)
    {
        const QRect body = bodyOf(QRect(int(panel.bounds->minX()), int(panel.bounds->minY()),
            int(panel.bounds->size.width), int(panel.bounds->size.height)));
        const double rowTop = PanelMetrics::inset + PanelMetrics::topBarHeight + PanelMetrics::topBarSpacing;
        const QImage title = shot.copy(QRect(body.left() + int(PanelMetrics::inset + PanelMetrics::labelLeading) - 4,
            body.top() + int(rowTop), 100, int(PanelMetrics::rowHeight)));
        const std::string name = fs::path(lastPicture).stem().string() + "-first-row.png";
        save(title, name);
        const auto drawn = QString::fromStdString((fs::path(QUARROW_SCREENSHOTS_DIR) / name).string());
        const auto expected = QString::fromStdString((fs::path(QUARROW_REFERENCES_DIR) / reference).string());
        if (updatesReferences()) {
            EXPECT_TRUE(title.save(expected)) << expected.toStdString();
            return;
        }
        EXPECT_EQ(gui::pictures::checkAgainstReference(title, drawn, expected, {48, 0.03}), "")
            << "the first row's title";
    }

    DesktopSession session;
    std::unique_ptr<X11Connection> user = X11Connection::open();
    std::unique_ptr<LaunchedApp> program;
    /// The application window the panel was opened over.
    XWindowId window = 0;
    ScratchFolder start{"Program start"};
    ScratchFolder elsewhere{"Program target"};
    std::string target = elsewhere.path() + "/Target folder";
    ScratchFolder logFolder{"Program log"};
    fs::path errors = fs::path(logFolder.path()) / "stderr.txt";
    /// The screen as it was before the last middle-click.
    QImage beforeClick;
    /// The panel's window as the last picture took it.
    QImage drawn;
    /// The screen as the last painted picture took it.
    QImage shot;
    /// The name of the last painted picture.
    std::string lastPicture;

    /** Opens the Save As dialog of the editor `application`, whose window `shown` is, with its keys (pressed again
        while the dialog does not show: the editor may not have the keyboard yet), and types `savedName` into its
        Name field as a person would. Answers the dialog's window. */
    std::optional<XWindowId> openSaveAsWithNameTyped(const LaunchedApp& application, XWindowId shown)
    {
        std::optional<XWindowId> dialog;
        for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
            chord({XK_Control_L, XK_Shift_L}, XK_s);
            session.waitUntil(
                [&] {
                    X11WindowList windows(*session.x11);
                    for (const auto& listed : windows.onScreenWindows().value_or(std::vector<WindowInfo>{}))
                        if (listed.ownerPid == application.pid() && listed.number != shown && listed.name == "Save As")
                            dialog = listed.number;
                    return dialog.has_value();
                },
                seconds(5));
        }
        if (dialog) {
            chord({XK_Control_L}, XK_a);
            press({XK_n, XK_o, XK_t, XK_e, XK_s, XK_period, XK_t, XK_x, XK_t});
        }
        return dialog;
    }

    /// The name typed into a Save As dialog.
    static constexpr const char* savedName = "notes.txt";
};

TEST_F(QuarrowProgramTest, AMiddleClickInThunarOpensTheDrawnPanelAndAPickMovesThatWindow)
{
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    ASSERT_TRUE(panel) << "no panel";
    EXPECT_NE(output().find("Middle-click → file manager window"), std::string::npos);
    paintedPicture(*panel, "linux-panel-thunar.png");
    expectFirstRow(*panel, "linux-panel-first-row.png");
    expectPanelBody(*panel, "linux-panel-thunar-body.png");

    // The one favorite is the panel's last row.
    click(1, lastRow(*panel));

    // That very window shows the folder.
    ASSERT_TRUE(session.waitUntil([&] { return windowShows("Target folder"); }))
        << session.x11->text(window, "_NET_WM_NAME").value_or("");
    EXPECT_TRUE(session.waitUntil([&] { return output().find("Thunar: moved to the folder") != std::string::npos; }));
    EXPECT_TRUE(session.waitUntil([&] { return !shownWindow(program->pid()); })) << "the panel stays";
}

TEST_F(QuarrowProgramTest, AChoosersPanelStartsWithTheFolderOfAnOpenThunarWindowAndAPickMovesTheChooserThere)
{
    // Thunar shows a folder of its own; the chooser starts elsewhere.
    ScratchFolder shownInThunar{"Open in Thunar"};
    LaunchedApp thunar({"thunar", shownInThunar.path()});
    ASSERT_TRUE(session.waitForWindow(thunar.pid())) << "no Thunar window";
    LaunchedApp zenity({"zenity", "--file-selection", "--filename=" + start.path() + "/"});
    auto panel = openPanelOver(zenity);
    ASSERT_TRUE(panel) << "no panel";
    paintedPicture(*panel, "linux-panel-open-windows.png");

    // The first row, above the separator and the one favorite, is Thunar's folder: the chooser arrives there (the
    // navigator reads the chooser's path bar naming it).
    click(1, firstRow(*panel));
    ASSERT_TRUE(session.waitUntil([&] {
        return output().find("GTK file chooser: moved to the folder") != std::string::npos;
    })) << output();
}

TEST_F(QuarrowProgramTest, AfterAPickThunarsNextPanelHasABackButtonThatTakesTheWindowBack)
{
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    ASSERT_TRUE(panel) << "no panel";
    click(1, lastRow(*panel));
    ASSERT_TRUE(session.waitUntil([&] { return windowShows("Target folder"); }));
    ASSERT_TRUE(session.waitUntil([&] { return !shownWindow(program->pid()); })) << "the panel stays";

    const auto client = session.x11->rootRect(window);
    ASSERT_TRUE(client);
    panel = openPanel(program->pid(), {client->minX() + client->size.width * 0.6, client->midY()});
    ASSERT_TRUE(panel) << "no second panel";
    paintedPicture(*panel, "linux-panel-back.png");
    // The back button: the first of the top bar, at its left.
    const Rect frame = *panel->bounds;
    click(1,
        {frame.minX() + 14 + PanelMetrics::inset + 2 + PanelMetrics::topBarHeight / 2,
            frame.minY() + 9 + PanelMetrics::inset + PanelMetrics::topBarHeight / 2});
    EXPECT_TRUE(session.waitUntil([&] { return windowShows("Program start"); }))
        << session.x11->text(window, "_NET_WM_NAME").value_or("");
}

TEST_F(QuarrowProgramTest, AnEditorsSaveAsKeepsTheNameTypedWhenAPickMovesItAndSavesThere)
{
    // A person types the file's name, moves the dialog with the panel, and saves: the file lands in the folder picked.
    LaunchedApp mousepad({"mousepad"});
    const auto editor = session.waitForWindow(mousepad.pid());
    ASSERT_TRUE(editor) << "no window";
    const auto dialog = openSaveAsWithNameTyped(mousepad, *editor);
    ASSERT_TRUE(dialog) << "no Save As dialog";
    auto panel = openPanelOver(*dialog);
    ASSERT_TRUE(panel) << "no panel";
    click(1, lastRow(*panel));
    ASSERT_TRUE(session.waitUntil([&] {
        return output().find("GTK file chooser: moved to the folder") != std::string::npos;
    })) << output();
    ASSERT_TRUE(session.waitUntil([&] { return !shownWindow(program->pid()); })) << "the panel stays";
    save(screen(), "linux-save-as-moved.png");

    // The first Return in the Name field saves.
    press({XK_Return});
    EXPECT_TRUE(session.waitUntil([&] { return fs::exists(fs::path(target) / savedName); }))
        << "nothing saved as " << (fs::path(target) / savedName);
}

TEST_F(QuarrowProgramTest, TypingFiltersThePanelAndReturnMovesTheClickedWindow)
{
    // The panel takes the keyboard for its filter; the keys the pick sends to Thunar reach Thunar again.
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    ASSERT_TRUE(panel) << "no panel";
    ASSERT_TRUE(session.waitUntil([&] { return hasInputFocus(*panel); })) << "the panel has no focus";
    press({XK_t, XK_a, XK_r, XK_Return});
    ASSERT_TRUE(session.waitUntil([&] { return windowShows("Target folder"); }))
        << session.x11->text(window, "_NET_WM_NAME").value_or("");
    EXPECT_TRUE(session.waitUntil([&] { return !shownWindow(program->pid()); })) << "the panel stays";
}

TEST_F(QuarrowProgramTest, EscapeClosesThePanelAndLeavesTheWindowWhereItWas)
{
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    ASSERT_TRUE(panel) << "no panel";
    press({XK_Escape});
    ASSERT_TRUE(session.waitUntil([&] { return !shownWindow(program->pid()); })) << "the panel stays";
    EXPECT_TRUE(windowShows("Program start"));
}

TEST_F(QuarrowProgramTest, AGroupOpensItsPanelBesideAndItsFolderMovesTheClickedWindow)
{
    const std::string inner = elsewhere.path() + "/Inner folder";
    fs::create_directories(inner);
    writeFavorites(nlohmann::json::array({{{"type", "folder"}, {"path", target}, {"name", "Target"}},
        {{"type", "group"}, {"name", "More"},
            {"children", nlohmann::json::array({{{"type", "folder"}, {"path", inner}, {"name", "Inner"}}})}}}));
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    ASSERT_TRUE(panel) << "no panel";

    // The group is the last row; its panel opens as a second window, beside the first.
    beforeClick = screen();
    click(1, lastRow(*panel));
    std::optional<WindowInfo> group;
    ASSERT_TRUE(session.waitUntil([&] {
        const auto shown = shownWindows(program->pid());
        for (const auto& window : shown)
            if (window.number != panel->number)
                group = window;
        return group.has_value();
    })) << "no group panel";
    EXPECT_GE(group->bounds->midX(), panel->bounds->maxX() - 40) << "not beside the panel";
    paintedPicture(*group, "linux-panel-group.png", lightMaterial, {*panel});

    click(1, lastRow(*group));
    ASSERT_TRUE(session.waitUntil([&] { return windowShows("Inner folder"); }))
        << session.x11->text(window, "_NET_WM_NAME").value_or("");
    EXPECT_TRUE(session.waitUntil([&] { return shownWindows(program->pid()).empty(); })) << "a panel stays";
}

TEST_F(QuarrowProgramTest, ADesktopThatAsksForDarkGetsTheDarkPanel)
{
    // The desktop's interface settings, kept in GSettings' key file as a desktop without dconf keeps them.
    askForDark();
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    stopAskingForDark();
    ASSERT_TRUE(panel) << "no panel";
    paintedPicture(*panel, "linux-panel-thunar-dark.png", darkMaterial);
    expectPanelBody(*panel, "linux-panel-thunar-dark-body.png");
}

TEST_F(QuarrowProgramTest, ChangeIconInARowsMenuOpensThePaintedIconPickerWhoseSearchFindsSymbols)
{
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    ASSERT_TRUE(panel) << "no panel";
    const auto picker = openPicker(*panel);
    ASSERT_TRUE(picker) << "no icon picker";
    paintedPicture(*picker, "linux-picker-thunar.png", lightMaterial, {*panel});

    // Moving over the panel leaves the keys with the picker's search field.
    ASSERT_TRUE(session.waitUntil([&] { return hasInputFocus(*picker); })) << "the picker has no focus";
    const QRect body = bodyOf(areaOf(*panel));
    // The up button's capsule, off its arrow: it shows the pointer's hover.
    const QPoint up(body.left() + 21, body.top() + 19);
    const QPoint capsule = up - QPoint(10, 0);
    const QRgb resting = screen().pixel(capsule);
    XTestFakeMotionEvent(user->display(), -1, up.x(), up.y(), CurrentTime);
    XFlush(user->display());
    ASSERT_TRUE(session.waitUntil([&] { return screen().pixel(capsule) != resting; })) << "no hover on the panel";
    EXPECT_TRUE(hasInputFocus(*picker)) << "the panel took the keys";

    // What is typed then searches. The grid grows and shrinks with what the search finds, 28 points a row of eight: a
    // word no symbol holds leaves one line of text, "folder" fills rows from the catalogue installed with the program.
    const double curated = otherWindowHeight(program->pid(), *panel);
    press({XK_q, XK_q, XK_x, XK_z});
    double nothingFound = 0;
    ASSERT_TRUE(session.waitUntil([&] {
        nothingFound = otherWindowHeight(program->pid(), *panel);
        return nothingFound > 0 && nothingFound < curated;
    })) << "the grid did not follow the search: the letters did not reach it";
    chord({XK_Control_L}, XK_a);
    press({XK_f, XK_o, XK_l, XK_d, XK_e, XK_r});
    EXPECT_TRUE(session.waitUntil([&] {
        return otherWindowHeight(program->pid(), *panel) >= nothingFound + 2 * PickerMetrics::cellSize;
    })) << "searching for folder finds less than two rows of symbols: "
        << otherWindowHeight(program->pid(), *panel) << " points high, " << nothingFound << " when nothing is found";
    // Each letter typed changes the grid: the picture waits until its height has stayed the same for half a second.
    double settled = otherWindowHeight(program->pid(), *panel);
    session.waitUntil([&] {
        if (session.waitUntil([&] { return otherWindowHeight(program->pid(), *panel) != settled; }, seconds(0.5))) {
            settled = otherWindowHeight(program->pid(), *panel);
            return false;
        }
        return true;
    });
    // The picker as it is now: a grown grid may have placed it anew, to keep it on the screen.
    auto found = *picker;
    for (const auto& shown : shownWindows(program->pid()))
        if (shown.number == picker->number)
            found = shown;
    paintedPicture(found, "linux-picker-search-folder.png", lightMaterial, {*panel});
}

/// The appearance the desktop asks for, and the name of the pictures of the panel drawn in it.
struct AppearanceCase {
    const char* name;
    bool isDark;

    friend void PrintTo(const AppearanceCase& row, std::ostream* out) { *out << row.name; }
};

class QuarrowThemeIconsTest : public QuarrowProgramTest, public ::testing::WithParamInterface<AppearanceCase> { };

TEST_P(QuarrowThemeIconsTest, FolderRowsInTheStandardStyleShowTheIconThemesFolders)
{
    // The home folder and its user folders, by their English names (the session has no user-dirs file), a favorite
    // with a symbol of its own and a plain folder.
    const fs::path home = std::getenv("HOME");
    nlohmann::json favorites = nlohmann::json::array({{{"type", "folder"}, {"path", home.string()}, {"name", "Home"}}});
    for (const char* name : {"Desktop", "Documents", "Downloads", "Pictures", "Music", "Videos"}) {
        fs::create_directories(home / name);
        favorites.push_back({{"type", "folder"}, {"path", (home / name).string()}, {"name", name}});
    }
    favorites.push_back({{"type", "folder"}, {"path", elsewhere.path()}, {"name", "Starred"}, {"symbol", "star"}});
    favorites.push_back({{"type", "folder"}, {"path", target}, {"name", "Target"}});
    writeFavorites(favorites);

    askForDark(GetParam().isDark);
    LaunchedApp thunar({"thunar", start.path()});
    auto panel = openPanelOver(thunar);
    stopAskingForDark();
    ASSERT_TRUE(panel) << "no panel";
    const std::string name = std::string("linux-panel-theme-icons-") + GetParam().name;
    // Thunar is still drawing the new folders' icons under the panel while it opens: the shape is checked elsewhere.
    paintedPicture(*panel, name + ".png", GetParam().isDark ? darkMaterial : lightMaterial, {}, false);

    // The theme's folders are in colour; the program's symbols are drawn in the label's grey.
    const QRect body = bodyOf(QRect(int(panel->bounds->minX()), int(panel->bounds->minY()),
        int(panel->bounds->size.width), int(panel->bounds->size.height)));
    const auto colouredPixels = [&](int row) {
        const int top = body.top()
            + int(PanelMetrics::inset + PanelMetrics::topBarHeight + PanelMetrics::topBarSpacing
                + row * PanelMetrics::rowHeight);
        int count = 0;
        for (int y = top; y < top + int(PanelMetrics::rowHeight); ++y)
            for (int x = body.left() + int(PanelMetrics::inset); x < body.left() + int(PanelMetrics::labelLeading);
                 ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                count += std::max({pixel.red(), pixel.green(), pixel.blue()})
                        - std::min({pixel.red(), pixel.green(), pixel.blue()})
                    > 48;
            }
        return count;
    };
    for (int row = 0; row < 7; ++row)
        EXPECT_GT(colouredPixels(row), 20) << "row " << row << " shows no theme icon";
    EXPECT_EQ(colouredPixels(7), 0) << "the favorite's own symbol is not the program's";
    EXPECT_GT(colouredPixels(8), 20) << "the plain folder shows no theme icon";
    expectPanelBody(*panel, name + "-body.png");
}

INSTANTIATE_TEST_SUITE_P(Appearances, QuarrowThemeIconsTest,
    ::testing::Values(AppearanceCase{"light", false}, AppearanceCase{"dark", true}),
    [](const auto& info) { return std::string(info.param.name); });

/// A later start of the program: what it shows, and its arguments.
struct LaterStart {
    const char* what;
    const char* arguments;
};

class QuarrowInstanceTest : public QuarrowProgramTest {
protected:
    /// Writes one setting where the program reads its settings at its start.
    static void writeSetting(const std::string& key, PlistValue value)
    {
        NotificationHub notifications;
        LogHub logs;
        DefaultsStore store(
            std::make_unique<FolderStorage>(fs::path(std::getenv("XDG_CONFIG_HOME")) / "quarrow"), notifications, logs);
        store.defaultsWrite(build::bundleIdentifier, key, std::move(value));
    }

    /// Starts the program, with `arguments`, and waits until its taps are started (it is ready, its launch done).
    void start(const std::string& arguments = "")
    {
        program = std::make_unique<LaunchedApp>(std::vector<std::string>{
            "sh", "-c", "exec \"$0\" " + arguments + " 2>\"$1\"", QUARROW_EXECUTABLE, errors.string()});
        ASSERT_TRUE(session.waitUntil([&] {
            return output().find("Middle-click event tap started") != std::string::npos;
        })) << "the program did not get ready";
    }
};

TEST_F(QuarrowInstanceTest, ALaterStartHandsOverToTheRunningProgramAndEndsWithStatusZero)
{
    start();
    ASSERT_TRUE(shownWindows(program->pid()).empty()) << "a ready program shows no window at its start";
    for (const LaterStart row :
        {LaterStart{"started again", ""}, LaterStart{"started for its settings", "--settings"}}) {
        SCOPED_TRACE(row.what);
        const auto [status, written] = startAgain(row.arguments);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(written, "");
        // A ready program shows its settings either way.
        const auto settings = waitForWindowTitled("Quarrow Settings");
        ASSERT_TRUE(settings) << "no settings window";
        EXPECT_EQ(shownWindows(program->pid()).size(), 1U);
        close(settings->number);
    }
    EXPECT_FALSE(program->hasEnded());
}

TEST_F(QuarrowInstanceTest, UntilTheProgramIsReadyALaterStartForItsSettingsShowsSetup)
{
    // The session's assistive technologies switched off, as a settings panel would, and on again for the other tests.
    const auto setSwitch = [](bool on) {
        const std::string command
            = std::string("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                          "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<")
            + (on ? "true" : "false") + ">' >/dev/null";
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(setSwitch(false));
    const std::shared_ptr<void> switchedOnAgain(nullptr, [&](void*) { setSwitch(true); });
    program = std::make_unique<LaunchedApp>(
        std::vector<std::string>{"sh", "-c", "exec \"$0\" 2>\"$1\"", QUARROW_EXECUTABLE, errors.string()});
    const auto setup = waitForWindowTitled("Quarrow Setup");
    ASSERT_TRUE(setup) << "no setup window";
    close(setup->number);

    const auto [status, written] = startAgain("--settings");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(written, "");
    EXPECT_TRUE(waitForWindowTitled("Quarrow Setup")) << "no setup window";
    EXPECT_FALSE(waitForWindowTitled("Quarrow Settings", seconds(1))) << "the settings come after setup";
}

TEST_F(QuarrowInstanceTest, StartedForItsSettingsTheProgramShowsThemOnceLaunched)
{
    start("--settings");
    EXPECT_TRUE(waitForWindowTitled("Quarrow Settings")) << "no settings window";
}

TEST_F(QuarrowInstanceTest, TheLaunchAtLoginSwitchWritesAndRemovesTheAutostartEntry)
{
    const auto entry = fs::path(std::getenv("XDG_CONFIG_HOME")) / "autostart" / "app.quarrow.Quarrow.desktop";
    fs::remove(entry);
    start("--settings");
    ASSERT_TRUE(waitForWindowTitled("Quarrow Settings")) << "no settings window";

    // The switch is the check box on the row of its label.
    auto ax = AtspiAccessibility::open(*session.x11);
    ASSERT_TRUE(ax);
    const auto text = [&](const AXElement& element, const char* name) {
        auto value = ax->copyAttribute(element, name);
        return value ? axText(*value.value).value_or("") : "";
    };
    const auto children = [&](const AXElement& element) {
        auto listed = ax->copyAttributeValues(element, "AXChildren", 0, 200);
        return listed ? *listed.value : AXElementList{};
    };
    std::optional<Rect> frame;
    ASSERT_TRUE(session.waitUntil([&] {
        std::deque<AXElement> queue{ax->application(program->pid())};
        for (int visited = 0; !queue.empty() && visited < 3000 && !frame; ++visited) {
            const auto element = queue.front();
            queue.pop_front();
            const auto inside = children(element);
            const bool isRow = std::any_of(inside.begin(), inside.end(),
                [&](const AXElement& child) { return text(child, "AXTitle").starts_with("Launch at login"); });
            for (const auto& child : inside)
                if (isRow && text(child, "AXRole") == "AXCheckBox")
                    if (auto value = ax->copyAttribute(child, "AXFrame"))
                        if (auto rect = std::get_if<Rect>(&*value.value))
                            frame = *rect;
            queue.insert(queue.end(), inside.begin(), inside.end());
        }
        return frame.has_value();
    })) << "no Launch at login switch";

    const auto executable = fs::canonical(QUARROW_EXECUTABLE).string();
    click(1, {frame->midX(), frame->midY()});
    ASSERT_TRUE(session.waitUntil([&] { return fs::exists(entry); })) << "no autostart entry";
    EXPECT_NE(readFile(entry).find("\nExec=" + executable + "\n"), std::string::npos) << readFile(entry);
    click(1, {frame->midX(), frame->midY()});
    EXPECT_TRUE(session.waitUntil([&] { return !fs::exists(entry); })) << "the autostart entry stays";
}

TEST_F(QuarrowInstanceTest, ShowPanelWithNoProgramRunningSaysSoInOneLineAndEndsWithStatusOne)
{
    // Nothing is started in its place: a program would run until the time limit.
    const auto [status, written] = startAgain("--show-panel");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(written, "quarrow: Quarrow is not running in this session\n");
}

TEST_F(QuarrowInstanceTest, AShortcutAnotherProgramHoldsIsRefusedWithItsReasonInTheLog)
{
    Display* display = user->display();
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    ASSERT_EQ(user->errorOf(X_GrabKey,
                  [&] {
                      XGrabKey(
                          display, space, ControlMask | Mod1Mask, user->root(), False, GrabModeAsync, GrabModeAsync);
                  }),
        Success);
    writeSetting(AppSettings::panelShortcut, PlistValue(std::string("control+option+space")));
    start();
    EXPECT_TRUE(session.waitUntil([&] {
        return output().find("control+option+space refused: Another program already uses Ctrl+Alt+Space.")
            != std::string::npos;
    }));
}

/// The panel asked for over a window in front: by the keyboard shortcut the settings hold, or by a later start.
struct ShortcutCase {
    const char* what;
    /// The command that shows the window, given the folder it starts in.
    std::vector<std::string> (*command)(const std::string& start);
    /// The setting the program starts with.
    const char* shortcut;
    /// The modifier keys and the key pressed, the key last; none: `quarrow --show-panel` is run instead.
    std::vector<KeySym> keys;
    /// What the program's log says once the pick has moved the window.
    const char* moved;

    friend void PrintTo(const ShortcutCase& row, std::ostream* out) { *out << row.what; }
};

class QuarrowShortcutTest : public QuarrowInstanceTest, public ::testing::WithParamInterface<ShortcutCase> {
protected:
    /** Asks for the panel as `row` says until it shows: an application that has not joined the accessibility bus
        yet is no file window to the program, and the program says so in its log. */
    std::optional<WindowInfo> askForPanel(const ShortcutCase& row)
    {
        std::optional<WindowInfo> panel;
        for (int attempt = 0; !panel && attempt < 8; ++attempt) {
            const auto said = output().size();
            beforeClick = screen();
            if (row.keys.empty()) {
                const auto [status, written] = startAgain("--show-panel");
                EXPECT_EQ(status, 0) << written;
            } else {
                chord({row.keys.begin(), row.keys.end() - 1}, row.keys.back());
            }
            session.waitUntil(
                [&] {
                    panel = shownWindow(program->pid());
                    return panel || output().find("Shortcut: no file window", said) != std::string::npos;
                },
                seconds(10));
        }
        return panel;
    }
};

TEST_P(QuarrowShortcutTest, ThePanelOpensOverTheWindowInFrontAndAPickMovesIt)
{
    const auto& row = GetParam();
    writeSetting(AppSettings::panelShortcut, PlistValue(std::string(row.shortcut)));
    // The folder the window starts in (the fixture's `start` starts the program here).
    LaunchedApp application(row.command(QuarrowProgramTest::start.path()));
    const auto shown = session.waitForWindow(application.pid());
    ASSERT_TRUE(shown) << "no window";
    window = *shown;
    ASSERT_NO_FATAL_FAILURE(start());
    if (*row.shortcut) {
        ASSERT_TRUE(session.waitUntil([&] {
            return output().find(std::string("Holding ") + row.shortcut) != std::string::npos;
        })) << "the shortcut is not held";
    }
    // The panel opens at the pointer, over the window.
    const auto client = session.x11->rootRect(window);
    ASSERT_TRUE(client);
    XTestFakeMotionEvent(
        user->display(), -1, int(client->minX() + client->size.width * 0.6), int(client->midY()), CurrentTime);
    XFlush(user->display());

    auto panel = askForPanel(row);
    ASSERT_TRUE(panel) << "no panel";
    paintedPicture(*panel, std::string("linux-panel-shortcut-") + row.what + ".png");
    click(1, lastRow(*panel));
    ASSERT_TRUE(session.waitUntil([&] { return output().find(row.moved) != std::string::npos; }));
    EXPECT_TRUE(session.waitUntil([&] { return !shownWindow(program->pid()); })) << "the panel stays";
    // Had the shortcut's key reached the window too, Ctrl+W would have closed Thunar's.
    EXPECT_TRUE(session.x11->isViewable(window)) << "the window is gone";
}

INSTANTIATE_TEST_SUITE_P(Asked, QuarrowShortcutTest,
    ::testing::Values(ShortcutCase{"thunar",
                          [](const std::string& start) {
                              return std::vector<std::string>{"thunar", start};
                          },
                          "control+w", {XK_Control_L, XK_w}, "Thunar: moved to the folder"},
        ShortcutCase{"gtk-chooser",
            [](const std::string& start) {
                return std::vector<std::string>{"zenity", "--file-selection", "--filename=" + start + "/"};
            },
            "control+option+space", {XK_Control_L, XK_Alt_L, XK_space}, "GTK file chooser: moved to the folder"},
        // The command a desktop's own keyboard settings can run, with no shortcut set in the program.
        ShortcutCase{"show-panel-thunar",
            [](const std::string& start) {
                return std::vector<std::string>{"thunar", start};
            },
            "", {}, "Thunar: moved to the folder"}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::erase(name, '-');
        return name;
    });

/** The program as a new user meets it, light or dark as the desktop asks: its setup window (no favorites chosen
    yet), its settings window and the menu its icon in the tray opens, each pictured once drawn; the menu's Quit ends
    it. */
TEST_F(QuarrowInstanceTest, AChooserFollowsThunarWhenTheUserSwitchesFromThunarStraightToIt)
{
    writeSetting(AppSettings::dialogsFollowFileManager, PlistValue(true));
    ScratchFolder shownInThunar{"Followed folder"};
    LaunchedApp thunar({"thunar", shownInThunar.path()});
    const auto thunarWindow = session.waitForWindow(thunar.pid());
    ASSERT_TRUE(thunarWindow) << "no Thunar window";
    LaunchedApp zenity({"zenity", "--file-selection", "--filename=" + QuarrowProgramTest::start.path() + "/"});
    const auto chooser = session.waitForWindow(zenity.pid());
    ASSERT_TRUE(chooser) << "no chooser";
    ASSERT_NO_FATAL_FAILURE(start());
    // The user switches through the taskbar, which asks the window manager to activate each window in turn: Thunar,
    // then the chooser, until the program has seen the switch (both applications must have joined the accessibility
    // bus first, and the program looks at the active window four times a second).
    auto activate = [&](XWindowId target) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = session.x11->atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(
            user->display(), session.x11->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(user->display());
        return session.waitUntil(
            [&] { return session.x11->number(session.x11->root(), "_NET_ACTIVE_WINDOW") == target; }, seconds(2));
    };
    for (int attempt = 0; attempt < 6 && output().find("follows Thunar") == std::string::npos; ++attempt) {
        activate(*thunarWindow);
        // Seen once Thunar's window has been active through one look of the program.
        session.waitUntil([&] { return output().find("Thunar in front") != std::string::npos; }, seconds(0.5));
        activate(*chooser);
        session.waitUntil([&] { return output().find("follows Thunar") != std::string::npos; }, seconds(3));
    }
    EXPECT_NE(output().find("Zenity's Open/Save dialog follows Thunar"), std::string::npos) << output();
    EXPECT_TRUE(session.waitUntil([&] {
        return output().find("GTK file chooser: moved to the folder") != std::string::npos;
    })) << output();
}

class QuarrowWindowsTest : public QuarrowProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    /** Writes the window `shown`, with the frame the window manager gives it, to `name` once it is drawn: its middle
        and its corners are no longer black. */
    void windowPicture(const WindowInfo& shown, const std::string& name)
    {
        const QRect area = areaOf(shown).intersected(screen().rect());
        const int width = area.width(), height = area.height();
        QImage image;
        EXPECT_TRUE(session.waitUntil([&] {
            image = grab(session.x11->display(), session.x11->root(), area.x(), area.y(), width, height);
            if (image.isNull())
                return false;
            for (const QPoint at : {QPoint(width / 2, height / 2), QPoint(2, 2), QPoint(width - 3, height - 3)})
                if (qGray(image.pixel(at)) < 8)
                    return false;
            return true;
        })) << name
            << " is not drawn";
        save(image, name);
    }

    /// Clicks the program's icon in the tray and answers the menu it opens, once it shows.
    std::optional<WindowInfo> openMenu(const Rect& icon)
    {
        std::optional<XWindowId> menu;
        // The menu: a window of its own the window manager leaves alone, as the menu-bar icon's is on a Mac. A click
        // that comes while the tray still hands the focus back from a window just closed opens nothing: clicked again.
        for (int attempt = 0; !menu && attempt < 3; ++attempt) {
            beforeClick = screen();
            click(1, {icon.midX(), icon.midY()});
            session.waitUntil(
                [&] {
                    menu = findWindow(program->pid(), session.x11->root(), [&](XWindowId window, int depth) {
                        XWindowAttributes attributes{};
                        return depth == 0 && XGetWindowAttributes(session.x11->display(), window, &attributes)
                            && attributes.override_redirect && attributes.width > 64;
                    });
                    return menu.has_value();
                },
                seconds(5));
        }
        if (!menu)
            return std::nullopt;
        WindowInfo shown;
        shown.number = *menu;
        shown.bounds = session.x11->rootRect(*menu);
        return shown.bounds ? std::optional<WindowInfo>(shown) : std::nullopt;
    }
};

TEST_P(QuarrowWindowsTest, ANewUserMeetsTheSetupTheTrayMenuAndTheSettings)
{
    const bool dark = GetParam();
    const std::string suffix = dark ? "-dark.png" : ".png";
    askForDark(dark);
    const std::shared_ptr<void> lightAgain(nullptr, [](void*) { stopAskingForDark(); });
    // A new user: no settings and no favorites yet, so the program asks which to start with.
    fs::remove_all(fs::path(std::getenv("XDG_CONFIG_HOME")) / "quarrow");
    LaunchedApp tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
        "--SetDockType", "true", "--transparent", "false", "--tint", dark ? "0x303030" : "0xececec"});
    // The tray is up once it owns the screen's tray selection.
    ASSERT_TRUE(session.waitUntil([&] {
        return XGetSelectionOwner(session.x11->display(), session.x11->atom("_NET_SYSTEM_TRAY_S0")) != 0;
    })) << "no tray";
    program = std::make_unique<LaunchedApp>(
        std::vector<std::string>{"sh", "-c", "exec \"$0\" 2>\"$1\"", QUARROW_EXECUTABLE, errors.string()});
    if (dark)
        setenv("GSETTINGS_BACKEND", "memory", 1);

    const auto setup = waitForWindowTitled("Quarrow Setup");
    ASSERT_TRUE(setup) << "no setup window";
    windowPicture(*setup, "linux-setup" + suffix);
    close(setup->number);

    // The settings, as a later start asks for them.
    ASSERT_EQ(startAgain("--settings").first, 0);
    const auto settingsWindow = waitForWindowTitled("Quarrow Settings");
    ASSERT_TRUE(settingsWindow) << "no settings window";
    windowPicture(*settingsWindow, "linux-settings" + suffix);
    close(settingsWindow->number);

    // The icon: a small window of the program's inside the tray's.
    std::optional<XWindowId> icon;
    ASSERT_TRUE(session.waitUntil([&] {
        icon = findWindow(program->pid(), session.x11->root(), [&](XWindowId window, int depth) {
            const auto rect = session.x11->rootRect(window);
            return depth > 0 && rect && rect->size.width <= 64;
        });
        return icon.has_value();
    })) << "no icon in the tray";
    const auto at = session.x11->rootRect(*icon);
    ASSERT_TRUE(at);
    const auto menu = openMenu(*at);
    ASSERT_TRUE(menu) << "no menu";
    picture(*menu, "linux-tray-menu" + suffix);
    // The picture: the menu and the tray it drops from, the bare screen around them left out.
    const auto written
        = QString::fromStdString((fs::path(QUARROW_SCREENSHOTS_DIR) / ("linux-tray-menu" + suffix)).string());
    const QRect menuArea = areaOf(*menu);
    QImage(written)
        .copy(QRect(QPoint(menuArea.left() - 24, 0), QPoint(menuArea.right() + 1, menuArea.bottom() + 24)))
        .save(written);

    // The last but one item is Quit.
    press({XK_Up, XK_Up, XK_Return});
    EXPECT_TRUE(session.waitUntil([&] { return program->hasEnded(); })) << "the program still runs";
}

INSTANTIATE_TEST_SUITE_P(Appearances, QuarrowWindowsTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

/// A window of another application the panel opens over, and what the program takes it for.
struct WindowCase {
    const char* what;
    /// The command that shows the window, given the folder it starts in.
    std::vector<std::string> (*command)(const std::string& start);
    /// What the program's log says the middle-click was in.
    const char* context;
    /// The application is an editor whose Save As dialog is opened, with a file name typed in it.
    bool savesAs = false;
    /// The window looks the same once the panel has the keyboard (GTK 4's windows, Nautilus's among them, may draw
    /// themselves anew as inactive).
    bool holdsStill = true;
    /// The title of the window when another process shows it (the desktop portal's chooser), else none.
    const char* shownAs = nullptr;

    friend void PrintTo(const WindowCase& row, std::ostream* out) { *out << row.what; }
};

class QuarrowPanelOverTest : public QuarrowProgramTest, public ::testing::WithParamInterface<WindowCase> { };

TEST_P(QuarrowPanelOverTest, ThePanelIsPaintedOverTheWindow)
{
    const auto& row = GetParam();
    LaunchedApp application(row.command(start.path()));
    std::optional<XWindowId> shown;
    if (row.shownAs) {
        X11WindowList windows(*session.x11);
        session.waitUntil(
            [&] {
                for (const auto& listed : windows.onScreenWindows().value_or(std::vector<WindowInfo>{}))
                    if (listed.name == row.shownAs)
                        shown = listed.number;
                return shown.has_value();
            },
            seconds(30));
    } else {
        shown = session.waitForWindow(application.pid());
    }
    ASSERT_TRUE(shown) << "no window";
    if (row.savesAs) {
        shown = openSaveAsWithNameTyped(application, *shown);
        ASSERT_TRUE(shown) << "no Save As dialog";
    }
    auto panel = openPanelOver(*shown);
    ASSERT_TRUE(panel) << "no panel";
    EXPECT_NE(output().find(std::string("Middle-click → ") + row.context), std::string::npos);
    paintedPicture(*panel, std::string("linux-panel-") + row.what + ".png", lightMaterial, {}, row.holdsStill);
    expectFirstRow(*panel, "linux-panel-first-row.png");
    press({XK_Escape});
    EXPECT_TRUE(session.waitUntil([&] { return !shownWindow(program->pid()); })) << "the panel stays";
}

INSTANTIATE_TEST_SUITE_P(Windows, QuarrowPanelOverTest,
    ::testing::Values(WindowCase{"nemo",
                          [](const std::string& start) {
                              return std::vector<std::string>{"nemo", start};
                          },
                          "file manager window"},
        WindowCase{"nautilus",
            [](const std::string& start) {
                return std::vector<std::string>{"nautilus", start};
            },
            "file manager window", false, false},
        // A GTK 2 application joins the accessibility bus through GTK's accessibility modules only.
        WindowCase{"pcmanfm",
            [](const std::string& start) {
                return std::vector<std::string>{"env", "GTK_MODULES=gail:atk-bridge", "pcmanfm", start};
            },
            "file manager window"},
        WindowCase{"caja",
            [](const std::string& start) {
                return std::vector<std::string>{"caja", "--no-desktop", start};
            },
            "file manager window"},
        WindowCase{"pcmanfm-qt",
            [](const std::string& start) {
                return std::vector<std::string>{"pcmanfm-qt", start};
            },
            "file manager window"},
        // A request to the desktop portal, as a sandboxed application makes it: the portal's back end shows the
        // chooser.
        WindowCase{"portal-chooser",
            [](const std::string& start) {
                return std::vector<std::string>{PORTAL_FILE_CHOOSER, "--save", start};
            },
            "Open/Save dialog", false, true, "Save a file"},
        WindowCase{"gtk-chooser",
            [](const std::string& start) {
                return std::vector<std::string>{"zenity", "--file-selection", "--filename=" + start + "/"};
            },
            "Open/Save dialog"},
        WindowCase{"gtk4-chooser",
            [](const std::string& start) {
                return std::vector<std::string>{GTK4_FILE_CHOOSER, start};
            },
            "Open/Save dialog", false, false},
        WindowCase{"qt-dialog",
            [](const std::string& start) {
                return std::vector<std::string>{QT_FILE_DIALOG, start};
            },
            "Open/Save dialog"},
        WindowCase{"mousepad", [](const std::string&) { return std::vector<std::string>{"mousepad"}; },
            "Open/Save dialog", true},
        WindowCase{"dolphin",
            [](const std::string& start) {
                return std::vector<std::string>{"dolphin", start};
            },
            // Dolphin, like Nautilus, draws itself anew as inactive.
            "file manager window", false, false},
        // KDE's platform theme for Qt shows KDE's own dialog, as in a Plasma session.
        WindowCase{"kde-dialog",
            [](const std::string& start) {
                return std::vector<std::string>{
                    "env", "QT_QPA_PLATFORMTHEME=kde", "kdialog", "--getsavefilename", start + "/notes.txt"};
            },
            "Open/Save dialog"}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::erase(name, '-');
        return name;
    });

struct SessionCase {
    const char* name;
    const char* environment;
    /// What the one line names as missing.
    const char* missing;
};

class QuarrowSessionTest : public ::testing::TestWithParam<SessionCase> { };

TEST_P(QuarrowSessionTest, ASessionLackingWhatTheProgramNeedsGetsOneLineAndStatusOne)
{
    ScratchFolder folder{"Session"};
    const auto errors = fs::path(folder.path()) / "stderr.txt";
    const std::string command = std::string("env ") + GetParam().environment + " '" + QUARROW_EXECUTABLE + "' 2>'"
        + errors.string() + "' </dev/null >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const auto text = readFile(errors);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(GetParam().missing), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Sessions, QuarrowSessionTest,
    ::testing::Values(SessionCase{"WaylandWithoutXwayland",
                          "-u DISPLAY WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland", "XWayland"},
        SessionCase{
            "WaylandDisplayWithoutSessionType", "-u DISPLAY -u XDG_SESSION_TYPE WAYLAND_DISPLAY=wayland-0", "XWayland"},
        SessionCase{"WaylandWithoutAccessibilityBus",
            "WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
            "accessibility bus"},
        SessionCase{"NoDisplayAtAll", "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE", "DISPLAY is not set"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarrow::test
