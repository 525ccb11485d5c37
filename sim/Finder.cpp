/*
 * Models Finder's windows and desktop icons as accessibility trees filled from folders on the host
 * disk. addWindow registers a Window record, then build lays out toolbar, sidebar and content
 * area. Every change of place, whether from a sidebar write, the Go-to sheet or setTarget, ends in
 * show, which updates title, document, sidebar selection and content together. Public methods take
 * the world's lock, while the private helpers expect it to be held. Records refer to their nodes
 * weakly, and prune drops those whose window is gone. Hooks left on nodes hold a lifetime token
 * and a weak record, so they do nothing once either has ended.
 */
#include "sim/Finder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/KeyCodes.h"
#include "platform/PropertyList.h"
#include "sim/ElementNode.h"
#include "sim/FinderNames.h"
#include "sim/FinderWindow.h"
#include "sim/FolderListing.h"
#include "sim/SidebarSections.h"
#include "sim/SimFinderSidebar.h"
#include "sim/World.h"
#include "storage/DefaultsStore.h"

namespace quarrow::sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* finderDomain = "com.apple.finder";
constexpr const char* tagNamesKey = "FavoriteTagNames";

// Geometry of a window, in points.
constexpr double toolbarHeight = 52;
constexpr double sidebarWidth = 180;
constexpr double sidebarRowHeight = 24;
constexpr double sidebarTopInset = 8;
constexpr double listRowHeight = 22;
constexpr double iconCellWidth = 96;
constexpr double iconCellHeight = 96;
constexpr double columnWidth = 200;
constexpr std::size_t columnCount = 3;
constexpr Rect firstNewWindowFrame{140, 90, 860, 520};
constexpr double cascadeStep = 22;

using Entry = FolderListing::Entry;

std::string joined(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash: "/" and "a" give "/a", while "/a" and "b" give "/a/b".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parentOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    // "/a/b" gives "/a". "/a" has its only slash at the start and gives "/", and so does "/"
    // itself, so walking upwards ends at the root.
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

/// An absolute path without ".", "..", repeated or trailing slashes; absent for a relative path.
std::optional<std::string> normalizedFolder(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    // Works on the text alone, so symbolic links are not resolved: "/a/./b/../c/" becomes "/a/c/",
    // and the loop then drops the last slash. The size test keeps "/" from becoming empty.
    auto normal = fs::path(std::string(path)).lexically_normal().generic_string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

} // namespace

namespace {

/// A row of a list or column: "AXRow" → "AXCell" → "AXImage" and "AXStaticText", the item's URL on the row.
std::shared_ptr<ElementNode> itemRow(const std::string& folder, const Entry& entry, Rect frame)
{
    auto row = ElementNode::make("AXRow", frame);
    row->setURL(Finder::fileURL(joined(folder, entry.name), entry.isFolder));
    auto& cell = row->addChild("AXCell", frame);
    cell.addChild("AXImage", {frame.minX() + 6, frame.minY() + 3, 16, 16});
    // The text starts 28 points in, past the icon, and leaves 6 at the right: a 200-point row
    // gives 166. The lower bound of 0 covers rows narrower than 34.
    cell.addChild("AXStaticText", {frame.minX() + 28, frame.minY() + 3, std::max(0.0, frame.size.width - 34), 16})
        .setValue(entry.name);
    return row;
}

/// An icon of icon view and the desktop: an "AXImage" titled with the name, carrying the item's URL.
void addIcon(ElementNode& parent, const std::string& folder, const Entry& entry, Rect frame)
{
    parent.addChild("AXImage", frame)
        .setTitle(entry.name)
        .setURL(Finder::fileURL(joined(folder, entry.name), entry.isFolder));
}

/// Lazy rows of a folder's entries on `list`.
void setItemRows(ElementNode& list, const std::string& folder, std::vector<Entry> entries, double rowHeight)
{
    // The row maker outlives this call, so it shares ownership of the entries. They are a
    // snapshot: a file added to the folder later shows up only when the content is built again.
    auto shared = std::make_shared<const std::vector<Entry>>(std::move(entries));
    list.setRows({shared->size(), rowHeight, 0,
        [shared, folder](std::size_t index, Rect frame) { return itemRow(folder, (*shared)[index], frame); }, {}});
}

} // namespace

Finder::Finder(World& world)
    : world(world)
{
    auto guard = world.lock();
    buildDesktop();
    installKeys();
}

Finder::~Finder()
{
    auto guard = world.lock();
    // Nodes can outlive this object, and their hooks capture it. Ending the lifetime expires their
    // tokens, which they test before using it. The key hook sits on the application element, which
    // the registry owns, so it is removed outright.
    lifetime.end();
    if (auto app = world.apps().appElement(world.apps().finderPid()))
        app->onKey = nullptr;
}

// Windows.

ElementNode& Finder::addWindow(FinderWindowSetup setup)
{
    auto guard = world.lock();
    // Records of windows closed behind this object's back go first, so that the count and the ids
    // reflect what is open.
    prune();
    auto target = setup.target;
    if (auto path = std::get_if<std::string>(&setup.target)) {
        auto folder = normalizedFolder(*path);
        std::error_code error;
        // The folder and the id are both checked before the window server is asked for a window,
        // so a throw here leaves nothing half made. Locations are not paths and skip the disk
        // check.
        if (!folder || !fs::is_directory(world.hostPath(*folder), error))
            throw std::invalid_argument("\"" + *path + "\" is not a folder");
        target = *folder;
    }
    if (setup.id.empty() || world.windows().window(setup.id))
        throw std::invalid_argument("window id \"" + setup.id + "\" is empty or in use");
    auto& root = world.windows().addWindow(
        {.id = setup.id, .pid = world.apps().finderPid(), .frame = setup.frame, .title = {}});
    auto window = std::make_shared<Window>();
    window->id = setup.id;
    window->target = target;
    window->view = setup.view;
    window->hasDocument = setup.hasDocument;
    window->root = root.weak_from_this();
    // The record must be in the map before build runs, because build and buildSidebar look it up
    // there to get the weak pointer for their hooks.
    windows[setup.id] = window;
    // The window owns its Go-to sheet, and the sheet keeps these callbacks. A strong pointer in
    // them would form a cycle that keeps the window alive for good.
    std::weak_ptr<Window> weak = window;
    auto token = lifetime.watch();
    window->goTo = std::make_unique<GoToSheet>(world,
        GoToSheet::Owner{.pid = world.apps().finderPid(),
            .element = window->root,
            .windowRoot = window->root,
            .baseFolder = [this, token, weak]() -> std::optional<std::string> {
                auto self = weak.lock();
                // A window showing a location has no base folder to offer.
                return self && !token.expired() ? folderOf(self->target) : std::nullopt;
            },
            .onGo =
                [this, token, weak](const std::string& folder) {
                    // setTarget normalizes and checks the folder again. If it is not one, the
                    // window stays where it was.
                    if (auto self = weak.lock(); self && !token.expired())
                        setTarget(self->id, folder);
                }});
    build(*window);
    return root;
}

std::string Finder::openWindow(FinderTarget target)
{
    auto guard = world.lock();
    prune();
    std::string id;
    // Ids such as "finder-3" may already have been given to a window by a caller of addWindow, so
    // numbers in use are skipped.
    do
        id = "finder-" + std::to_string(nextWindowNumber++);
    while (world.windows().window(id));
    // Each open window shifts the next by 22 points: with three open the new one starts at 206,
    // 156. After eight the cascade returns to 140, 90.
    auto step = cascadeStep * double(windows.size() % 8);
    addWindow({id, firstNewWindowFrame.offsetBy(step, step), std::move(target), FinderView::list, true});
    return id;
}

bool Finder::closeWindow(std::string_view id)
{
    auto guard = world.lock();
    auto window = windowNamed(id);
    if (!window)
        return false;
    // The local shared pointer keeps the record, and the id passed to erase, alive until the
    // window server has closed the window.
    windows.erase(window->id);
    return world.windows().closeWindow(id);
}

std::size_t Finder::windowCount() const
{
    auto guard = world.lock();
    prune();
    return windows.size();
}

std::vector<std::string> Finder::windowIds() const
{
    auto guard = world.lock();
    prune();
    std::vector<std::string> ids;
    // The order is the window server's. Filtering by the map leaves out windows of Finder's
    // process that were not made here.
    for (auto& id : world.windows().windowIds(world.apps().finderPid()))
        if (windows.count(id))
            ids.push_back(id);
    return ids;
}

std::optional<FinderTarget> Finder::target(std::string_view id) const
{
    auto guard = world.lock();
    if (auto window = windowNamed(id))
        return window->target;
    return std::nullopt;
}

std::optional<FinderView> Finder::view(std::string_view id) const
{
    auto guard = world.lock();
    if (auto window = windowNamed(id))
        return window->view;
    return std::nullopt;
}

bool Finder::setTarget(std::string_view id, const FinderTarget& target)
{
    auto guard = world.lock();
    auto window = windowNamed(id);
    if (!window)
        return false;
    auto shown = target;
    if (auto path = std::get_if<std::string>(&target)) {
        auto folder = normalizedFolder(*path);
        std::error_code error;
        // Checked before anything changes, so a false answer leaves the window as it was.
        if (!folder || !fs::is_directory(world.hostPath(*folder), error))
            return false;
        shown = *folder;
    }
    show(*window, shown);
    return true;
}

void Finder::activate()
{
    world.apps().activate(world.apps().finderPid());
}

FinderTarget Finder::newWindowTarget() const
{
    auto guard = world.lock();
    auto home = world.homeFolder();
    auto kind = world.defaultsStore().object(finderDomain, "NewWindowTarget");
    auto text = kind && kind->asString() ? *kind->asString() : std::string();
    if (text == "PfHm")
        return home;
    if (text == "PfDe")
        return home + "/Desktop";
    if (text == "PfDo")
        return home + "/Documents";
    if (text == "PfCm")
        return Location::computer();
    if (text == "PfVo")
        return std::string("/");
    // A stored path counts only if it is a file URL of an existing folder. Without one, this falls
    // through to Recents, as do a missing setting and an unknown code. The fixed folders above are
    // answered without a look at the disk.
    if (text == "PfLo")
        if (auto path = world.defaultsStore().object(finderDomain, "NewWindowTargetPath"); path && path->asString())
            if (auto folder = FolderListing::pathOfFileURL(*path->asString())) {
                std::error_code error;
                if (fs::is_directory(world.hostPath(*folder), error))
                    return *folder;
            }
    return Location::recents();
}

std::string Finder::title(const FinderTarget& target) const
{
    auto guard = world.lock();
    return FinderNames::title(world, target);
}

std::string Finder::fileURL(std::string_view path, bool isDirectory)
{
    return FolderListing::fileURL(path, isDirectory);
}

std::shared_ptr<Finder::Window> Finder::windowNamed(std::string_view id) const
{
    // Pruning on each lookup means a record found here still belongs to an open window. The caller
    // must hold the lock.
    prune();
    auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second;
}

void Finder::prune() const
{
    for (auto it = windows.begin(); it != windows.end();) {
        auto root = it->second->root.lock();
        // A record is stale when its node was freed, when the node is detached, or when the server
        // now has another window under the same id. The last test stops an old record from
        // answering for a new window.
        if (!root || !root->isAttached() || world.windows().window(it->first) != root.get())
            it = windows.erase(it);
        else
            ++it;
    }
}

std::optional<std::string> Finder::folderOf(const FinderTarget& target) const
{
    if (auto path = std::get_if<std::string>(&target))
        return *path;
    return std::nullopt;
}

// Building a window.

void Finder::build(Window& window)
{
    auto root = window.root.lock();
    if (!root)
        return;
    // Laid out from the window's current frame. For one at 140, 90 of 860 by 520, the body starts
    // at y 142 and is 468 tall, the sidebar spans x 140 to 320, the splitter takes one point, and
    // the content gets the remaining 679 from x 321.
    root->removeAllChildren();
    auto frame = root->frame();

    auto& toolbar = root->addChild("AXToolbar", {frame.minX(), frame.minY(), frame.size.width, toolbarHeight});
    auto& navigation = toolbar.addChild("AXGroup", {frame.minX() + 90, frame.minY() + 14, 56, 24});
    navigation.addChild("AXButton", {frame.minX() + 90, frame.minY() + 14, 28, 24}).setDescription("back");
    navigation.addChild("AXButton", {frame.minX() + 118, frame.minY() + 14, 28, 24}).setDescription("forward");

    Rect body{
        frame.minX(), frame.minY() + toolbarHeight, frame.size.width, std::max(0.0, frame.size.height - toolbarHeight)};
    auto& split = root->addChild("AXSplitGroup", body);
    // In a window narrower than 180 points the sidebar takes the full width and the content
    // shrinks to zero.
    Rect side{body.minX(), body.minY(), std::min(sidebarWidth, body.size.width), body.size.height};
    auto& sideScroll = split.addChild("AXScrollArea", side);
    auto& outline = sideScroll.addChild("AXOutline", side);
    outline.setDescription("sidebar");
    window.outline = outline.weak_from_this();
    split.addChild("AXSplitter", {side.maxX(), body.minY(), 1, body.size.height});
    Rect main{side.maxX() + 1, body.minY(), std::max(0.0, body.maxX() - side.maxX() - 1), body.size.height};
    auto& content = split.addChild("AXScrollArea", main);
    window.content = content.weak_from_this();

    auto token = lifetime.watch();
    // Only a reference to the record came in, so the weak pointer is taken from the map. It stays
    // empty for an unregistered window, whose hook then leaves each write to the world.
    std::weak_ptr<Window> weak;
    if (auto found = windows.find(window.id); found != windows.end())
        weak = found->second;
    outline.onSetAttribute
        = [this, token, weak](ElementNode&, const std::string& name, const AXValue& value) -> std::optional<AXError> {
        auto self = weak.lock();
        if (token.expired() || !self || name != "AXSelectedRows")
            return std::nullopt;
        auto chosen = axElements(value);
        if (!chosen)
            return AXError::illegalArgument;
        // An empty selection is accepted and changes nothing, so a window can't be left without a
        // place. Of several rows only the first counts, and a header, having no target, is
        // accepted without effect.
        if (chosen->empty())
            return AXError::success;
        auto node = ElementNode::from(chosen->front());
        for (auto& [row, item] : self->rows)
            if (row.lock() == node && item.target) {
                choose(*self, *node, *item.target);
                return AXError::success;
            }
        return AXError::success;
    };

    // The rows have to exist before show, which marks the one that matches the target.
    buildSidebar(window);
    show(window, window.target);
}

std::vector<Finder::SidebarRow> Finder::sidebarRows() const
{
    std::vector<SidebarRow> rows;
    for (auto& section : finderSidebarSections(world)) {
        // Headers carry no target, which is what makes them impossible to choose.
        rows.push_back({std::move(section.header), true, std::nullopt});
        for (auto& item : section.items)
            rows.push_back({std::move(item.title), false, std::move(item.target)});
    }
    return rows;
}

void Finder::buildSidebar(Window& window)
{
    auto outline = window.outline.lock();
    if (!outline)
        return;
    outline->removeAllChildren();
    window.rows.clear();
    auto frame = outline->frame();
    auto token = lifetime.watch();
    // The map is indexed only after the count test, because indexing with an unknown id would
    // insert an empty record.
    std::weak_ptr<Window> weak = windows.count(window.id) ? windows[window.id] : nullptr;
    double y = frame.minY() + sidebarTopInset;
    for (auto& item : sidebarRows()) {
        Rect rowFrame{frame.minX(), y, frame.size.width, sidebarRowHeight};
        y += sidebarRowHeight;
        auto& row = outline->addChild("AXRow", rowFrame);
        auto& cell = row.addChild("AXCell", rowFrame);
        // Header text starts 10 points in. Item text starts at 32, which clears the 16-point image
        // at 10.
        double textX = rowFrame.minX() + (item.isHeader ? 10 : 32);
        if (!item.isHeader)
            cell.addChild("AXImage", {rowFrame.minX() + 10, rowFrame.minY() + 4, 16, 16});
        auto& text = cell.addChild("AXStaticText", {textX, rowFrame.minY() + 4, rowFrame.maxX() - textX - 4, 16});
        text.setValue(item.text);
        if (item.isHeader)
            text.setIdentifier("xSidebarHeader");
        // The hook needs its own copy, since the item is moved into the window's rows at the end
        // of this pass.
        auto target = item.target;
        row.onSetAttribute = [this, token, weak, target](ElementNode& node, const std::string& name,
                                 const AXValue& value) -> std::optional<AXError> {
            auto self = weak.lock();
            if (token.expired() || !self || name != "AXSelected")
                return std::nullopt;
            auto flag = axBool(value);
            if (!flag)
                return AXError::illegalArgument;
            // Writing false, or selecting a header, reports success but changes nothing: a row
            // loses its selection only when another is chosen or the window moves elsewhere.
            if (*flag && target)
                choose(*self, node, *target);
            return AXError::success;
        };
        // The pairs keep sidebar order and tie each node to its target, which the selection code
        // relies on. The item is moved last, after its remaining uses.
        window.rows.emplace_back(row.weak_from_this(), std::move(item));
    }
}

void Finder::selectSidebarRow(Window& window)
{
    auto outline = window.outline.lock();
    if (!outline)
        return;
    AXElementList selected;
    for (auto& [weakRow, item] : window.rows) {
        auto row = weakRow.lock();
        if (!row)
            continue;
        bool isSelected = item.target && *item.target == window.target;
        // When two rows lead to the same place, only the first is selected. The loop still visits
        // the rest to clear their old selection. If no row matches, the outline's selection
        // becomes empty.
        if (isSelected && selected.empty())
            selected.push_back(row->handle());
        else
            isSelected = false;
        row->setSelected(isSelected);
    }
    outline->set("AXSelectedRows", selected);
}

void Finder::choose(Window& window, ElementNode& row, const FinderTarget& target)
{
    if (!sidebarHighlightsOnly) {
        show(window, target);
        return;
    }
    // In this mode the highlight moves while target, title and content stay. Rows are compared by
    // node and not by target, so the row that was picked lights up even if another leads to the
    // same place.
    for (auto& [weakRow, item] : window.rows)
        if (auto other = weakRow.lock())
            other->setSelected(other.get() == &row);
    if (auto outline = window.outline.lock())
        outline->set("AXSelectedRows", AXElementList{row.handle()});
}

void Finder::setSidebarHighlightsOnly(bool highlightsOnly)
{
    auto guard = world.lock();
    sidebarHighlightsOnly = highlightsOnly;
}

void Finder::show(Window& window, const FinderTarget& target)
{
    // Set first, because the sidebar selection and the content below are both worked out from it.
    window.target = target;
    auto root = window.root.lock();
    if (!root)
        return;
    root->setTitle(title(target));
    auto folder = folderOf(target);
    if (folder && window.hasDocument)
        root->setDocument(fileURL(*folder));
    else
        root->remove("AXDocument");
    // A location, or a window set up without a document, has the attribute removed, so the URL of
    // the folder shown before does not linger.
    selectSidebarRow(window);
    buildContent(window);
}

void Finder::buildContent(Window& window)
{
    auto content = window.content.lock();
    if (!content)
        return;
    content->removeAllChildren();
    auto frame = content->frame();
    auto folder = folderOf(window.target);
    // Locations have no folder to read, so they show an empty list whatever the view.
    if (!folder) {
        content->addChild("AXList", frame).setDescription("items");
        return;
    }
    switch (window.view) {
    case FinderView::list: {
        auto& outline = content->addChild("AXOutline", frame);
        outline.setDescription("list view");
        // The folder is read now, but row elements are made only when something looks at them.
        setItemRows(outline, *folder, FolderListing::entries(world, *folder), listRowHeight);
        break;
    }
    case FinderView::icon: {
        auto& list = content->addChild("AXList", frame);
        list.setDescription("icon view");
        // 679 points hold 7 cells of 96, so the icon at index 7 starts the second row. The minimum
        // of 1 keeps the divisions below valid in a very narrow window.
        auto perRow = std::max<std::size_t>(1, std::size_t(frame.size.width / iconCellWidth));
        auto entries = FolderListing::entries(world, *folder);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            double x = frame.minX() + double(i % perRow) * iconCellWidth + 12;
            double y = frame.minY() + double(i / perRow) * iconCellHeight + 8;
            // Unlike list rows, icons are made at once, so those starting below the bottom edge
            // are left out. In a content area 468 tall the rows start at 8, 104, 200, 296 and 392,
            // which makes five.
            if (y >= frame.maxY())
                break;
            addIcon(list, *folder, entries[i], {x, y, iconCellWidth - 24, iconCellHeight - 16});
        }
        break;
    }
    case FinderView::column: {
        auto& browser = content->addChild("AXBrowser", frame);
        browser.setDescription("column view");
        std::vector<std::string> shown{*folder};
        // Ancestors are put in front until there are three columns or the root is reached:
        // "/a/b/c" shows "/a", "/a/b" and "/a/b/c", while "/a" shows only "/" and "/a".
        while (shown.size() < columnCount && shown.front() != "/")
            shown.insert(shown.begin(), parentOf(shown.front()));
        for (std::size_t k = 0; k < shown.size(); ++k) {
            Rect column{frame.minX() + double(k) * columnWidth, frame.minY(), columnWidth, frame.size.height};
            auto& list = browser.addChild("AXScrollArea", column).addChild("AXList", column);
            setItemRows(list, shown[k], FolderListing::entries(world, shown[k]), listRowHeight);
        }
        break;
    }
    }
}

// The desktop.

void Finder::buildDesktop()
{
    auto& desk = world.windows().desktop();
    // The desktop's first child holds the icons. It is made once and then reused, and only its
    // contents are replaced on a rebuild.
    if (desk.children().empty())
        desk.addChild("AXGroup", desk.frame());
    auto& group = *desk.children().front();
    group.removeAllChildren();
    auto screens = world.windows().screens();
    if (screens.empty())
        return;
    auto visible = screens.front().visibleFrame;
    auto folder = world.homeFolder() + "/Desktop";
    // A visible height of 800 gives 790 / 96, so 8 icons to a column, and at least 1 on a tiny
    // screen.
    auto perColumn = std::max<std::size_t>(1, std::size_t((visible.size.height - 10) / iconCellHeight));
    auto entries = FolderListing::entries(world, folder);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Columns fill from the right edge, each 100 points further left. With 8 to a column,
        // icons 0 to 7 start 88 points from the edge and icon 8 starts at 188, back at the top.
        double x = visible.maxX() - double(i / perColumn + 1) * (iconCellWidth + 4) + 12;
        double y = visible.minY() + 10 + double(i % perColumn) * iconCellHeight;
        addIcon(group, folder, entries[i], {x, y, iconCellWidth - 24, iconCellHeight - 16});
    }
}

// Keys.

// Sidebar lists.

void Finder::setSidebarFavorites(const std::vector<std::string>& paths)
{
    std::vector<std::optional<std::string>> items;
    for (const auto& path : paths)
        items.push_back(fileURL(path));
    // The sidebar rows are derived from this stored list, so open windows show the change only
    // through the refresh that follows.
    world.finderSidebar().setItems(FinderList::favoriteItems, std::move(items));
    refresh();
}

void Finder::setSidebarVolumes(const std::vector<std::string>& paths)
{
    std::vector<std::optional<std::string>> items;
    for (const auto& path : paths)
        items.push_back(fileURL(path));
    world.finderSidebar().setItems(FinderList::favoriteVolumes, std::move(items));
    refresh();
}

void Finder::setFavoriteTags(const std::vector<std::string>& names)
{
    PlistArray array;
    for (const auto& name : names)
        array.emplace_back(name);
    // Tags go through the defaults store and not the sidebar lists, in the order given, and
    // replace the names stored before.
    world.defaultsStore().defaultsWrite(finderDomain, tagNamesKey, PlistValue(std::move(array)));
    refresh();
}

void Finder::refresh()
{
    auto guard = world.lock();
    prune();
    for (auto& [id, window] : windows) {
        // buildSidebar discards the old rows along with their selection, so show has to follow.
        // Passing the window its own target keeps it in place while its folder is read from disk
        // again.
        buildSidebar(*window);
        show(*window, window->target);
    }
    buildDesktop();
}

void Finder::setScriptLatency(Duration d)
{
    auto guard = world.lock();
    latency = d;
}

Duration Finder::scriptLatency() const
{
    auto guard = world.lock();
    return latency;
}

} // namespace quarrow::sim
