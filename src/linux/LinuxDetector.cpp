#include "linux/LinuxDetector.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <initializer_list>

#include "context/AXRead.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "values/FileURL.h"

namespace quarrow::LinuxDetector {
namespace {

/// Elements read at most while looking for a location bar or a file chooser below a window.
constexpr int windowSearchBudget = 1500;
/// Levels below a dialog searched for its file chooser.
constexpr int chooserLevels = 4;
/// Levels below a dialog searched for a Qt file dialog's labels and fields, and the elements read at most.
constexpr int qtDialogLevels = 3;
constexpr int qtDialogBudget = 400;

/// A file manager: its kind and the application names (AT-SPI's or WM_CLASS's, compared ignoring case) it goes by.
struct FileManager {
    WindowKind kind;
    std::array<std::string_view, 2> names;
};
constexpr std::array<FileManager, 7> fileManagers{{
    {WindowKind::thunar, {"thunar", ""}},
    {WindowKind::nautilus, {"nautilus", "org.gnome.nautilus"}},
    {WindowKind::nemo, {"nemo", ""}},
    {WindowKind::pcmanfm, {"pcmanfm", ""}},
    {WindowKind::caja, {"caja", ""}},
    {WindowKind::pcmanfmQt, {"pcmanfm-qt", ""}},
    {WindowKind::dolphin, {"dolphin", ""}},
}};

/// The texts a Qt file dialog labels its fields with.
constexpr std::string_view lookInLabel = "Look in:";
constexpr std::string_view fileNameLabel = "File name:";
/// The label of KDE's file dialog's name field.
constexpr std::string_view kdeNameLabel = "Name:";
/// The accessible name GTK 4 gives its file chooser widget.
constexpr std::string_view gtk4ChooserName = "GtkFileChooserWidget";

std::optional<std::string> text(const Detection::Ports& ports, const AXElement& element, const char* name)
{
    return AXRead::text(ports.accessibility, element, name);
}

std::optional<Rect> frameOf(const Detection::Ports& ports, const AXElement& element)
{
    auto value = ports.accessibility.copyAttribute(element, "AXFrame");
    if (!value)
        return std::nullopt;
    if (auto* rect = std::get_if<Rect>(&*value.value))
        return *rect;
    return std::nullopt;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<WindowKind> fileManagerNamed(std::string_view name)
{
    for (const auto& manager : fileManagers)
        for (auto known : manager.names)
            if (!known.empty() && equalsIgnoringCase(name, known))
                return manager.kind;
    return std::nullopt;
}

/// Which file chooser the dialog holds within a few levels (or is itself), if any.
std::optional<WindowKind> fileChooserIn(const Detection::Ports& ports, const AXElement& window)
{
    std::deque<std::pair<AXElement, int>> queue{{window, 0}};
    int visited = 0;
    while (!queue.empty() && visited++ < Detection::walkBudget * 4) {
        auto [element, level] = queue.front();
        queue.pop_front();
        if (text(ports, element, "AXRoleDescription") == "file chooser")
            return WindowKind::gtkFileChooser;
        if (text(ports, element, "AXTitle") == gtk4ChooserName)
            return WindowKind::gtk4FileChooser;
        if (level >= chooserLevels)
            continue;
        for (auto& child : AXRead::children(ports.accessibility, element, Detection::searchChildren))
            queue.emplace_back(child, level + 1);
    }
    return std::nullopt;
}

/// One element of a Qt dialog's top levels, with what placing it by its label needs.
struct Placed {
    AXElement element;
    std::string role;
    std::optional<std::string> title;
    std::optional<Rect> frame;
};

/// Whether `field` sits on the row of `label`, after it: what a form layout does with a label and its field.
bool isBesideLabel(const Placed& field, const Placed& label)
{
    if (!field.frame || !label.frame)
        return false;
    return field.frame->midY() >= label.frame->minY() && field.frame->midY() <= label.frame->maxY()
        && field.frame->minX() >= label.frame->maxX() - 1;
}

/** The field of `role` next to the label titled `labelText`: one titled like the label (a buddy) first, else the
    first on the label's row. */
std::optional<AXElement> fieldBeside(
    const std::vector<Placed>& elements, std::string_view labelText, std::initializer_list<std::string_view> roles)
{
    auto hasRole
        = [&](const Placed& placed) { return std::find(roles.begin(), roles.end(), placed.role) != roles.end(); };
    for (const auto& placed : elements)
        if (hasRole(placed) && placed.title == labelText)
            return placed.element;
    for (const auto& label : elements) {
        if (label.role != "AXStaticText" || label.title != labelText)
            continue;
        for (const auto& placed : elements)
            if (hasRole(placed) && isBesideLabel(placed, label))
                return placed.element;
    }
    return std::nullopt;
}

/// The front window of the list whose frame holds the point; null over none.
const WindowInfo* windowAt(const std::vector<WindowInfo>& list, Point point)
{
    for (const auto& window : list)
        if (window.bounds && window.bounds->contains(point))
            return &window;
    return nullptr;
}

/// Whether the window under the point is none (the root window) or a desktop window, and which.
std::optional<std::string> desktopUnder(const WindowInfo* window)
{
    if (!window)
        return std::string("root window");
    if (window->layer && *window->layer <= windowLevel::desktopIcon)
        return "desktop window of " + window->ownerName.value_or("?");
    return std::nullopt;
}

/// The top-level window of the process whose frame holds the point, if any.
std::optional<AXElement> topLevelAt(const Detection::Ports& ports, std::int32_t pid, Point point)
{
    auto application = ports.accessibility.application(pid);
    for (auto& window : AXRead::children(ports.accessibility, application, Detection::searchChildren))
        if (text(ports, window, "AXRole") == "AXWindow")
            if (auto frame = frameOf(ports, window); frame && frame->contains(point))
                return window;
    return std::nullopt;
}

/// The root folder's button, "/", of a bar of path buttons below `window`.
std::optional<AXElement> rootPathButton(const Detection::Ports& ports, const AXElement& window)
{
    return findBelow(
        ports, window,
        [&](const AXElement& element) {
            return text(ports, element, "AXRole") == "AXCheckBox" && text(ports, element, "AXTitle") == "/";
        },
        windowSearchBudget);
}

/** The folder a bar of path buttons shows (PCManFM-Qt's: a check box a folder, the folder shown checked). The bar
    lists its buttons from the deepest folder it was built for back to the root's "/", and keeps them as they are
    when the window goes up to one of them: read backwards, they name the path down to the checked one. Their places
    on screen do not tell the order while the bar is being laid out anew. A button shows a newline in its name as a
    space: the folder shown must be named as the window's title is, else it stays unknown. */
std::optional<std::string> pathButtonsPath(const Detection::Ports& ports, const AXElement& window)
{
    auto& ax = ports.accessibility;
    auto root = rootPathButton(ports, window);
    auto bar = root ? AXRead::element(ax, *root, "AXParent") : std::nullopt;
    if (!bar)
        return std::nullopt;
    auto buttons = AXRead::children(ax, *bar, Detection::deepSearchChildren);
    if (buttons.empty() || text(ports, buttons.back(), "AXTitle") != "/")
        return std::nullopt;
    std::string path;
    for (auto button = buttons.rbegin(); button != buttons.rend(); ++button) {
        auto name = text(ports, *button, "AXTitle");
        if (text(ports, *button, "AXRole") != "AXCheckBox" || !name)
            return std::nullopt;
        const bool isRoot = button == buttons.rbegin();
        if (!isRoot)
            path += "/" + *name;
        // A checked box's value is 1.
        if (auto value = ax.copyAttribute(*button, "AXValue"); value && axNumber(*value.value) == 1.0) {
            if (!isRoot && text(ports, window, "AXTitle") != *name)
                return std::nullopt;
            return isRoot ? "/" : path;
        }
    }
    return std::nullopt;
}

/** The elements of `roles` below `window`, breadth first within the dialog's budget and depth, each with its title
    and frame; what they hold is not searched further. */
std::vector<Placed> placedBelow(
    const Detection::Ports& ports, const AXElement& window, std::initializer_list<std::string_view> roles)
{
    std::vector<Placed> elements;
    std::deque<std::pair<AXElement, int>> queue{{window, 0}};
    for (int visited = 0; !queue.empty() && visited < qtDialogBudget; ++visited) {
        auto [element, level] = queue.front();
        queue.pop_front();
        auto role = text(ports, element, "AXRole").value_or("");
        if (std::find(roles.begin(), roles.end(), role) != roles.end()) {
            elements.push_back({element, role, text(ports, element, "AXTitle"), frameOf(ports, element)});
            continue;
        }
        if (level >= qtDialogLevels)
            continue;
        for (auto& child : AXRead::children(ports.accessibility, element, Detection::deepSearchChildren))
            queue.emplace_back(child, level + 1);
    }
    return elements;
}

} // namespace

std::string_view nameOf(WindowKind kind)
{
    switch (kind) {
    case WindowKind::thunar:
        return "Thunar";
    case WindowKind::nautilus:
        return "Nautilus";
    case WindowKind::nemo:
        return "Nemo";
    case WindowKind::pcmanfm:
        return "PCManFM";
    case WindowKind::caja:
        return "Caja";
    case WindowKind::pcmanfmQt:
        return "PCManFM-Qt";
    case WindowKind::gtkFileChooser:
        return "GTK file chooser";
    case WindowKind::gtk4FileChooser:
        return "GTK 4 file chooser";
    case WindowKind::qtFileDialog:
        return "Qt file dialog";
    case WindowKind::dolphin:
        return "Dolphin";
    case WindowKind::kdeFileDialog:
        return "KDE file dialog";
    }
    return "?";
}

std::string_view description(ClickContext context)
{
    switch (context) {
    case ClickContext::fileManagerWindow:
        return "file manager window";
    case ClickContext::fileDialog:
        return "Open/Save dialog";
    case ClickContext::appFileDialog:
        return "application file dialog";
    case ClickContext::desktop:
        return "desktop";
    case ClickContext::other:
        break;
    }
    return "other";
}

bool isFileManager(WindowKind kind)
{
    return kind == WindowKind::thunar || kind == WindowKind::nautilus || kind == WindowKind::nemo
        || kind == WindowKind::pcmanfm || kind == WindowKind::caja || kind == WindowKind::pcmanfmQt
        || kind == WindowKind::dolphin;
}

std::optional<AXElement> findBelow(const Detection::Ports& ports, const AXElement& top,
    const std::function<bool(const AXElement&)>& matches, int budget)
{
    std::deque<AXElement> queue{top};
    for (int visited = 0; !queue.empty() && visited < budget; ++visited) {
        auto element = queue.front();
        queue.pop_front();
        if (matches(element))
            return element;
        for (auto& child : AXRead::children(ports.accessibility, element, Detection::deepSearchChildren))
            queue.push_back(std::move(child));
    }
    return std::nullopt;
}

bool pathButtonsGaveWay(const Detection::Ports& ports, const AXElement& window)
{
    auto root = rootPathButton(ports, window);
    auto frame = root ? frameOf(ports, *root) : std::nullopt;
    return frame && (frame->size.width <= 0 || frame->size.height <= 0);
}

std::optional<AXElement> locationBar(const Detection::Ports& ports, const AXElement& window)
{
    return findBelow(
        ports, window,
        [&](const AXElement& element) {
            // GTK 4 marks no text as single-line: its entries read as text areas.
            const auto role = text(ports, element, "AXRole");
            if (role != "AXTextField" && role != "AXTextArea")
                return false;
            auto value = text(ports, element, "AXValue");
            // A folder's path, or the location of a place ("recent:///").
            return value && (value->starts_with('/') || value->find(":/") != std::string::npos);
        },
        windowSearchBudget);
}

std::optional<std::string> pathShown(std::string_view shown)
{
    if (shown.starts_with('/'))
        return std::string(FileURL::withoutTrailingSlash(shown));
    return FileURL::path(shown);
}

std::optional<QtDialogFields> qtDialogFields(const Detection::Ports& ports, const AXElement& window)
{
    const auto elements = placedBelow(ports, window, {"AXStaticText", "AXComboBox", "AXTextField", "AXTextArea"});
    auto lookIn = fieldBeside(elements, lookInLabel, {"AXComboBox"});
    auto fileName = fieldBeside(elements, fileNameLabel, {"AXTextField", "AXTextArea"});
    if (!lookIn || !fileName)
        return std::nullopt;
    return QtDialogFields{*lookIn, *fileName};
}

std::optional<std::string> qtLookInPath(const Detection::Ports& ports, const QtDialogFields& fields)
{
    // The combo box names the folder it shows; an editable one holds it as its text too.
    for (const char* attribute : {"AXTitle", "AXValue"})
        if (auto shown = text(ports, fields.lookIn, attribute); shown && shown->starts_with('/'))
            return shown;
    return std::nullopt;
}

std::optional<UrlNavigator> urlNavigator(const Detection::Ports& ports, const AXElement& window)
{
    auto& ax = ports.accessibility;
    auto isEntry = [&](const AXElement& element) {
        const auto role = text(ports, element, "AXRole");
        return role == "AXTextField" || role == "AXTextArea";
    };
    // The bar holds a button (its places' menu), its combo box with the entry and the edit mode's check box, one after
    // the other; a dialog's Name and Filter fields follow labels. The menus, with their many items, come after the
    // toolbar: the budget ends the search there.
    std::optional<AXElement> combo;
    std::optional<AXElement> entry;
    auto navigator = findBelow(
        ports, window,
        [&](const AXElement& element) {
            auto children = AXRead::children(ax, element, Detection::searchChildren);
            for (std::size_t i = 1; i + 1 < children.size(); ++i) {
                if (text(ports, children[i], "AXRole") != "AXComboBox"
                    || text(ports, children[i - 1], "AXRole") != "AXButton"
                    || text(ports, children[i + 1], "AXRole") != "AXCheckBox")
                    continue;
                for (auto& child : AXRead::children(ax, children[i], Detection::searchChildren))
                    if (isEntry(child)) {
                        combo = children[i];
                        entry = child;
                        return true;
                    }
            }
            return false;
        },
        windowSearchBudget);
    if (!navigator || !combo || !entry)
        return std::nullopt;
    UrlNavigator bar{*combo, *entry, false, {}};
    const auto frame = frameOf(ports, *entry);
    bar.isEditing = frame && frame->size.width > 0 && frame->size.height > 0;
    if (bar.isEditing)
        return bar;
    // The breadcrumb: the buttons after the check box, shown or not (a long path keeps its first buttons hidden).
    bool isAfterToggle = false;
    for (auto& child : AXRead::children(ax, *navigator, Detection::deepSearchChildren)) {
        const auto role = text(ports, child, "AXRole");
        if (role == "AXCheckBox")
            isAfterToggle = true;
        else if (isAfterToggle && role == "AXButton")
            bar.crumbs.push_back(text(ports, child, "AXTitle").value_or(""));
    }
    return bar;
}

std::optional<std::string> urlNavigatorPath(const Detection::Ports& ports, const UrlNavigator& bar)
{
    if (bar.isEditing) {
        auto taken = pathShown(text(ports, bar.combo, "AXTitle").value_or(""));
        return taken ? std::optional(std::string(FileURL::withoutTrailingSlash(*taken))) : std::nullopt;
    }
    if (bar.crumbs.empty() || bar.crumbs.front() != "/")
        return std::nullopt;
    std::string path;
    for (std::size_t i = 1; i < bar.crumbs.size(); ++i) {
        if (bar.crumbs[i].empty() || bar.crumbs[i].find('/') != std::string::npos)
            return std::nullopt;
        path += "/" + bar.crumbs[i];
    }
    return path.empty() ? std::string("/") : path;
}

std::optional<AXElement> kdeNameField(const Detection::Ports& ports, const AXElement& window)
{
    const auto elements = placedBelow(ports, window, {"AXStaticText", "AXComboBox"});
    // The combo box is titled by the name it holds: it is found by its place.
    std::vector<Placed> untitled;
    for (auto placed : elements) {
        if (placed.role == "AXComboBox")
            placed.title.reset();
        untitled.push_back(std::move(placed));
    }
    auto combo = fieldBeside(untitled, kdeNameLabel, {"AXComboBox"});
    if (!combo)
        return std::nullopt;
    for (auto& child : AXRead::children(ports.accessibility, *combo, Detection::searchChildren)) {
        const auto role = text(ports, child, "AXRole");
        if (role == "AXTextField" || role == "AXTextArea")
            return child;
    }
    return std::nullopt;
}

Detection::Result detect(const Detection::Ports& ports, Point point, const WindowList* windows)
{
    Detection::Result result;
    // An unreadable list tells nothing: the accessibility bus alone decides then.
    const auto list = windows ? windows->onScreenWindows() : std::nullopt;
    const WindowInfo* under = list ? windowAt(*list, point) : nullptr;
    if (list)
        if (auto desktop = desktopUnder(under)) {
            result.context = ClickContext::desktop;
            result.details = "desktop | " + *desktop;
            return result;
        }
    auto& ax = ports.accessibility;
    auto hit = ax.elementAtPosition(ports.systemWide.get(), float(point.x), float(point.y));
    if (!hit) {
        result.details = "nothing under the pointer on the accessibility bus ("
            + std::to_string(axErrorCode(*hit.error)) + "): its application is not on the bus";
        return result;
    }
    AXElement element = *hit.value;
    if (auto pid = ax.pid(element))
        result.pid = *pid.value;
    if (under && under->ownerPid == result.pid)
        result.windowNumber = under->number;
    result.hitRole = text(ports, element, "AXRole");

    std::string trail;
    std::optional<AXElement> window;
    for (int step = 0; step < Detection::walkBudget && !element.isNull(); ++step) {
        auto role = text(ports, element, "AXRole").value_or("?");
        trail += (trail.empty() ? "" : " <- ") + role;
        if (role == "AXWindow") {
            window = element;
            break;
        }
        element = AXRead::element(ax, element, "AXParent").value_or(AXElement{});
    }
    if (!window && result.pid != 0) {
        // Some views answer with elements that name no parent (Nemo's icon view): the window is then the
        // application's top-level whose frame holds the point.
        window = topLevelAt(ports, result.pid, point);
        if (window)
            trail += " .. AXWindow";
    }
    auto application = window ? AXRead::element(ax, *window, "AXParent") : std::nullopt;
    auto appName = application ? text(ports, *application, "AXTitle") : std::nullopt;
    // Without a name of its own on the bus the application goes by its windows' WM_CLASS.
    if (!appName || *appName == "Unnamed")
        if (auto running = ports.workspace.application(result.pid))
            appName = running->name;
    const auto owner = appName.value_or("?");
    result.details = owner + " | " + trail;
    if (!window) {
        result.details += " | no top-level window above the element";
        return result;
    }

    auto recognised = [&](WindowKind kind, ClickContext context, std::string_view suffix) {
        result.context = context;
        result.window = window;
        result.details = std::string(nameOf(kind)) + std::string(suffix) + " | " + trail;
        return result;
    };
    const auto subrole = text(ports, *window, "AXSubrole");
    if (auto manager = fileManagerNamed(owner)) {
        if (subrole == "AXStandardWindow")
            return recognised(*manager, ClickContext::fileManagerWindow, "");
        result.details += " | a dialog of the file manager, not a folder window";
        return result;
    }
    if (subrole != "AXDialog" && subrole != "AXStandardWindow") {
        result.details += " | not a top-level window";
        return result;
    }
    if (subrole == "AXDialog")
        if (auto chooser = fileChooserIn(ports, *window))
            return recognised(*chooser, ClickContext::fileDialog, " in " + owner);
    if (qtDialogFields(ports, *window))
        return recognised(WindowKind::qtFileDialog, ClickContext::fileDialog, " in " + owner);
    if (subrole == "AXDialog" && urlNavigator(ports, *window))
        return recognised(WindowKind::kdeFileDialog, ClickContext::fileDialog, " in " + owner);
    result.details += " | no file manager, file chooser, KDE location bar or \"Look in:\" and \"File name:\" fields";
    return result;
}

void resolveFolder(const Detection::Ports& ports, Detection::Result& result)
{
    if (result.folder || !result.window)
        return;
    auto kind = kindOf(result);
    if (!kind)
        return;
    if (*kind == WindowKind::dolphin || *kind == WindowKind::kdeFileDialog) {
        // Its hidden entry keeps what was typed last: the bar's combo box or breadcrumb tells.
        if (auto bar = urlNavigator(ports, *result.window))
            if (auto path = urlNavigatorPath(ports, *bar))
                result.folder = FileURL::fromPath(*path, true);
        return;
    }
    if (isFileManager(*kind)) {
        // The bar may hold a place's location instead of a folder's path.
        if (auto bar = locationBar(ports, *result.window))
            if (auto shown = text(ports, *bar, "AXValue"))
                if (auto path = pathShown(*shown))
                    result.folder = FileURL::fromPath(*path, true);
        // PCManFM-Qt shows its location as buttons until it is edited.
        if (!result.folder && *kind == WindowKind::pcmanfmQt)
            if (auto path = pathButtonsPath(ports, *result.window))
                result.folder = FileURL::fromPath(*path, true);
        return;
    }
    if (*kind == WindowKind::qtFileDialog)
        if (auto fields = qtDialogFields(ports, *result.window))
            if (auto path = qtLookInPath(ports, *fields))
                result.folder = FileURL::fromPath(FileURL::withoutTrailingSlash(*path), true);
}

std::optional<WindowKind> kindOf(const Detection::Result& result)
{
    if (result.context != ClickContext::fileManagerWindow && result.context != ClickContext::fileDialog)
        return std::nullopt;
    for (auto kind : {WindowKind::thunar, WindowKind::nautilus, WindowKind::nemo, WindowKind::pcmanfm, WindowKind::caja,
             WindowKind::pcmanfmQt, WindowKind::gtkFileChooser, WindowKind::gtk4FileChooser, WindowKind::qtFileDialog,
             WindowKind::dolphin, WindowKind::kdeFileDialog}) {
        const auto name = nameOf(kind);
        if (result.details.starts_with(name) && result.details.size() > name.size()
            && result.details[name.size()] == ' '
            && isFileManager(kind) == (result.context == ClickContext::fileManagerWindow))
            return kind;
    }
    return std::nullopt;
}

bool Reader::isFileManager(const RunningApplication& application) const
{
    return fileManagerNamed(application.name).has_value();
}

std::vector<std::string> Reader::openFolderWindows(std::size_t limit) const
{
    // Each file manager's main windows, read as a click on them is, then put in the window list's order: front to
    // back is the order they were used in.
    struct Shown {
        std::string folder;
        std::int32_t pid;
        std::optional<std::string> title;
    };
    std::vector<Shown> shown;
    std::size_t read = 0;
    for (const auto& application : ports.workspace.runningApplications()) {
        const auto kind = fileManagerNamed(application.name);
        if (!kind)
            continue;
        auto& ax = ports.accessibility;
        for (const auto& window : AXRead::children(ax, ax.application(application.pid), Detection::searchChildren)) {
            if (read >= limit)
                break;
            if (text(ports, window, "AXRole") != "AXWindow" || text(ports, window, "AXSubrole") != "AXStandardWindow")
                continue;
            ++read;
            Detection::Result result;
            result.context = ClickContext::fileManagerWindow;
            result.details = std::string(nameOf(*kind)) + " window";
            result.window = window;
            result.pid = application.pid;
            LinuxDetector::resolveFolder(ports, result);
            if (result.folder)
                shown.push_back({*result.folder, application.pid, text(ports, window, "AXTitle")});
        }
    }
    // A window's place in the list: the first window of its process with its title not taken by another.
    const auto list
        = windows ? windows->onScreenWindows().value_or(std::vector<WindowInfo>{}) : std::vector<WindowInfo>{};
    std::vector<bool> taken(list.size(), false);
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const auto& each : shown) {
        std::size_t rank = list.size();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!taken[i] && list[i].ownerPid == each.pid && each.title && list[i].name == each.title) {
                taken[i] = true;
                rank = i;
                break;
            }
        ranked.emplace_back(rank, each.folder);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> folders;
    for (auto& [rank, folder] : ranked)
        folders.push_back(std::move(folder));
    return folders;
}

} // namespace quarrow::LinuxDetector
