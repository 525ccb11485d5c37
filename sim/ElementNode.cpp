/*
 * Keeps a simulated accessibility tree: named attributes, frames, and two sorts of children, the
 * explicit ones in `kids` and the rows in `madeRows` that `makeRow` builds when an index or a
 * point asks for them. Parents own children through shared pointers, while `up` is a plain pointer
 * back. Joining or leaving a parent therefore goes through `adopt`, which sets `up` and spreads
 * the process id and attachment over the subtree. Handles refer to nodes weakly and compare by
 * serial number.
 */
#include "sim/ElementNode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace quarrow::sim {
namespace {

// Atomic, so two threads creating nodes at once still get different ids. Counting starts at 1, so
// no node has id 0.
std::atomic<std::uint64_t> nextSerial{1};

/// How deep `find` goes before it gives up: trees are built by code and recorded files, never cyclic, but bounded.
constexpr int maxFindDepth = 256;

} // namespace

ElementNode::ElementNode(std::string role, Rect frame)
    : serial(nextSerial.fetch_add(1))
    , bounds(frame)
{
    // An empty role leaves "AXRole" absent instead of storing an empty text.
    if (!role.empty())
        values["AXRole"] = std::move(role);
}

// Children and rows may outlive this node when someone else shares them, and `up` is a plain
// pointer that would then dangle.
ElementNode::~ElementNode()
{
    for (auto& child : kids)
        child->up = nullptr;
    for (auto& [index, row] : madeRows)
        row->up = nullptr;
}

std::shared_ptr<ElementNode> ElementNode::make(std::string role, Rect frame)
{
    return std::make_shared<ElementNode>(std::move(role), frame);
}

// The handle does not keep the node alive. It carries the serial as well, so handles can still be
// compared and hashed once the node is freed. The node has to be owned by a shared pointer, as
// `make` arranges, or the weak reference is empty from the start.
AXElement ElementNode::handle()
{
    return AXElement(std::make_shared<SimElementRef>(weak_from_this(), serial));
}

std::shared_ptr<ElementNode> ElementNode::from(const AXElement& element)
{
    auto ref = dynamic_cast<const SimElementRef*>(element.ref());
    return ref ? ref->node.lock() : nullptr;
}

ElementNode& ElementNode::set(const std::string& name, AXValue value)
{
    values[name] = std::move(value);
    return *this;
}

ElementNode& ElementNode::remove(const std::string& name)
{
    values.erase(name);
    return *this;
}

const AXValue* ElementNode::attribute(std::string_view name) const
{
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

std::optional<std::string> ElementNode::text(std::string_view name) const
{
    auto value = attribute(name);
    return value ? axText(*value) : std::nullopt;
}

// The new bounds must be stored first, because `rowFrame` computes from them. Each made row is
// then shifted by the gap between its old and its computed corner, taking its own subtree along.
// Explicit children stay where they are; `moveBy` is the call that carries them too.
ElementNode& ElementNode::setFrame(Rect frame)
{
    bounds = frame;
    for (auto& [index, row] : madeRows)
        row->moveBy(rowFrame(index).minX() - row->bounds.minX(), rowFrame(index).minY() - row->bounds.minY());
    return *this;
}

void ElementNode::moveBy(double dx, double dy)
{
    bounds = bounds.offsetBy(dx, dy);
    for (auto& child : kids)
        child->moveBy(dx, dy);
    for (auto& [index, row] : madeRows)
        row->moveBy(dx, dy);
}

ElementNode& ElementNode::setSettable(const std::string& name, bool isSettable)
{
    if (isSettable)
        settable.insert(name);
    else
        settable.erase(name);
    return *this;
}

bool ElementNode::isSettable(std::string_view name) const
{
    return settable.find(name) != settable.end();
}

ElementNode& ElementNode::addAction(const std::string& action)
{
    if (!hasAction(action))
        actionNames.push_back(action);
    return *this;
}

bool ElementNode::hasAction(std::string_view action) const
{
    return std::find(actionNames.begin(), actionNames.end(), action) != actionNames.end();
}

ElementNode& ElementNode::addChild(std::shared_ptr<ElementNode> child)
{
    return insertChild(kids.size(), std::move(child));
}

ElementNode& ElementNode::addChild(std::string role, Rect frame)
{
    return addChild(make(std::move(role), frame));
}

// Walking up from this node catches both adding a node to itself and adding an ancestor, either of
// which would make the tree cyclic and the recursive walks endless.
ElementNode& ElementNode::insertChild(std::size_t index, std::shared_ptr<ElementNode> child)
{
    for (auto node = this; node; node = node->up)
        if (node == child.get())
            throw std::logic_error("an element cannot become a child of itself or of its descendants");
    // Leaving the former parent comes before the insertion, so `index` counts without the child.
    // With children A, B, C, inserting A at 2 gives B, C, A. `addChild` on a present child passes
    // 3 when only 2 are left, which the `std::min` below brings back to the end.
    if (auto former = child->up)
        former->removeChild(*child);
    auto& added = *child;
    kids.insert(kids.begin() + std::ptrdiff_t(std::min(index, kids.size())), std::move(child));
    added.adopt(this, owner, attached);
    return added;
}

std::shared_ptr<ElementNode> ElementNode::removeChild(const ElementNode& child)
{
    auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& kid) { return kid.get() == &child; });
    if (it == kids.end())
        return nullptr;
    auto removed = std::move(*it);
    kids.erase(it);
    removed->adopt(nullptr, 0, false);
    return removed;
}

void ElementNode::removeAllChildren()
{
    for (auto& child : kids)
        child->adopt(nullptr, 0, false);
    kids.clear();
}

// Old rows must go first: `makeRow` looks in `madeRows` by index alone and would hand out a row of
// the former source.
void ElementNode::setRows(RowSource source)
{
    clearRows();
    rows = std::move(source);
}

void ElementNode::clearRows()
{
    for (auto& [index, row] : madeRows)
        row->adopt(nullptr, 0, false);
    madeRows.clear();
    rows.reset();
}

std::size_t ElementNode::childCount() const
{
    return kids.size() + (rows ? rows->count : 0);
}

// With 2 explicit children and 10 rows, index 5 is row 3, and index 12 is past the end.
ElementNode* ElementNode::childAt(std::size_t index)
{
    if (index < kids.size())
        return kids[index].get();
    index -= kids.size();
    if (!rows || index >= rows->count)
        return nullptr;
    return makeRow(index);
}

void ElementNode::forEachMadeChild(const std::function<void(ElementNode&)>& visit)
{
    for (auto& child : kids)
        visit(*child);
    for (auto& [index, row] : madeRows)
        visit(*row);
}

// Needs a row source. For a list whose top edge is at 100, with `top` 8 and rows 20 tall, row 3
// starts at 100 + 8 + 60 = 168.
Rect ElementNode::rowFrame(std::size_t index) const
{
    return {
        bounds.minX(), bounds.minY() + rows->top + double(index) * rows->rowHeight, bounds.size.width, rows->rowHeight};
}

// Callers check `index` against the row count. A source without a factory, or one that answers
// null, gets a bare "AXRow", so the result is never null.
ElementNode* ElementNode::makeRow(std::size_t index)
{
    if (auto it = madeRows.find(index); it != madeRows.end())
        return it->second.get();
    auto frame = rowFrame(index);
    auto row = rows->makeRow ? rows->makeRow(index, frame) : nullptr;
    if (!row)
        row = make("AXRow", frame);
    if (auto former = row->up)
        former->removeChild(*row);
    auto& made = *row;
    madeRows.emplace(index, std::move(row));
    made.adopt(this, owner, attached);
    return &made;
}

ElementNode* ElementNode::window()
{
    for (auto node = this; node; node = node->up)
        if (node->nodeKind == Kind::window)
            return node;
    return nullptr;
}

ElementNode* ElementNode::find(const std::function<bool(const ElementNode&)>& matches)
{
    return findBelow(matches, 0);
}

// A node at the depth limit is still tested, but nothing below it is.
ElementNode* ElementNode::findBelow(const std::function<bool(const ElementNode&)>& matches, int depth)
{
    if (matches(*this))
        return this;
    if (depth >= maxFindDepth)
        return nullptr;
    for (const auto& child : kids)
        if (auto found = child->findBelow(matches, depth + 1))
            return found;
    std::vector<std::pair<std::size_t, ElementNode*>> made;
    for (const auto& [index, row] : madeRows)
        made.emplace_back(index, row.get());
    // The map of made rows has no order; sorting by index makes the topmost matching row the first
    // one found.
    std::sort(made.begin(), made.end());
    for (const auto& [index, row] : made)
        if (auto found = row->findBelow(matches, depth + 1))
            return found;
    return nullptr;
}

// A node without an identifier never matches, not even when an empty text is looked for.
ElementNode* ElementNode::findByIdentifier(std::string_view identifier)
{
    return find([&](const ElementNode& node) { return node.text("AXIdentifier") == identifier; });
}

// Goes down one level per round and does not turn back: once a child holds the point, its siblings
// are out. Children are tried from last to first because later ones lie in front, and rows only
// when no explicit child was hit.
ElementNode& ElementNode::deepestAt(Point p, std::uint64_t& visited)
{
    ElementNode* node = this;
    ++visited;
    for (;;) {
        ElementNode* next = nullptr;
        for (auto it = node->kids.rbegin(); it != node->kids.rend(); ++it) {
            ++visited;
            if ((*it)->bounds.contains(p)) {
                next = it->get();
                break;
            }
        }
        if (!next && node->rows && node->rows->count > 0 && node->rows->rowHeight > 0) {
            // Finds the row by division. With the list's top at 100, `top` 0, rows 22 tall and a
            // point at y 150, the offset is 2.27, so row 2, spanning 144 to 166. The range is
            // checked before the conversion, since a negative offset has no valid index.
            double offset = (p.y - node->bounds.minY() - node->rows->top) / node->rows->rowHeight;
            if (offset >= 0 && offset < double(node->rows->count)) {
                auto row = node->makeRow(std::size_t(std::floor(offset)));
                ++visited;
                // The division looked at y only, and a factory may give its row another frame, so
                // the row's own bounds decide.
                if (row->bounds.contains(p))
                    next = row;
            }
        }
        if (!next)
            return *node;
        node = next;
    }
}

void ElementNode::adopt(ElementNode* parent, std::int32_t pid, bool isAttached)
{
    up = parent;
    setOwner(pid, isAttached);
}

// Covers the rows made so far; a row made later takes both values from its list in `makeRow`.
void ElementNode::setOwner(std::int32_t pid, bool isAttached)
{
    owner = pid;
    attached = isAttached;
    for (auto& child : kids)
        child->setOwner(pid, isAttached);
    for (auto& [index, row] : madeRows)
        row->setOwner(pid, isAttached);
}

bool SimElementRef::isSame(const AXElementRef& other) const
{
    auto sim = dynamic_cast<const SimElementRef*>(&other);
    return sim && sim->id == id;
}

ElementNode& addStaticText(ElementNode& parent, Rect frame, std::string text)
{
    auto& node = parent.addChild("AXStaticText", frame);
    node.setValue(std::move(text));
    return node;
}

ElementNode& addButton(ElementNode& parent, Rect frame, std::string title)
{
    auto& node = parent.addChild("AXButton", frame);
    node.setTitle(std::move(title));
    node.addAction("AXPress");
    return node;
}

} // namespace quarrow::sim
