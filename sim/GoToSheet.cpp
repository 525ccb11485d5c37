/*
 * Runs a modal path prompt that is closed, coming, shown, or shown with an answer pending. Opening
 * builds the element tree and moves the focus into the field; Return or the Go button resolves the
 * text at once but acts on it later from the main queue. Both timers and the button hooks reach
 * the shared State through weak pointers, so they do nothing once the owner is destroyed. The
 * public operations take the world's lock before they touch State, and each timer takes it for
 * itself.
 */
#include "sim/GoToSheet.h"

#include <algorithm>
#include <cctype>

#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/FolderListing.h"
#include "sim/World.h"

namespace quarrow::sim {

// The sheet is the only node owned here; the weak ones may vanish with their window.
struct GoToSheet::State {
    State(World& world, Owner owner)
        : world(world)
        , owner(std::move(owner))
    {
    }

    World& world;
    Owner owner;
    std::shared_ptr<ElementNode> sheet;
    std::weak_ptr<ElementNode> field;
    std::weak_ptr<ElementNode> errorNode;
    std::weak_ptr<ElementNode> focusBefore;
    // True from a delayed open() until its timer runs or the sheet is closed; the timer shows
    // nothing when it finds this cleared.
    bool isComing = false;
    // True from a submit until its answer; further submits are ignored meanwhile.
    bool isGoing = false;
};

namespace {

using State = GoToSheet::State;

constexpr EventFlags modifierMask = eventFlag::command | eventFlag::shift | eventFlag::option | eventFlag::control;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

/// The folder a typed text names: itself, a file's parent, or the first entry its last name is the beginning of.
std::optional<std::string> folderNamed(State& state, const std::string& typed)
{
    auto base = state.owner.baseFolder ? state.owner.baseFolder() : std::nullopt;
    auto path = FolderListing::absolutePath(state.world, typed, base.value_or(state.world.homeFolder()));
    if (!path)
        return std::nullopt;
    // The lower bound of 1 keeps the root's slash: "/a" gives "/", while "/Users/alex" gives
    // "/Users".
    auto parentOf
        = [](const std::string& p) { return p == "/" ? p : p.substr(0, std::max<std::size_t>(p.rfind('/'), 1)); };
    if (FolderListing::isFolder(state.world, *path))
        return *path;
    if (FolderListing::exists(state.world, *path))
        return parentOf(*path);
    auto slash = path->rfind('/');
    auto stem = path->substr(slash + 1);
    if (stem.empty())
        return std::nullopt;
    auto folder = parentOf(*path);
    // Entries come sorted and without hidden names, so with Desktop, Documents and Downloads in
    // the folder, "do" picks Documents. A matching file yields its folder, not the file.
    for (const auto& entry : FolderListing::entries(state.world, folder))
        if (startsWithIgnoringCase(entry.name, stem))
            return entry.isFolder ? FolderListing::childPath(folder, entry.name) : folder;
    return std::nullopt;
}

void closeSheet(State& state)
{
    state.isComing = false;
    if (!state.sheet)
        return;
    if (auto parent = state.sheet->parent())
        parent->removeChild(*state.sheet);
    state.sheet.reset();
    state.isGoing = false;
    // The sheet has left the tree before the focus moves back. An earlier focus that is gone by
    // now is replaced by the window root, and if that is gone too, the focus is left alone.
    auto before = state.focusBefore.lock();
    if (before && before->isAttached())
        state.world.windows().focus(*before);
    else if (auto root = state.owner.windowRoot.lock(); root && root->isAttached())
        state.world.windows().focus(*root);
}

void submit(const std::shared_ptr<State>& state)
{
    auto field = state->field.lock();
    if (!state->sheet || !field || state->isGoing)
        return;
    // The text is resolved now, so edits made during the delay don't change the destination.
    auto folder = folderNamed(*state, field->text("AXValue").value_or(std::string()));
    state->isGoing = true;
    std::weak_ptr<State> weak = state;
    std::weak_ptr<ElementNode> sheet = state->sheet;
    state->world.runtime().mainQueue().asyncAfter(GoToSheet::goDelay, [weak, sheet, folder] {
        auto state = weak.lock();
        if (!state)
            return;
        auto guard = state->world.lock();
        // Comparing with the sheet submitted from drops an answer whose sheet was closed, even if
        // another has been opened since.
        if (!state->sheet || state->sheet != sheet.lock())
            return;
        state->isGoing = false;
        if (folder) {
            // Closing first lets onGo find the sheet gone and the focus restored. The local shared
            // pointer keeps State alive even if onGo destroys the GoToSheet.
            closeSheet(*state);
            if (state->owner.onGo)
                state->owner.onGo(*folder);
            return;
        }
        if (auto error = state->errorNode.lock()) {
            error->setValue(std::string(GoToSheet::errorText));
            return;
        }
        auto frame = state->sheet->frame();
        auto& error = addStaticText(*state->sheet, {frame.minX() + 20, frame.minY() + 66, frame.size.width - 40, 18},
            std::string(GoToSheet::errorText));
        state->errorNode = error.weak_from_this();
    });
}

void show(const std::shared_ptr<State>& state, std::string prefill)
{
    // Cleared before the checks, so a window that has gone doesn't block a later open().
    state->isComing = false;
    auto element = state->owner.element.lock();
    if (!element || !element->isAttached() || state->sheet)
        return;
    auto& world = state->world;
    auto* focused = world.windows().focusedElement(state->owner.pid);
    state->focusBefore = focused ? focused->weak_from_this() : std::weak_ptr<ElementNode>();
    auto frame = element->frame();
    // At most 460 wide, else 10 in from each side: an 800 wide window gets 460 at offset 170, a
    // 300 wide one gets 280 at offset 10.
    double width = std::min(460.0, std::max(0.0, frame.size.width - 20));
    Rect sheetFrame{frame.minX() + (frame.size.width - width) / 2, frame.minY(), width, 130};
    auto sheet = ElementNode::make("AXSheet", sheetFrame);
    double x = sheetFrame.minX() + 20, y = sheetFrame.minY();
    double inner = std::max(0.0, width - 40);
    addStaticText(*sheet, {x, y + 14, inner, 18}, "Go to the folder:");
    auto& field = sheet->addChild("AXTextField", {x, y + 38, inner, 24});
    field.setValue(std::move(prefill));
    field.setDescription("go to the folder");
    // A strong capture would form a cycle: State owns the sheet, the sheet its buttons, and the
    // buttons these hooks.
    std::weak_ptr<State> weak = state;
    auto& cancel = addButton(*sheet, {x + inner - 170, y + 94, 80, 24}, "Cancel");
    auto& go = addButton(*sheet, {x + inner - 80, y + 94, 80, 24}, "Go");
    cancel.onAction = [weak](ElementNode&, const std::string& action) -> std::optional<AXError> {
        if (auto state = weak.lock(); state && action == "AXPress")
            closeSheet(*state);
        return std::nullopt;
    };
    go.onAction = [weak](ElementNode&, const std::string& action) -> std::optional<AXError> {
        if (auto state = weak.lock(); state && action == "AXPress")
            submit(state);
        return std::nullopt;
    };
    state->field = field.weak_from_this();
    state->errorNode.reset();
    state->sheet = sheet;
    element->addChild(sheet);
    world.windows().focus(field);
}

} // namespace

GoToSheet::GoToSheet(World& world, Owner owner)
    : state(std::make_shared<State>(world, std::move(owner)))
{
}

GoToSheet::~GoToSheet() = default;

void GoToSheet::open(std::string prefill, Duration appearDelay)
{
    auto guard = state->world.lock();
    if (state->sheet || state->isComing)
        return;
    if (appearDelay <= Duration{}) {
        show(state, std::move(prefill));
        return;
    }
    state->isComing = true;
    std::weak_ptr<State> weak = state;
    state->world.runtime().mainQueue().asyncAfter(appearDelay, [weak, prefill = std::move(prefill)] {
        auto state = weak.lock();
        if (!state)
            return;
        auto guard = state->world.lock();
        if (state->isComing)
            show(state, prefill);
    });
}

bool GoToSheet::isOpenOrComing() const
{
    auto guard = state->world.lock();
    return state->sheet || state->isComing;
}

bool GoToSheet::isShown() const
{
    auto guard = state->world.lock();
    return state->sheet != nullptr;
}

bool GoToSheet::handleKey(const InputEvent& event)
{
    auto guard = state->world.lock();
    if (!state->sheet || event.type != EventType::keyDown)
        return false;
    auto mods = event.flags & modifierMask;
    bool isConfirm = event.keyCode == keyCode::returnKey || event.keyCode == keyCode::keypadEnter;
    // Shift and Option don't matter for Return; with Command it is no confirmation and falls
    // through to the last line, which swallows it.
    if (isConfirm && !(mods & eventFlag::command)) {
        submit(state);
        return true;
    }
    if (event.keyCode == keyCode::escape && !mods) {
        closeSheet(*state);
        return true;
    }
    // Command and Control shortcuts are swallowed; plain typing returns false and is left to the
    // caller.
    return (mods & (eventFlag::command | eventFlag::control)) != 0;
}

void GoToSheet::close()
{
    auto guard = state->world.lock();
    closeSheet(*state);
}

std::optional<std::string> GoToSheet::text() const
{
    auto guard = state->world.lock();
    // The sheet is tested first, since the weak pointer would still lock if something else kept a
    // closed sheet's field alive.
    auto field = state->sheet ? state->field.lock() : nullptr;
    return field ? field->text("AXValue") : std::nullopt;
}

std::optional<std::string> GoToSheet::error() const
{
    auto guard = state->world.lock();
    auto error = state->sheet ? state->errorNode.lock() : nullptr;
    return error ? error->text("AXValue") : std::nullopt;
}

} // namespace quarrow::sim
