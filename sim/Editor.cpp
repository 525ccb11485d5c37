/*
 * Simulates open and save dialogs as trees of accessibility elements in the world's windows. The
 * public methods take the world's lock and find a dialog by id in the shared state, while input
 * arrives through hooks on the elements: keys at the window's root, selections in the sidebar, a
 * press on Cancel. Every change of folder or place ends in `show`, which updates the popup, the
 * file list and the sidebar together. `moveTo` and the Go-to sheet reach it directly, sidebar rows
 * and Go shortcuts through a delayed task. Hooks and tasks hold weak pointers and do nothing once
 * the state or dialog is gone.
 */
#include "sim/Editor.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/FinderNames.h"
#include "sim/FolderListing.h"
#include "sim/GoToSheet.h"
#include "sim/World.h"

namespace quarrow::sim {

// One dialog and weak references to its elements, which the window's tree owns. `element` is the
// dialog itself and `windowRoot` its window; they differ only for a sheet, whose window is the
// document behind it. `fileName` is set only for save dialogs and `search` only for open dialogs.
struct Editor::Dialog {
    DialogSetup setup;
    std::int32_t pid = 0;
    FolderOrPlace shown;
    bool isOpen = true;
    std::weak_ptr<ElementNode> windowRoot;
    std::weak_ptr<ElementNode> element;
    std::weak_ptr<ElementNode> wherePopup;
    std::weak_ptr<ElementNode> browserArea;
    std::weak_ptr<ElementNode> browser;
    std::weak_ptr<ElementNode> sidebar;
    std::weak_ptr<ElementNode> fileName;
    std::weak_ptr<ElementNode> search;
    // Rows from top to bottom; a section header has no target.
    std::vector<std::pair<std::weak_ptr<ElementNode>, std::optional<FolderOrPlace>>> sidebarRows;
    /// The Go-to-folder sheet, made with the dialog.
    std::unique_ptr<GoToSheet> goTo;
};

// Held by a shared pointer so that hooks and queued tasks can watch it weakly and notice when the
// editor is gone.
struct Editor::State {
    explicit State(World& world)
        : world(world)
    {
    }

    World& world;
    // A closed dialog keeps its entry with `isOpen` false, so its last state can still be read and
    // its id stays taken.
    std::map<std::string, std::shared_ptr<Dialog>, std::less<>> dialogs;
    // Absent means the default Finder sidebar, whereas an empty list means a sidebar without
    // sections.
    std::optional<std::vector<SidebarSection>> sidebar;
    /// Whether a selected sidebar row only highlights, for every application or the bundle ids listed.
    bool sidebarHighlightsOnly = false;
    std::set<std::string, std::less<>> sidebarHighlightsOnlyIn;
    /// How long the Go-to sheet takes to appear.
    Duration goToDelay{};
};

namespace {

using State = Editor::State;
using Dialog = Editor::Dialog;

// Limits comparisons to these four modifiers, so that other bits in an event's flags can't spoil
// an exact match.
constexpr EventFlags modifierMask = eventFlag::command | eventFlag::shift | eventFlag::option | eventFlag::control;
constexpr EventFlags commandShift = eventFlag::command | eventFlag::shift;
constexpr double sidebarWidth = 170;
constexpr double sidebarRowHeight = 22;
constexpr double browserRowHeight = 20;

// Takes what follows the last dot: "com.example.editor" gives "editor", and an id without a dot is
// used whole.
std::string nameFromBundleId(const std::string& bundleId)
{
    auto dot = bundleId.rfind('.');
    return dot == std::string::npos ? bundleId : bundleId.substr(dot + 1);
}

/// The sidebar for a dialog that starts at `target`: the set sidebar or the default one, with a row for a server
/// or tag the dialog shows.
std::vector<SidebarSection> sidebarFor(State& state, const FolderOrPlace& target)
{
    // This is a copy, so a row added below belongs to this dialog alone and not to the sidebar set
    // for later ones.
    auto sections = state.sidebar ? *state.sidebar : finderSidebarSections(state.world);
    auto place = std::get_if<Location>(&target);
    if (!place || (place->kind != Location::Kind::server && place->kind != Location::Kind::tag))
        return sections;
    // A place that already has a row in some section must not get a second one.
    for (const auto& section : sections)
        for (const auto& item : section.items)
            if (item.target == target)
                return sections;
    std::string header = place->kind == Location::Kind::server ? "Locations" : "Tags";
    auto section = std::find_if(sections.begin(), sections.end(), [&](auto& s) { return s.header == header; });
    // A missing section is appended at the end; `insert` answers its new position, which keeps
    // `section` valid for the row added next.
    if (section == sections.end())
        section = sections.insert(sections.end(), SidebarSection{header, {}});
    section->items.push_back({place->name, target});
    return sections;
}

std::shared_ptr<Dialog> dialogOf(State& state, std::string_view id)
{
    auto it = state.dialogs.find(id);
    return it == state.dialogs.end() ? nullptr : it->second;
}

// Holding the element isn't enough: something else may keep it alive after it has left its window,
// so it must also be attached.
bool isLive(const std::weak_ptr<ElementNode>& node)
{
    auto held = node.lock();
    return held && held->isAttached();
}

/// Whether `node` is `ancestor` or lies below it.
bool isWithin(const ElementNode* node, const std::shared_ptr<ElementNode>& ancestor)
{
    // A null ancestor, as from an expired weak pointer, ends the loop at once and answers false.
    for (; node && ancestor; node = node->parent())
        if (node == ancestor.get())
            return true;
    return false;
}

/// Lists what the dialog shows in its file browser: the folder's entries, made as rows only when looked at.
void fillBrowser(State& state, Dialog& dialog)
{
    auto browser = dialog.browser.lock();
    if (!browser)
        return;
    auto path = std::get_if<std::string>(&dialog.shown);
    // Places such as recents or a server have no path to list, so the browser is emptied to remove
    // the previous folder's rows.
    if (!path) {
        browser->setRows({});
        return;
    }
    // The listing is read once and shared with the row maker, so that the count and the indexes
    // agree for as long as these rows are in use. Later changes to the folder appear only when the
    // dialog shows it again.
    auto entries
        = std::make_shared<const std::vector<FolderListing::Entry>>(FolderListing::entries(state.world, *path));
    auto folder = *path;
    browser->setRows({.count = entries->size(),
        .rowHeight = browserRowHeight,
        .top = 0,
        .makeRow =
            [entries, folder](std::size_t index, Rect frame) {
                const auto& entry = (*entries)[index];
                auto row = ElementNode::make("AXRow", frame);
                row->setURL(FolderListing::fileURL(FolderListing::childPath(folder, entry.name), entry.isFolder));
                row->addChild("AXStaticText", frame).setValue(entry.name);
                return row;
            },
        .recipe = {}});
}

void markSidebarSelection(Dialog& dialog)
{
    auto sidebar = dialog.sidebar.lock();
    if (!sidebar)
        return;
    AXElementList selected;
    for (auto& [weakRow, target] : dialog.sidebarRows)
        if (auto row = weakRow.lock()) {
            // Headers have no target and so are never selected. When no row leads to the shown
            // folder, all rows are deselected and the outline's selection becomes an empty list.
            bool isSelected = target && *target == dialog.shown;
            row->setSelected(isSelected);
            if (isSelected)
                selected.push_back(row->handle());
        }
    sidebar->set("AXSelectedRows", selected);
}

void show(State& state, Dialog& dialog, FolderOrPlace target)
{
    // Must come first, because the title, the file list and the sidebar selection are all derived
    // from `shown`.
    dialog.shown = std::move(target);
    if (auto popup = dialog.wherePopup.lock())
        popup->setValue(FinderNames::title(state.world, dialog.shown));
    fillBrowser(state, dialog);
    markSidebarSelection(dialog);
}

void scheduleMove(const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, FolderOrPlace target);

/// A sidebar row selected through accessibility: the dialog moves there, or the row is only highlighted.
void chooseSidebarRow(
    const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, ElementNode& row, FolderOrPlace target)
{
    // Either the general switch or the bundle id's entry is enough to suppress the move.
    if (!state->sidebarHighlightsOnly && !state->sidebarHighlightsOnlyIn.contains(dialog->setup.bundleId)) {
        scheduleMove(state, dialog, std::move(target));
        return;
    }
    // Only the highlight changes here: `shown`, the popup and the file list stay as they were, so
    // the sidebar may point to a different folder than the one listed.
    for (auto& [weakRow, rowTarget] : dialog->sidebarRows)
        if (auto other = weakRow.lock())
            other->setSelected(other.get() == &row);
    if (auto sidebar = dialog->sidebar.lock())
        sidebar->set("AXSelectedRows", AXElementList{row.handle()});
}

// Queues the move on the main queue after the navigation delay. Pending moves aren't cancelled by
// newer ones; each runs in its turn, and the last to run decides what is shown.
void scheduleMove(const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, FolderOrPlace target)
{
    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Dialog> weakDialog = dialog;
    state->world.runtime().mainQueue().asyncAfter(
        Editor::navigationDelay, [weakState, weakDialog, target = std::move(target)] {
            auto state = weakState.lock();
            auto dialog = weakDialog.lock();
            if (!state || !dialog)
                return;
            auto guard = state->world.lock();
            // The dialog may have been closed during the delay, so its state is checked again
            // under the lock.
            if (dialog->isOpen && isLive(dialog->element))
                show(*state, *dialog, target);
        });
}

/// Where a Go shortcut (⌘⇧ and the key) takes a dialog; absent for keys that are no Go shortcut here.
std::optional<FolderOrPlace> goShortcutTarget(State& state, std::uint16_t code)
{
    auto home = state.world.homeFolder();
    auto name = keyName(code);
    // The shortcuts are all single letters, so keys with longer names are ruled out before the
    // first character is read.
    if (!name || name->size() != 1)
        return std::nullopt;
    switch ((*name)[0]) {
    case 'k':
        return Location::network();
    case 'f':
        return Location::recents();
    case 's':
        return Location::shared();
    case 'c':
        return Location::computer();
    case 'd':
        return home + "/Desktop";
    case 'h':
        return home;
    case 'o':
        return home + "/Documents";
    case 'l':
        return home + "/Downloads";
    case 'a':
        return std::string("/Applications");
    case 'u':
        return std::string("/Applications/Utilities");
    default:
        return std::nullopt;
    }
}

// Answers whether the dialog took the key. The order of the checks matters: a visible Go-to sheet
// gets the key before the dialog's own shortcuts, so ⌘⇧D can't move the dialog behind it.
bool handleKey(const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, ElementNode& focused,
    const InputEvent& event)
{
    if (event.type != EventType::keyDown || !dialog->isOpen || !isLive(dialog->element))
        return false;
    auto mods = event.flags & modifierMask;
    if (dialog->goTo->isShown())
        return dialog->goTo->handleKey(event);
    // This is an exact match: with Option or Control held as well, the key falls through to the
    // check below and isn't taken.
    if (mods == commandShift) {
        if (event.keyCode == keyCode::g) {
            dialog->goTo->open({}, state->goToDelay);
            return true;
        }
        auto target = goShortcutTarget(*state, event.keyCode);
        if (!target)
            return false;
        // A shortcut to a folder that doesn't exist is still taken, but the dialog stays where it
        // is. Places have no path and skip this check.
        if (auto path = std::get_if<std::string>(&*target); path && !FolderListing::isFolder(state->world, *path))
            return true;
        scheduleMove(state, dialog, *target);
        return true;
    }
    // Shift alone is let through because typing "~" may need it.
    if (mods & ~eventFlag::shift)
        return false;
    auto c = typedCharacter(event.keyCode, event.flags);
    // These characters open the sheet only while the focus is in the file list; in the name or
    // search field they remain ordinary typing.
    if ((c == U'/' || c == U'~') && isWithin(&focused, dialog->browserArea.lock())) {
        dialog->goTo->open(c == U'/' ? "/" : "~", state->goToDelay);
        return true;
    }
    return false;
}

// Finds only dialogs that are open and still attached, unlike `dialogOf`, which also answers
// closed ones.
std::shared_ptr<Dialog> liveDialog(State& state, std::string_view id)
{
    auto dialog = dialogOf(state, id);
    return dialog && dialog->isOpen && isLive(dialog->element) ? dialog : nullptr;
}

/// Dismisses a dialog: a sheet leaves its document window open. False when it is not open.
bool closeDialog(State& state, Dialog& dialog)
{
    if (!dialog.isOpen || !isLive(dialog.element))
        return false;
    dialog.goTo->close();
    // From here on, pending moves and further keys find the dialog closed and do nothing.
    dialog.isOpen = false;
    // For the other styles the dialog is the window itself, so closing that window removes
    // everything.
    if (dialog.setup.style != DialogSetup::Style::sheet)
        return state.world.windows().closeWindow(dialog.setup.id);
    auto element = dialog.element.lock();
    auto root = dialog.windowRoot.lock();
    if (element && root) {
        // The document window stays, so the key hook the dialog put on it must go too, and the
        // focus moves from the removed sheet to the window.
        root->removeChild(*element);
        root->onKey = nullptr;
        state.world.windows().focus(*root);
    }
    return true;
}

/// The sidebar outline and its rows, with the hooks that move the dialog when a row is selected.
void buildSidebar(const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, ElementNode& area)
{
    auto& outline = area.addChild("AXOutline", area.frame());
    outline.setDescription("sidebar");
    dialog->sidebar = outline.weak_from_this();
    auto frame = area.frame();
    // `addRow` moves `y` down by 22 after each row, headers included: in an area starting at 100,
    // the first header is at 100 and its first item at 122.
    double y = frame.minY();
    auto addRow = [&](const std::string& text, bool isHeader) -> ElementNode& {
        Rect rowFrame{frame.minX(), y, frame.size.width, sidebarRowHeight};
        y += sidebarRowHeight;
        auto& row = outline.addChild("AXRow", rowFrame);
        auto& cell = row.addChild("AXCell", rowFrame);
        auto& label = addStaticText(cell, rowFrame, text);
        if (isHeader)
            label.setIdentifier("xSidebarHeader");
        return row;
    };
    // The hooks live in the element tree, which may outlast the editor. Strong pointers here would
    // keep the state and its dialogs alive along with it.
    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Dialog> weakDialog = dialog;
    for (const auto& section : sidebarFor(*state, dialog->shown)) {
        auto& header = addRow(section.header, true);
        // Selecting a header is refused with an error, while its other attributes get no special
        // treatment.
        header.onSetAttribute = [](ElementNode&, const std::string& name, const AXValue&) -> std::optional<AXError> {
            if (name == "AXSelected")
                return AXError::attributeUnsupported;
            return std::nullopt;
        };
        dialog->sidebarRows.emplace_back(header.weak_from_this(), std::nullopt);
        for (const auto& item : section.items) {
            auto& row = addRow(item.title, false);
            // Only setting the attribute to true chooses the row. Deselecting, or a value that
            // isn't a boolean, leaves the dialog where it is.
            row.onSetAttribute = [weakState, weakDialog, target = item.target](ElementNode& node,
                                     const std::string& name, const AXValue& value) -> std::optional<AXError> {
                auto state = weakState.lock();
                auto dialog = weakDialog.lock();
                if (name == "AXSelected" && state && dialog && axBool(value).value_or(false))
                    chooseSidebarRow(state, dialog, node, target);
                return std::nullopt;
            };
            dialog->sidebarRows.emplace_back(row.weak_from_this(), item.target);
        }
    }
    // A second way to select: a client may set the outline's selected rows instead of a row's own
    // attribute. Both lead to `chooseSidebarRow`, so they behave alike.
    outline.onSetAttribute = [weakState, weakDialog](ElementNode&, const std::string& name,
                                 const AXValue& value) -> std::optional<AXError> {
        auto state = weakState.lock();
        auto dialog = weakDialog.lock();
        auto rows = axElements(value);
        if (name != "AXSelectedRows" || !state || !dialog || !rows)
            return std::nullopt;
        // A dialog can go to one place only, so an empty or multiple selection moves nothing.
        if (rows->size() != 1)
            return std::nullopt;
        for (auto& [weakRow, target] : dialog->sidebarRows)
            if (auto row = weakRow.lock(); row && row->handle() == rows->front()) {
                // A header has nowhere to go, so choosing it through the outline is an error too,
                // though a different one than on the row itself.
                if (!target)
                    return AXError::illegalArgument;
                chooseSidebarRow(state, dialog, *row, *target);
            }
        return std::nullopt;
    };
}

/// Fills the dialog element with its controls, laid out inside `frame`.
void buildDialog(const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, ElementNode& element)
{
    const auto& setup = dialog->setup;
    auto frame = setup.frame;
    double x = frame.minX(), y = frame.minY(), w = frame.size.width, h = frame.size.height;
    bool isSave = setup.kind == DialogSetup::Kind::save;
    if (setup.hasIdentifier)
        element.setIdentifier(isSave ? "save-panel" : "open-panel");
    element.setTitle(isSave ? "Save" : "Open");

    // `top` runs down the form as rows are added. With `y` at 100, the controls start at 112; the
    // name row of a save dialog pushes the popup to 146 and the body to 182, while an open
    // dialog's body starts at 148.
    double top = y + 12;
    if (isSave) {
        addStaticText(element, {x + w / 2 - 200, top + 3, 76, 18}, "Save As:");
        auto& name = element.addChild("AXTextField", {x + w / 2 - 120, top, 240, 22});
        name.setIdentifier("saveAsNameTextField");
        name.setDescription("save as");
        name.setValue(setup.fileName);
        dialog->fileName = name.weak_from_this();
        top += 34;
    }
    auto& popup = element.addChild("AXPopUpButton", {x + w / 2 - 120, top, 240, 24});
    popup.setIdentifier("where popup");
    popup.setDescription("where");
    dialog->wherePopup = popup.weak_from_this();
    if (!isSave) {
        auto& search = element.addChild("AXTextField", {x + w - 190, top, 180, 22});
        search.setSubrole("AXSearchField");
        search.setDescription("search");
        search.setValue(std::string());
        dialog->search = search.weak_from_this();
    }
    double bodyTop = top + 36, bodyBottom = y + h - 48;
    // The 48 points left at the bottom hold the buttons. In a frame too small for the controls the
    // size stops at zero instead of turning negative.
    Rect body{x + 10, bodyTop, std::max(0.0, w - 20), std::max(0.0, bodyBottom - bodyTop)};
    auto& split = element.addChild("AXSplitGroup", body);
    // A narrow dialog gives the sidebar a third of its body: 780 points leave it the full 170, but
    // 300 only 100.
    double side = std::min(sidebarWidth, body.size.width / 3);
    auto& sideArea = split.addChild("AXScrollArea", {body.minX(), body.minY(), side, body.size.height});
    buildSidebar(state, dialog, sideArea);
    split.addChild("AXSplitter", {body.minX() + side, body.minY(), 1, body.size.height});
    // Starts one point further right to make room for the splitter: a body of 780 with a sidebar
    // of 170 leaves 609.
    Rect browserFrame{body.minX() + side + 1, body.minY(), std::max(0.0, body.size.width - side - 1), body.size.height};
    auto& browserArea = split.addChild("AXScrollArea", browserFrame);
    auto& browser = browserArea.addChild("AXOutline", browserFrame);
    browser.setDescription("list view");
    dialog->browserArea = browserArea.weak_from_this();
    dialog->browser = browser.weak_from_this();

    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Dialog> weakDialog = dialog;
    auto& cancel = addButton(element, {x + w - 190, y + h - 36, 80, 24}, "Cancel");
    cancel.onAction = [weakState, weakDialog](ElementNode&, const std::string& action) -> std::optional<AXError> {
        auto state = weakState.lock();
        if (action != "AXPress" || !state)
            return std::nullopt;
        // The window may go away: close it once the action has returned.
        state->world.runtime().mainQueue().async([weakState, weakDialog] {
            auto state = weakState.lock();
            auto dialog = weakDialog.lock();
            if (!state || !dialog)
                return;
            // The task runs later on the main queue, outside the lock of whoever pressed the
            // button, so it takes the lock itself.
            auto guard = state->world.lock();
            closeDialog(*state, *dialog);
        });
        return std::nullopt;
    };
    addButton(element, {x + w - 100, y + h - 36, 80, 24}, isSave ? "Save" : "Open");
}

} // namespace

Editor::Editor(World& world)
    : state(std::make_shared<State>(world))
{
}

Editor::~Editor() = default;

ElementNode& Editor::openDialog(DialogSetup setup)
{
    auto& world = state->world;
    auto guard = world.lock();
    // Both are checked because a closed dialog has no window but keeps its entry. Throwing before
    // the launch leaves the world unchanged.
    if (world.windows().window(setup.id) || state->dialogs.count(setup.id))
        throw std::invalid_argument("window id in use: " + setup.id);
    // A relative path is resolved against the root folder; one that can't be resolved is kept as
    // given.
    if (auto path = std::get_if<std::string>(&setup.target))
        if (auto absolute = FolderListing::absolutePath(world, *path, "/"))
            setup.target = *absolute;
    // The name matters only for a new process: when the bundle id already runs, its pid is
    // answered and its name stays.
    auto pid = world.apps().launchApp(
        {setup.bundleId, setup.appName.empty() ? nameFromBundleId(setup.bundleId) : setup.appName, std::nullopt});

    auto dialog = std::make_shared<Dialog>();
    dialog->setup = setup;
    dialog->pid = pid;
    dialog->shown = setup.target;

    auto frame = setup.frame;
    ElementNode* element = nullptr;
    ElementNode* root = nullptr;
    if (setup.style == DialogSetup::Style::sheet) {
        // The document window surrounds the sheet. A sheet at (200, 150) of 600 by 400 gets a
        // window at (160, 122) of 680 by 508, whose text area starts at 150, below the 28 points
        // of title bar, and ends with the window at 630.
        Rect docFrame{frame.minX() - 40, frame.minY() - 28, frame.size.width + 80, frame.size.height + 108};
        root = &world.windows().addWindow({.id = setup.id, .pid = pid, .frame = docFrame, .title = "Untitled"});
        root->addChild("AXTextArea", {docFrame.minX(), frame.minY(), docFrame.size.width, docFrame.size.height - 28})
            .setValue(std::string());
        // The id belongs to the document window, not to the sheet, so raising by id raises the
        // document with its sheet.
        element = &root->addChild("AXSheet", frame);
    } else {
        root = &world.windows().addWindow({.id = setup.id,
            .pid = pid,
            .frame = frame,
            .title = setup.kind == DialogSetup::Kind::save ? "Save" : "Open",
            .subrole = setup.style == DialogSetup::Style::window ? "AXDialog" : "AXStandardWindow"});
        element = root;
    }
    dialog->windowRoot = root->weak_from_this();
    dialog->element = element->weak_from_this();
    std::weak_ptr<State> weakOwner = state;
    std::weak_ptr<Dialog> weakShown = dialog;
    // Needs `element` and `windowRoot`, so those are set first. The dialog owns the sheet, so its
    // callbacks hold the dialog weakly; a strong pointer would form a cycle and neither would be
    // freed.
    dialog->goTo = std::make_unique<GoToSheet>(world,
        GoToSheet::Owner{.pid = pid,
            .element = dialog->element,
            .windowRoot = dialog->windowRoot,
            .baseFolder = [weakShown]() -> std::optional<std::string> {
                // There is a base folder only while the dialog shows a path; a place such as the
                // network has none.
                auto dialog = weakShown.lock();
                auto folder = dialog ? std::get_if<std::string>(&dialog->shown) : nullptr;
                return folder ? std::optional(*folder) : std::nullopt;
            },
            .onGo =
                [weakOwner, weakShown](const std::string& folder) {
                    auto state = weakOwner.lock();
                    auto dialog = weakShown.lock();
                    if (state && dialog && dialog->isOpen && isLive(dialog->element))
                        show(*state, *dialog, folder);
                }});
    buildDialog(state, dialog, *element);
    // The controls must exist by now, since `show` fills them. The target is passed by value, so
    // storing it back into `shown` is harmless.
    show(*state, *dialog, dialog->shown);
    state->dialogs[setup.id] = dialog;

    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Dialog> weakDialog = dialog;
    // The hook sits on the window's root even for a sheet, and so also sees keys while the
    // document's text area has the focus.
    root->onKey = [weakState, weakDialog](ElementNode& focused, const InputEvent& event) {
        auto state = weakState.lock();
        auto dialog = weakDialog.lock();
        return state && dialog && handleKey(state, dialog, focused, event);
    };

    world.apps().activate(pid);
    // Activation keeps the order among the application's windows, so this one is raised
    // separately.
    world.windows().raiseWindow(setup.id);
    ElementNode* focus = root;
    // List focus goes to the file browser. Text focus goes to the name field when saving and to
    // the search field when opening, because each kind has only one of them. Otherwise the window
    // itself is focused.
    if (setup.focus == DialogSetup::Focus::list)
        focus = dialog->browser.lock().get();
    else if (setup.focus == DialogSetup::Focus::text)
        focus = setup.kind == DialogSetup::Kind::save ? dialog->fileName.lock().get() : dialog->search.lock().get();
    world.windows().focus(focus ? *focus : *root);
    return *element;
}

// False for an unknown id and also for a dialog that is already closed.
bool Editor::close(std::string_view id)
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    return dialog && closeDialog(*state, *dialog);
}

// Stays true after the dialog has closed, because its entry is kept.
bool Editor::owns(std::string_view id) const
{
    auto guard = state->world.lock();
    return dialogOf(*state, id) != nullptr;
}

// Lists closed dialogs too, in the sorted order of the map and not in the order of opening.
std::vector<std::string> Editor::dialogIds() const
{
    auto guard = state->world.lock();
    std::vector<std::string> ids;
    for (const auto& [id, dialog] : state->dialogs)
        ids.push_back(id);
    return ids;
}

// For a closed dialog this is the last folder or place it showed.
std::optional<FolderOrPlace> Editor::target(std::string_view id) const
{
    auto guard = state->world.lock();
    if (auto dialog = dialogOf(*state, id))
        return dialog->shown;
    return std::nullopt;
}

// Reads the popup element itself, so it answers what a client would see, and nothing once the
// element is gone.
std::optional<std::string> Editor::whereText(std::string_view id) const
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    auto popup = dialog ? dialog->wherePopup.lock() : nullptr;
    return popup ? popup->text("AXValue") : std::nullopt;
}

// The delay is read when a sheet is opened, so it also applies to dialogs that are already on
// screen, from their next opening of the sheet.
void Editor::setGoToDelay(Duration delay)
{
    auto guard = state->world.lock();
    state->goToDelay = delay;
}

// Read at the moment a row is selected, so dialogs already open follow it as well. Calls only add
// to the setting and never take it back.
void Editor::setSidebarHighlightsOnly(std::optional<std::string> bundleId)
{
    auto guard = state->world.lock();
    if (bundleId)
        state->sidebarHighlightsOnlyIn.insert(std::move(*bundleId));
    else
        state->sidebarHighlightsOnly = true;
}

std::optional<std::string> Editor::goToText(std::string_view id) const
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    return dialog ? dialog->goTo->text() : std::nullopt;
}

std::optional<std::string> Editor::goToError(std::string_view id) const
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    return dialog ? dialog->goTo->error() : std::nullopt;
}

// Absent for open dialogs, which have no name field, as well as for unknown ids.
std::optional<std::string> Editor::fileNameText(std::string_view id) const
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    auto field = dialog ? dialog->fileName.lock() : nullptr;
    return field ? field->text("AXValue") : std::nullopt;
}

// Moves at once, without the navigation delay, and doesn't check that a folder exists. A closed
// dialog isn't moved.
bool Editor::moveTo(std::string_view id, FolderOrPlace target)
{
    auto guard = state->world.lock();
    auto dialog = liveDialog(*state, id);
    if (!dialog)
        return false;
    show(*state, *dialog, std::move(target));
    return true;
}

// Takes effect for dialogs opened afterwards, since rows are built only once, when a dialog opens.
void Editor::setSidebar(std::vector<SidebarSection> sections)
{
    auto guard = state->world.lock();
    state->sidebar = std::move(sections);
}

} // namespace quarrow::sim
