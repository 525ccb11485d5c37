#include "ui/TourScene.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

/// How far `t` is from `from` to `to`, clamped to 0…1.
double progress(double t, double from, double to)
{
    return std::clamp((t - from) / (to - from), 0.0, 1.0);
}

/// Slow at both ends.
double eased(double p)
{
    return p * p * (3 - 2 * p);
}

double between(double a, double b, double p)
{
    return a + (b - a) * p;
}

Point between(Point a, Point b, double p)
{
    return {between(a.x, b.x, p), between(a.y, b.y, p)};
}

/// Moving from `a` to `b` between the times `from` and `to`, slow at both ends.
Point travel(double t, Point a, double from, Point b, double to)
{
    return between(a, b, eased(progress(t, from, to)));
}

/// Fades in over `inFrom`…`inTo` and out over `outFrom`…`outTo`.
double fade(double t, double inFrom, double inTo, double outFrom, double outTo)
{
    return std::min(progress(t, inFrom, inTo), 1 - progress(t, outFrom, outTo));
}

/// The ring of a click made at `start`, for `ringDuration`; absent before and after.
constexpr double ringDuration = 0.6;
std::optional<Ripple> ripple(double t, double start, Point at, Ripple::Color color = Ripple::Color::click)
{
    if (t < start || t >= start + ringDuration)
        return std::nullopt;
    return Ripple{at, progress(t, start, start + ringDuration), color};
}

// Where the miniatures stand.
constexpr Rect windowFrame{14, 14, 236, 162};
constexpr Point panelOrigin{150, 54};
constexpr Point restingPointer{318, 170};

const std::vector<std::string> panelTitles{"Documents", "Downloads", "Projects", "Pictures"};
const std::vector<std::string> desktopContents{"Drafts", "Receipts", "Screenshots"};

MiniWindow window(std::string title, std::vector<std::string> contents)
{
    return {std::move(title), std::move(contents), windowFrame, 1};
}

MiniPanel panel(const std::vector<std::string>& titles, double opacity)
{
    MiniPanel made;
    for (const auto& title : titles)
        made.rows.push_back({{title}, std::nullopt, false});
    made.origin = panelOrigin;
    made.opacity = opacity;
    return made;
}

/// The middle of row `index` of a panel at `origin`.
Point rowCenter(std::size_t index, double x = panelOrigin.x + 50)
{
    return {x, panelOrigin.y + TourScene::panelInset + (double(index) + 0.5) * TourScene::rowHeight};
}

/// The row of `panel` under `p`; absent when `p` is outside its rows.
std::optional<std::size_t> rowAt(const MiniPanel& panel, Point p)
{
    const double top = panel.origin.y + TourScene::panelInset;
    if (p.x < panel.origin.x || p.x >= panel.origin.x + TourScene::panelWidth || p.y < top)
        return std::nullopt;
    const auto index = std::size_t((p.y - top) / TourScene::rowHeight);
    return index < panel.rows.size() ? std::optional(index) : std::nullopt;
}

/// Highlights the row under the pointer.
void hover(MiniPanel& panel, Point pointer)
{
    panel.highlighted = rowAt(panel, pointer);
    if (panel.highlighted)
        panel.rows[*panel.highlighted].highlight = MiniRow::Highlight::selected;
}

/// The top of item `index` of `menu`, from its origin.
double itemTop(const MiniMenu& menu, std::size_t index)
{
    double y = TourScene::menuInset;
    for (std::size_t i = 0; i < index && i < menu.items.size(); ++i)
        y += menu.items[i].title.empty() ? TourScene::menuDividerHeight : TourScene::menuItemHeight;
    return y;
}

/// The middle of item `index` of `menu`.
Point itemCenter(const MiniMenu& menu, std::size_t index)
{
    return {
        menu.origin.x + TourScene::menuWidth / 2, menu.origin.y + itemTop(menu, index) + TourScene::menuItemHeight / 2};
}

/// Highlights the item under the pointer (never a divider).
void hover(MiniMenu& menu, Point pointer)
{
    if (pointer.x < menu.origin.x || pointer.x >= menu.origin.x + TourScene::menuWidth)
        return;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const double top = menu.origin.y + itemTop(menu, i);
        const double height = menu.items[i].title.empty() ? TourScene::menuDividerHeight : TourScene::menuItemHeight;
        if (pointer.y >= top && pointer.y < top + height && !menu.items[i].title.empty())
            menu.highlighted = i;
    }
}

MiniMenu menu(std::vector<MiniMenu::Item> items, Point origin, double opacity)
{
    return {std::move(items), std::nullopt, origin, opacity};
}

// The scenes. Each starts and ends with nothing open and the pointer at rest, so the loop joins without a jump.

/// A middle-click in a Finder window opens the panel at the pointer; the pointer runs down its rows.
TourScene::Frame openScene(double t)
{
    TourScene::Frame frame;
    frame.window = window("Desktop", desktopContents);
    const Point click{panelOrigin.x - 4, panelOrigin.y - 4};
    frame.cursor.at = travel(t, restingPointer, 0.2, click, 1.1);
    frame.cursor.at = travel(t, frame.cursor.at, 1.8, rowCenter(3), 2.6);
    frame.cursor.at = travel(t, frame.cursor.at, 3.4, restingPointer, 4.0);
    frame.cursor.pressed = t >= 1.15 && t < 1.3;
    frame.ripple = ripple(t, 1.15, click);
    if (t >= 1.2 && t < 3.8) {
        auto shown = panel(panelTitles, 1 - progress(t, 3.4, 3.8));
        shown.outlineOnly = t < 1.3;
        if (!shown.outlineOnly)
            hover(shown, frame.cursor.at);
        frame.panel = shown;
    }
    return frame;
}

/// A row is picked; halfway through the loop the window shows the picked folder.
TourScene::Frame jumpScene(double t)
{
    TourScene::Frame frame;
    const bool jumped = t >= 2.25;
    frame.window = jumped ? window("Projects", {"App", "Brochure", "Website"}) : window("Desktop", desktopContents);
    const Point pick = rowCenter(2);
    frame.cursor.at = travel(t, restingPointer, 0.1, rowCenter(0), 0.6);
    frame.cursor.at = travel(t, frame.cursor.at, 0.8, pick, 1.4);
    frame.cursor.at = travel(t, frame.cursor.at, 3.8, restingPointer, 4.4);
    frame.cursor.pressed = t >= 1.6 && t < 1.75;
    frame.ripple = ripple(t, 1.6, pick);
    if (const double opacity = fade(t, 0, 0.3, 1.8, 2.1); opacity > 0) {
        auto shown = panel(panelTitles, opacity);
        hover(shown, frame.cursor.at);
        frame.panel = shown;
    }
    return frame;
}

/// A right-click in the panel offers to add the window's folder; the new row makes room and fades in.
TourScene::Frame addScene(double t)
{
    TourScene::Frame frame;
    frame.window = window("Clients", {"Acme", "Harbor", "Northwind"});
    const double panelBottom = panelOrigin.y + 2 * TourScene::panelInset + 4 * TourScene::rowHeight;
    const Point rightClick{panelOrigin.x + 70, panelBottom - 2};
    frame.cursor.at = travel(t, restingPointer, 0.3, rightClick, 1.0);
    const double opacity = fade(t, 0, 0.3, 4.4, 4.9);
    if (opacity <= 0) {
        frame.cursor.at = travel(t, frame.cursor.at, 4.4, restingPointer, 5.0);
        return frame;
    }
    auto shown = panel(panelTitles, opacity);
    auto offer = menu({{"Add “Clients”"}}, rightClick, 1 - progress(t, 2.1, 2.2));
    frame.cursor.at = travel(t, frame.cursor.at, 1.5, itemCenter(offer, 0), 1.9);
    frame.cursor.at = travel(t, frame.cursor.at, 4.4, restingPointer, 5.0);
    frame.cursor.pressed = (t >= 1.1 && t < 1.25) || (t >= 2.0 && t < 2.15);
    if (t >= 1.1 && t < 2.0)
        frame.ripple = ripple(t, 1.1, rightClick, Ripple::Color::rightClick);
    else
        frame.ripple = ripple(t, 2.0, itemCenter(offer, 0));
    if (t >= 1.15 && t < 2.2) {
        hover(offer, frame.cursor.at);
        frame.menu = offer;
    }
    if (t >= 2.4) {
        shown.rows.push_back({{"Clients"}, std::nullopt, false});
        shown.newRowOpacity = eased(progress(t, 2.4, 2.9));
    } else {
        shown.extraSpace = TourScene::rowHeight * eased(progress(t, 2.15, 2.4));
    }
    frame.panel = shown;
    return frame;
}

/// A right-click on "Work" opens its menu; the pointer runs down it and picks "Rename…", which edits the row.
TourScene::Frame editScene(double t)
{
    TourScene::Frame frame;
    frame.window = window("Desktop", desktopContents);
    const Point work = rowCenter(2);
    frame.cursor.at = travel(t, restingPointer, 0.2, work, 1.0);
    const double opacity = fade(t, 0, 0.3, 4.5, 4.9);
    auto shown = panel({"Documents", "Downloads", "Work", "Pictures"}, opacity);
    auto commands = menu({{"Rename…"}, {"Change Icon…"}, {"Delete"}}, work, 1 - progress(t, 3.6, 3.7));
    frame.cursor.at = travel(t, frame.cursor.at, 1.5, itemCenter(commands, 2), 2.6);
    frame.cursor.at = travel(t, frame.cursor.at, 2.9, itemCenter(commands, 0), 3.3);
    frame.cursor.at = travel(t, frame.cursor.at, 4.4, restingPointer, 5.0);
    frame.cursor.pressed = (t >= 1.1 && t < 1.25) || (t >= 3.5 && t < 3.65);
    if (t < 3.5)
        frame.ripple = ripple(t, 1.1, work, Ripple::Color::rightClick);
    else
        frame.ripple = ripple(t, 3.5, itemCenter(commands, 0));
    if (t >= 1.1 && t < 3.7)
        shown.rows[2].highlight = MiniRow::Highlight::outline;
    if (t >= 1.15 && t < 3.7) {
        hover(commands, frame.cursor.at);
        frame.menu = commands;
    }
    shown.rows[2].row.editing = t >= 3.7;
    if (opacity > 0)
        frame.panel = shown;
    return frame;
}

/// "Documents" is lifted and dragged two rows down; the rows it passes move up into its place.
TourScene::Frame rearrangeScene(double t)
{
    TourScene::Frame frame;
    frame.window = window("Desktop", desktopContents);
    const Point grab = rowCenter(0);
    constexpr double distance = 2 * TourScene::rowHeight;
    const double dragged = distance * eased(progress(t, 1.2, 2.6));
    frame.cursor.at = travel(t, restingPointer, 0.2, grab, 0.9);
    frame.cursor.at.y += dragged;
    frame.cursor.at = travel(t, frame.cursor.at, 4.4, restingPointer, 5.0);
    frame.cursor.pressed = t >= 1.0 && t < 2.8;
    const double opacity = fade(t, 0, 0.3, 4.4, 4.9);
    if (opacity <= 0)
        return frame;
    auto shown = panel(panelTitles, opacity);
    shown.rows[0].row.shift = dragged;
    shown.rows[0].lifted = frame.cursor.pressed;
    // Each row the dragged one passes slides up into the place it left.
    for (std::size_t i = 1; i <= 2; ++i) {
        const double passed = (dragged - double(i - 1) * TourScene::rowHeight - 4) / 12;
        shown.rows[i].row.shift = -TourScene::rowHeight * eased(std::clamp(passed, 0.0, 1.0));
    }
    if (t >= 0.9 && t < 3.2) {
        shown.highlighted = 0;
        shown.rows[0].highlight = MiniRow::Highlight::selected;
    }
    frame.panel = shown;
    return frame;
}

/// The program's icon in the menu bar opens its menu; the pointer finds "Settings…" and "Quick Tour…".
TourScene::Frame menuBarScene(double t, bool onMac)
{
    TourScene::Frame frame;
    MiniMenuBar bar;
    if (onMac) {
        bar.showsLogo = true;
        bar.application = "Finder";
        bar.menus = {"File", "Edit", "View", "Go"};
    }
    bar.frame = {0, 0, TourScene::size.width, 22};
    bar.iconFrame = {248, 3, 22, 16};
    const Point icon{bar.iconFrame.midX(), bar.iconFrame.midY()};
    frame.window = window("Documents", {"Invoices", "Letters", "Taxes"});
    frame.window->frame = {24, 40, 220, 134};
    const Point rest{200, 160};
    auto programMenu = menu({{"Drag to Rearrange", true}, {""}, {"Settings…"}, {"Quick Tour…"}, {""},
                                {onMac ? "Check for Updates…" : "Quit"}},
        {TourScene::size.width - TourScene::menuWidth - 8, bar.frame.maxY() + 1}, 1 - progress(t, 3.8, 4.0));
    frame.cursor.at = travel(t, rest, 0.3, icon, 1.1);
    frame.cursor.at = travel(t, frame.cursor.at, 1.7, itemCenter(programMenu, 2), 2.3);
    frame.cursor.at = travel(t, frame.cursor.at, 2.7, itemCenter(programMenu, 3), 3.1);
    frame.cursor.at = travel(t, frame.cursor.at, 3.9, rest, 4.5);
    frame.cursor.pressed = t >= 1.2 && t < 1.35;
    frame.ripple = ripple(t, 1.2, icon);
    bar.highlighted = t >= 1.2 && t < 4.0;
    if (t >= 1.3 && t < 4.0) {
        hover(programMenu, frame.cursor.at);
        frame.menu = programMenu;
    }
    frame.menuBar = bar;
    return frame;
}

} // namespace

double TourScene::loopLength(Kind kind)
{
    switch (kind) {
    case Kind::open:
        return 4.0;
    case Kind::jump:
        return 4.5;
    case Kind::add:
    case Kind::edit:
    case Kind::rearrange:
        return 5.0;
    case Kind::menuBar:
        return 4.5;
    }
    return 4.0;
}

namespace {

/// The scene of `kind` at `t` seconds into its loop, as the Mac shows it but for its menu bar.
TourScene::Frame sceneAt(TourScene::Kind kind, double t, bool onMac)
{
    switch (kind) {
    case TourScene::Kind::open:
        return openScene(t);
    case TourScene::Kind::jump:
        return jumpScene(t);
    case TourScene::Kind::add:
        return addScene(t);
    case TourScene::Kind::edit:
        return editScene(t);
    case TourScene::Kind::rearrange:
        return rearrangeScene(t);
    case TourScene::Kind::menuBar:
        return menuBarScene(t, onMac);
    }
    return {};
}

} // namespace

TourScene::Frame TourScene::frameAt(Kind kind, double time, bool onMac)
{
    const double length = loopLength(kind);
    double t = std::fmod(time, length);
    if (t < 0)
        t += length;
    if (!std::isfinite(t))
        t = 0;
    auto frame = sceneAt(kind, t, onMac);
    if (!onMac && frame.window) {
        frame.window->sidebarTitle = "Places";
        frame.window->macButtons = false;
    }
    return frame;
}

double TourScene::panelHeight(const MiniPanel& panel)
{
    return 2 * panelInset + rowHeight * double(panel.rows.size()) + panel.extraSpace;
}

double TourScene::menuHeight(const MiniMenu& menu)
{
    return itemTop(menu, menu.items.size()) + menuInset;
}

void TourScene::begin(double now)
{
    if (!start)
        start = now;
}

double TourScene::time(double now) const
{
    if (!start)
        return 0;
    const double length = loopLength(kind);
    double t = std::fmod(now - *start, length);
    return t < 0 ? t + length : t;
}

} // namespace quarrow
