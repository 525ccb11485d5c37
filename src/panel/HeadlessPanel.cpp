#include "panel/HeadlessPanel.h"

#include <utility>

#include "panel/PanelFilter.h"

namespace quarrow {

namespace {

using Row = HeadlessPanel::Row;

/// Lays out rows for `items` from `top` at the left edge `x`; answers where the rows end.
double layOutRows(const std::vector<PanelItem>& items, double x, double top, double width,
    const FolderPanelInterface& panel, std::vector<Row>& rows)
{
    double y = top;
    for (const auto& item : items) {
        Row row;
        row.id = item.id();
        double height = HeadlessPanel::rowHeight;
        if (const auto* folder = item.asFolder()) {
            row.kind = Row::Kind::folder;
            row.title = folder->title;
            row.url = folder->url;
            row.icon = folder->icon;
            row.isEnabled = panel.available(folder->url);
        } else if (const auto* group = item.asGroup()) {
            row.kind = Row::Kind::group;
            row.title = group->title;
            row.icon = group->icon;
        } else {
            row.kind = Row::Kind::separator;
            height = HeadlessPanel::separatorHeight;
        }
        row.frame = {x, y, width, height};
        rows.push_back(std::move(row));
        y += height;
    }
    return y;
}

double placeholder(std::string title, double x, double top, double width, std::vector<Row>& rows)
{
    Row row;
    row.kind = Row::Kind::placeholder;
    row.title = std::move(title);
    row.isEnabled = false;
    row.frame = {x, top, width, HeadlessPanel::rowHeight};
    rows.push_back(std::move(row));
    return top + HeadlessPanel::rowHeight;
}

const Row* rowAt(const HeadlessPanel::View& view, Point point)
{
    if (!view.isVisible)
        return nullptr;
    for (const auto& row : view.rows)
        if (row.frame.contains(point))
            return &row;
    return nullptr;
}

} // namespace

void HeadlessPanel::show(std::vector<Item> items, Point at)
{
    closeSubmenu();
    filter.clear();
    rootItems = std::move(items);
    root.frame.origin = at;
    root.isVisible = true;
    rebuild();
    restoreFocus();
    changed();
}

void HeadlessPanel::setItems(std::vector<Item> items)
{
    rootItems = std::move(items);
}

void HeadlessPanel::reload()
{
    rebuild();
    // Reopen the open group with its new children, or close it when its row is gone.
    if (childGroupID) {
        auto id = *childGroupID;
        bool isShown = false;
        for (const auto& row : root.rows)
            isShown = isShown || (row.kind == Row::Kind::group && row.id == id);
        if (isShown && root.isVisible)
            openGroup(id);
        else
            closeSubmenu();
    }
    changed();
}

void HeadlessPanel::hide()
{
    closeSubmenu();
    root.isVisible = false;
    changed();
}

void HeadlessPanel::closeSubmenu()
{
    if (!childGroupID && !sub.isVisible)
        return;
    if (editingID)
        for (const auto& row : sub.rows)
            if (row.id == *editingID) {
                cancelEditing();
                break;
            }
    childGroupID.reset();
    sub = View{};
    subItems.clear();
    for (auto& row : root.rows)
        if (row.kind == Row::Kind::group)
            row.isHighlighted = false;
    changed();
}

void HeadlessPanel::cancelEditing()
{
    if (!editingID)
        return;
    editingID.reset();
    auto done = std::exchange(onRenameDone, nullptr);
    if (done)
        done(std::nullopt);
}

void HeadlessPanel::cancelDrag() { }

void HeadlessPanel::restoreFocus()
{
    if (root.isVisible)
        ++focusRestores;
}

void HeadlessPanel::setFilterText(std::string text)
{
    filter = std::move(text);
}

bool HeadlessPanel::beginRename(const std::string& entryID, const std::string&, const std::string&,
    std::function<void(std::optional<std::string>)> onDone)
{
    if (editingID)
        return false;
    for (const auto* view : {&root, &sub}) {
        if (!view->isVisible)
            continue;
        for (const auto& row : view->rows) {
            if (row.id != entryID || (row.kind != Row::Kind::folder && row.kind != Row::Kind::group))
                continue;
            if (view == &root && row.kind == Row::Kind::group)
                closeSubmenu();
            editingID = entryID;
            onRenameDone = std::move(onDone);
            return true;
        }
    }
    return false;
}

void HeadlessPanel::finishRename(std::optional<std::string> text)
{
    if (!editingID)
        return;
    editingID.reset();
    auto done = std::exchange(onRenameDone, nullptr);
    if (done)
        done(std::move(text));
    restoreFocus();
}

void HeadlessPanel::openGroups(const std::vector<std::string>& ids)
{
    if (!ids.empty())
        openGroup(ids.front());
}

std::optional<std::string> HeadlessPanel::matchRowID() const
{
    for (const auto& row : root.rows)
        if (row.kind == Row::Kind::folder && row.isHighlighted)
            return row.id;
    return std::nullopt;
}

bool HeadlessPanel::pickRow(std::string_view title)
{
    for (const auto* view : {&sub, &root}) {
        if (!view->isVisible)
            continue;
        for (const auto& row : view->rows)
            if (row.title == title && (row.kind == Row::Kind::folder || row.kind == Row::Kind::group))
                return click(row);
    }
    return false;
}

bool HeadlessPanel::pickUp()
{
    if (!root.isVisible || !root.showsUpButton || !upFolder)
        return false;
    auto url = upFolder->url;
    if (onPick)
        onPick(url);
    return true;
}

bool HeadlessPanel::pressReturn()
{
    auto match = matchRowID();
    if (!match)
        return false;
    for (const auto& row : root.rows)
        if (row.id == *match && row.kind == Row::Kind::folder)
            return click(row);
    return false;
}

void HeadlessPanel::typeFilter(std::string text)
{
    filter = std::move(text);
    closeSubmenu();
    reload();
}

bool HeadlessPanel::openGroup(const std::string& id)
{
    if (!root.isVisible) {
        closeSubmenu();
        return false;
    }
    const Row* groupRow = nullptr;
    for (const auto& row : root.rows)
        if (row.kind == Row::Kind::group && row.id == id)
            groupRow = &row;
    const PanelGroup* group = nullptr;
    for (const auto& item : rootItems)
        if (const auto* candidate = item.asGroup(); candidate && candidate->id == id)
            group = candidate;
    if (!groupRow || !group) {
        closeSubmenu();
        return false;
    }
    if (childGroupID != id)
        closeSubmenu();
    childGroupID = id;
    subItems = group->children;
    for (auto& row : root.rows)
        if (row.kind == Row::Kind::group)
            row.isHighlighted = row.id == id;
    layOutSubmenu();
    changed();
    return true;
}

bool HeadlessPanel::clickAt(Point point)
{
    for (const auto* view : {&sub, &root})
        if (const auto* row = rowAt(*view, point))
            return click(*row);
    return false;
}

bool HeadlessPanel::rightClickAt(const InputEvent& event)
{
    for (const auto* view : {&sub, &root}) {
        if (!view->isVisible || !view->frame.contains(event.location))
            continue;
        const auto* row = rowAt(*view, event.location);
        if (row && !row->id.empty()) {
            if (onContextMenu)
                onContextMenu(std::string(row->id), event, Anchor{row->frame, view->frame});
        } else if (onBackgroundMenu) {
            auto group = view == &sub ? childGroupID : std::nullopt;
            onBackgroundMenu(group, event, Anchor{view->frame, view->frame});
        }
        return true;
    }
    return false;
}

bool HeadlessPanel::click(const Row& row)
{
    if (row.kind == Row::Kind::group) {
        auto id = row.id;
        return openGroup(id);
    }
    if (row.kind != Row::Kind::folder || !row.isEnabled)
        return false;
    auto url = row.url;
    if (onPick)
        onPick(url);
    return true;
}

void HeadlessPanel::rebuild()
{
    cancelEditing();
    cancelDrag();
    const auto origin = root.frame.origin;
    root.rows.clear();
    root.showsUpButton = upFolder.has_value() && available(upFolder->url);
    root.showsTopBar = root.showsUpButton || showsFilter;

    const auto words = PanelFilter::queryWords(filter);
    const auto shown = words.empty() ? rootItems : PanelFilter::filtered(rootItems, words);
    const double width = minimumWidth;
    const double x = origin.x + inset;
    double y = origin.y + inset + (root.showsTopBar ? topBarHeight + topBarSpacing : 0);
    y = layOutRows(shown, x, y, width - 2 * inset, *this, root.rows);
    if (!words.empty()) {
        for (auto& row : root.rows)
            if (row.kind == Row::Kind::folder && row.isEnabled) {
                row.isHighlighted = true;
                break;
            }
        if (shown.empty())
            y = placeholder("No matches", x, y, width - 2 * inset, root.rows);
    } else if (childGroupID) {
        for (auto& row : root.rows)
            row.isHighlighted = row.kind == Row::Kind::group && row.id == *childGroupID;
    }
    root.frame = {origin.x, origin.y, width, y + inset - origin.y};
}

void HeadlessPanel::layOutSubmenu()
{
    const Row* groupRow = nullptr;
    for (const auto& row : root.rows)
        if (row.kind == Row::Kind::group && childGroupID && row.id == *childGroupID)
            groupRow = &row;
    if (!groupRow)
        return;
    sub.rows.clear();
    sub.isVisible = true;
    sub.showsTopBar = false;
    sub.showsUpButton = false;
    const double width = minimumWidth;
    const double left = root.frame.maxX() - 2;
    const double top = groupRow->frame.minY() - inset;
    const double x = left + inset;
    double y = layOutRows(subItems, x, top + inset, width - 2 * inset, *this, sub.rows);
    if (subItems.empty())
        y = placeholder("Empty", x, y, width - 2 * inset, sub.rows);
    sub.frame = {left, top, width, y + inset - top};
}

void HeadlessPanel::changed()
{
    if (onChange)
        onChange();
}

} // namespace quarrow
