/*
 * Simulates the Open dialog of an application built with Qt: it launches the application, builds
 * the dialog's elements, and lets Return in a field move the dialog to another folder. Key hooks
 * on the fields check the typed path at once and queue the answer; when a folder is accepted, the
 * stored path, the look-in text and the list change together. Dialogs are found by window id in a
 * map and point weakly at their elements, so a field the setup leaves out is simply skipped. The
 * public operations and the queued answers each take the world's lock.
 */
#include "sim/Maya.h"

#include <map>
#include <stdexcept>

#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/FolderListing.h"
#include "sim/World.h"

namespace quarrow::sim {

// The path in `shown` is what navigation changes and relative names build on; the element pointers
// may be empty, so code must check them after locking.
struct Maya::Dialog {
    MayaDialogSetup setup;
    std::string shown;
    std::weak_ptr<ElementNode> window;
    std::weak_ptr<ElementNode> lookIn;
    std::weak_ptr<ElementNode> fileName;
    std::weak_ptr<ElementNode> list;
};

struct Maya::State {
    explicit State(World& world)
        : world(world)
    {
    }
    World& world;
    std::map<std::string, std::shared_ptr<Dialog>, std::less<>> dialogs;
    // Wait before a text that names no folder is answered; the same as for a success until
    // setRejectDelay() changes it.
    Duration rejectDelay = Maya::navigationDelay;
};

namespace {

using State = Maya::State;
using Dialog = Maya::Dialog;

/// The object names Qt gives the dialog's parts, as their identifiers begin.
constexpr std::string_view objectPath = "MayaWindow.QFileDialog.";
constexpr double rowHeight = 20;

std::string identifier(std::string_view name)
{
    return std::string(objectPath) + std::string(name);
}

std::shared_ptr<Dialog> dialogOf(State& state, std::string_view id)
{
    auto it = state.dialogs.find(id);
    return it == state.dialogs.end() ? nullptr : it->second;
}

void fillList(State& state, Dialog& dialog)
{
    auto list = dialog.list.lock();
    if (!list)
        return;
    // The row callback shares this snapshot, so it stays valid after this function returns, and
    // later changes on disk show only when the list is filled again.
    auto entries
        = std::make_shared<const std::vector<FolderListing::Entry>>(FolderListing::entries(state.world, dialog.shown));
    list->setRows({.count = entries->size(),
        .rowHeight = rowHeight,
        .top = 0,
        .makeRow =
            [entries](std::size_t index, Rect frame) {
                auto row = ElementNode::make("AXStaticText", frame);
                row->setValue((*entries)[index].name);
                return row;
            },
        .recipe = {}});
}

// Takes the folder by value because openDialog() passes the dialog's own `shown`, which is then
// assigned from the copy.
void show(State& state, Dialog& dialog, std::string folder)
{
    dialog.shown = std::move(folder);
    if (auto field = dialog.lookIn.lock())
        field->setValue(dialog.shown);
    fillList(state, dialog);
}

enum class Field { lookIn, fileName };

/// Return in one of the dialog's fields, answered after `navigationDelay` as Qt answers it.
void confirm(const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, Field field)
{
    auto node = (field == Field::lookIn ? dialog->lookIn : dialog->fileName).lock();
    if (!node)
        return;
    auto typed = node->text("AXValue").value_or(std::string());
    // Relative text works only in the file name field: with "/Users/alex" shown, "maya" there
    // means "/Users/alex/maya", while in the look-in field it resolves to nothing and is rejected.
    auto base = field == Field::fileName ? dialog->shown : std::string();
    auto path = FolderListing::absolutePath(state->world, typed, base);
    std::optional<std::string> folder;
    if (path && FolderListing::isFolder(state->world, *path))
        folder = *path;
    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Dialog> weakDialog = dialog;
    auto delay = folder ? Maya::navigationDelay : state->rejectDelay;
    state->world.runtime().mainQueue().asyncAfter(delay, [weakState, weakDialog, field, folder] {
        auto state = weakState.lock();
        auto dialog = weakDialog.lock();
        if (!state || !dialog)
            return;
        auto guard = state->world.lock();
        auto window = dialog->window.lock();
        if (!window || !window->isAttached())
            return;
        if (folder) {
            show(*state, *dialog, *folder);
            // Only a folder entered in the file name field empties that field; one entered in
            // look-in leaves a typed file name in place.
            if (auto name = dialog->fileName.lock(); name && field == Field::fileName)
                name->setValue(std::string());
        } else if (auto lookIn = dialog->lookIn.lock(); lookIn && field == Field::lookIn) {
            // Puts back the folder shown at the time of the answer, which an earlier queued answer
            // may have changed. A rejected file name stays as typed.
            lookIn->setValue(dialog->shown);
        }
    });
}

void watchReturn(
    const std::shared_ptr<State>& state, const std::shared_ptr<Dialog>& dialog, ElementNode& node, Field field)
{
    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Dialog> weakDialog = dialog;
    node.onKey = [weakState, weakDialog, field](ElementNode&, const InputEvent& event) {
        auto state = weakState.lock();
        auto dialog = weakDialog.lock();
        bool isConfirm = event.keyCode == keyCode::returnKey || event.keyCode == keyCode::keypadEnter;
        if (!state || !dialog || !isConfirm || (event.flags & (eventFlag::command | eventFlag::control)))
            return false;
        if (event.type == EventType::keyDown)
            confirm(state, dialog, field);
        // Reached for other event types too, so the release of Return is consumed as well but
        // confirms nothing.
        return true;
    };
}

} // namespace

Maya::Maya(World& world)
    : state(std::make_shared<State>(world))
{
}

Maya::~Maya() = default;

ElementNode& Maya::openDialog(MayaDialogSetup setup)
{
    auto& world = state->world;
    auto guard = world.lock();
    // Checked before anything is launched or built, so a duplicate id throws and leaves no
    // half-made dialog behind.
    if (world.windows().window(setup.id) || state->dialogs.count(setup.id))
        throw std::invalid_argument("window id in use: " + setup.id);
    auto pid = world.apps().launchApp({std::string(bundleId), std::string(appName), std::nullopt});
    auto dialog = std::make_shared<Dialog>();
    dialog->setup = setup;
    // A relative path is taken below the root, so "Users/alex" becomes "/Users/alex"; an empty one
    // stays empty and lists nothing.
    dialog->shown = FolderListing::absolutePath(world, setup.path, "/").value_or(setup.path);

    auto frame = setup.frame;
    double x = frame.minX(), y = frame.minY(), w = frame.size.width, h = frame.size.height;
    auto& window = world.windows().addWindow(
        {.id = setup.id, .pid = pid, .frame = frame, .title = "Open", .subrole = "AXDialog"});
    dialog->window = window.weak_from_this();

    window.addChild("AXStaticText", {x + 10, y + 14, 60, 18}).setValue(std::string("Look in:"));
    auto& combo = window.addChild("AXComboBox", {x + 80, y + 10, std::max(0.0, w - 200), 24});
    combo.setIdentifier(identifier("lookInCombo"));
    if (setup.hasLookIn) {
        auto& field = combo.addChild("AXTextField", combo.frame());
        field.setValue(std::string());
        dialog->lookIn = field.weak_from_this();
        watchReturn(state, dialog, field, Field::lookIn);
        if (!setup.isLookInEditable)
            field.onSetAttribute = [](ElementNode&, const std::string& name, const AXValue&) -> std::optional<AXError> {
                if (name == "AXValue")
                    return AXError::attributeUnsupported;
                return std::nullopt;
            };
    }
    // Offsets count from the right edge: in a 600 wide window the buttons start at 490, 520 and
    // 550, and the combo box ends at 480.
    for (auto [name, offset] : {std::pair{"backButton", 110.0}, {"forwardButton", 80.0}, {"toParentButton", 50.0}})
        window.addChild("AXButton", {x + w - offset, y + 10, 26, 24}).setIdentifier(identifier(name));

    Rect listFrame{x + 10, y + 44, std::max(0.0, w - 20), std::max(0.0, h - 130)};
    auto& area = window.addChild("AXScrollArea", listFrame);
    auto& list = area.addChild("AXList", listFrame);
    list.setIdentifier(identifier("listView"));
    dialog->list = list.weak_from_this();

    double bottom = y + h - 76;
    window.addChild("AXStaticText", {x + 10, bottom + 4, 70, 18}).setValue(std::string("File name:"));
    if (setup.hasFileName) {
        auto& name = window.addChild("AXTextField", {x + 90, bottom, std::max(0.0, w - 200), 24});
        name.setIdentifier(identifier("fileNameEdit"));
        name.setValue(setup.fileName);
        dialog->fileName = name.weak_from_this();
        watchReturn(state, dialog, name, Field::fileName);
    }
    auto& type = window.addChild("AXComboBox", {x + 90, bottom + 30, std::max(0.0, w - 200), 24});
    type.setIdentifier(identifier("fileTypeCombo"));
    type.setValue(std::string("Maya Scenes (*.ma *.mb)"));
    window.addChild("AXButton", {x + w - 100, bottom, 90, 24}).setTitle("Open");
    window.addChild("AXButton", {x + w - 100, bottom + 30, 90, 24}).setTitle("Cancel");

    // Runs after the field and list pointers are set, because it writes through them.
    show(*state, *dialog, dialog->shown);
    state->dialogs[setup.id] = dialog;
    world.apps().activate(pid);
    world.windows().raiseWindow(setup.id);
    auto focus = dialog->fileName.lock();
    world.windows().focus(focus ? *focus : list);
    return window;
}

void Maya::setRejectDelay(Duration delay)
{
    auto guard = state->world.lock();
    // The delay is read at the key press, so answers already queued keep theirs.
    state->rejectDelay = delay;
}

bool Maya::close(std::string_view id)
{
    auto guard = state->world.lock();
    // An id that isn't one of these dialogs gives false before any window is touched, so this
    // can't close another application's window.
    return dialogOf(*state, id) && state->world.windows().closeWindow(id);
}

bool Maya::owns(std::string_view id) const
{
    auto guard = state->world.lock();
    return dialogOf(*state, id) != nullptr;
}

std::optional<std::string> Maya::target(std::string_view id) const
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    // This is the folder listed, not the text typed; after opening, it changes only when a queued
    // answer accepts a folder.
    return dialog ? std::optional(dialog->shown) : std::nullopt;
}

std::optional<std::string> Maya::lookInText(std::string_view id) const
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    // Absent both for an unknown id and for a dialog set up without this field. Until Return is
    // answered, the text can differ from target().
    auto field = dialog ? dialog->lookIn.lock() : nullptr;
    return field ? field->text("AXValue") : std::nullopt;
}

std::optional<std::string> Maya::fileNameText(std::string_view id) const
{
    auto guard = state->world.lock();
    auto dialog = dialogOf(*state, id);
    auto field = dialog ? dialog->fileName.lock() : nullptr;
    return field ? field->text("AXValue") : std::nullopt;
}

} // namespace quarrow::sim
