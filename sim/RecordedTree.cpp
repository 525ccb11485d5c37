/*
 * Turns JSON recordings into live element trees and live trees back into JSON. Loading runs in two
 * phases: a Builder checks every key and value and makes detached nodes, held in PendingApp
 * records, and after that succeeds the world is locked and changed. Because the world makes its
 * own window and desktop nodes, the built roots are emptied onto those, and focus marks that
 * pointed at a built root are redirected. Rule breaks travel as LoadError carrying a Place, the
 * path to the offending value, and become a returned reason or std::invalid_argument at the public
 * methods. Dumping walks the other way under the world's lock, using the same key tables.
 */
#include "sim/RecordedTree.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "sim/ElementNode.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

using nlohmann::json;

/// The short keys of a NODE and the attributes they stand for.
constexpr std::pair<const char*, const char*> textKeys[] = {
    {"role", "AXRole"},
    {"subrole", "AXSubrole"},
    {"identifier", "AXIdentifier"},
    {"title", "AXTitle"},
    {"description", "AXDescription"},
    {"document", "AXDocument"},
};
// Like textKeys, this table is read in both directions: fill goes from short key to attribute,
// dumpNode from attribute to short key. A pair added to either table needs its short key in
// nodeKeys as well, or fill refuses it as unknown.
constexpr std::pair<const char*, const char*> flagKeys[] = {
    {"selected", "AXSelected"},
    {"enabled", "AXEnabled"},
};

/// Every key a NODE may hold, and the ones only a WINDOW may.
const std::vector<std::string> nodeKeys = {"role", "subrole", "identifier", "title", "description", "document", "value",
    "url", "selected", "enabled", "frame", "focused", "settable", "actions", "attributes", "children", "rows"};
const std::vector<std::string> windowKeys = {"id", "layer", "alpha", "nonActivating"};

// Marks a broken rule of the format, apart from other exceptions. It does not leave the public
// methods: load returns its text, and build rethrows it as std::invalid_argument.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Where in the recording a rule broke, as a path of keys and indexes.
class Place {
public:
    // The default is the root of a path, with no parent and an empty step, so it adds nothing to
    // the text.
    Place() = default;
    // Keeps the parent's address, not a copy, so the parent must outlive this object. Callers hold
    // each Place in a local, or in a temporary that lasts for the whole call it is passed to.
    Place(const Place* parent, std::string step)
        : parent(parent)
        , step(std::move(step))
    {
    }
    std::string text() const
    {
        // Built from the root down, and only when a message is needed. Steps "applications",
        // "[0]", "windows", "[2]", "frame" give "applications[0].windows[2].frame": an index joins
        // directly, a key after a dot, and an empty head or step leaves out the separator.
        auto head = parent ? parent->text() : std::string();
        return head.empty() ? step : step.empty() ? head : head + (step[0] == '[' ? "" : ".") + step;
    }
    // Being [[noreturn]], it lets functions such as scalar and attributeValue end on a call to it
    // without returning a value.
    [[noreturn]] void fail(const std::string& what) const
    {
        auto where = text();
        throw LoadError(where.empty() ? what : where + ": " + what);
    }

private:
    // Not owned; null at the root.
    const Place* parent = nullptr;
    std::string step;
};

// Makes the step for a list index. The result points at `parent`, so it must not be kept longer
// than that.
Place at(const Place& parent, std::size_t index)
{
    return {&parent, "[" + std::to_string(index) + "]"};
}

// Takes whole and fractional JSON numbers alike and answers a double; Booleans and numeric text
// are refused.
double number(const json& value, const Place& place)
{
    if (!value.is_number())
        place.fail("must be a number");
    return value.get<double>();
}

// The length must match exactly, so a frame of three or five numbers fails as a whole, while a
// wrong item is reported by its own index, as in "frame[2]: must be a number".
std::vector<double> numbers(const json& value, std::size_t count, const Place& place)
{
    if (!value.is_array() || value.size() != count)
        place.fail("must be " + std::to_string(count) + " numbers");
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(number(value[i], at(place, i)));
    return out;
}

// Reads x, y, width, height in that order. Zero sizes pass; negative ones are refused here, before
// a Rect exists.
Rect rect(const json& value, const Place& place)
{
    auto v = numbers(value, 4, place);
    if (v[2] < 0 || v[3] < 0)
        place.fail("a size cannot be negative");
    return {v[0], v[1], v[2], v[3]};
}

// Order and repeated names are kept as written, and an empty list is allowed.
std::vector<std::string> names(const json& value, const Place& place)
{
    if (!value.is_array())
        place.fail("must be a list of names");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string())
            at(place, i).fail("must be text");
        out.push_back(value[i].get<std::string>());
    }
    return out;
}

// Whole numbers become doubles as well, so 1 and 1.0 load as the same value. Null, lists and
// objects end in the failure.
AXValue scalar(const json& value, const Place& place)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>();
    place.fail("must be text, a Boolean or a number");
}

// Plain values go to scalar; an object names its kind by its single key. {"point": [3, 4]} becomes
// Point{3, 4}, and valueJson writes the same forms back.
AXValue attributeValue(const json& value, const Place& place)
{
    if (!value.is_object())
        return scalar(value, place);
    // Checked before begin() is read: an empty object has no first entry, and with two keys the
    // kind would be ambiguous.
    if (value.size() != 1)
        place.fail("must hold one of \"url\", \"point\", \"size\" or \"rect\"");
    auto first = value.begin();
    const std::string& key = first.key();
    const json& inner = first.value();
    Place innerPlace(&place, key);
    if (key == "url") {
        if (!inner.is_string())
            innerPlace.fail("must be text");
        return AXURL{inner.get<std::string>()};
    }
    if (key == "point") {
        auto v = numbers(inner, 2, innerPlace);
        return Point{v[0], v[1]};
    }
    if (key == "size") {
        auto v = numbers(inner, 2, innerPlace);
        return Size{v[0], v[1]};
    }
    if (key == "rect")
        return rect(inner, innerPlace);
    innerPlace.fail("is not a kind of value");
}

/// Replaces "{index}" and "{number}" in every text of a row template.
json substitute(const json& node, std::size_t index)
{
    if (node.is_string()) {
        auto text = node.get<std::string>();
        // The search resumes behind the inserted digits, so each pass moves forward and ends. With
        // index 4, "Row {number}" becomes "Row 5" and "{index}" becomes "4".
        for (auto [token, value] : {std::pair<std::string, std::string>{"{index}", std::to_string(index)},
                 std::pair<std::string, std::string>{"{number}", std::to_string(index + 1)}})
            for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
                text.replace(at, token.size(), value);
        return text;
    }
    // Works on a copy, so the template stays usable for the next row. Only values are replaced;
    // the keys of objects stay as they are.
    if (node.is_array() || node.is_object()) {
        auto out = node;
        for (auto& item : out)
            item = substitute(item, index);
        return out;
    }
    return node;
}

/// Builds detached nodes from NODE objects, counting them and noting which are to be focused.
class Builder {
public:
    // Nodes marked "focused", in the order they were read. Only load acts on them; the builders
    // used for single trees and for rows are dropped along with their lists.
    std::vector<std::shared_ptr<ElementNode>> focused;

    // `extraKeys` holds for this node alone. Children are built without it, so "id" or "layer" is
    // accepted on a window but refused on an element inside it.
    std::shared_ptr<ElementNode> build(
        const json& node, const Place& place, int depth, Point offset, const std::vector<std::string>& extraKeys = {})
    {
        auto made = ElementNode::make();
        fill(*made, node, place, depth, offset, extraKeys);
        return made;
    }

    /// Sets what a NODE says on an existing node (a window made by the world, say).
    void fill(ElementNode& made, const json& node, const Place& place, int depth, Point offset,
        const std::vector<std::string>& extraKeys = {})
    {
        // The root has depth 0, so depth 64 still passes and 65 fails. The check comes before the
        // children are visited, which bounds the recursion.
        if (depth > RecordedTree::maxDepth)
            place.fail("nests deeper than " + std::to_string(RecordedTree::maxDepth) + " levels");
        // The count belongs to the Builder, not to one tree. As load uses a single Builder for all
        // applications, the limit covers the whole recording.
        if (++count > RecordedTree::maxNodes)
            place.fail("holds more than " + std::to_string(RecordedTree::maxNodes) + " elements");
        if (!node.is_object())
            place.fail("must be an object");
        // Unknown keys fail the load, so a misspelt key is reported instead of being silently
        // ignored.
        for (auto& [key, value] : node.items())
            if (std::find(nodeKeys.begin(), nodeKeys.end(), key) == nodeKeys.end()
                && std::find(extraKeys.begin(), extraKeys.end(), key) == extraKeys.end())
                Place(&place, key).fail("is not a key of an element");

        for (auto [key, attribute] : textKeys)
            if (auto it = node.find(key); it != node.end()) {
                if (!it->is_string())
                    Place(&place, key).fail("must be text");
                made.set(attribute, it->get<std::string>());
            }
        for (auto [key, attribute] : flagKeys)
            if (auto it = node.find(key); it != node.end()) {
                if (!it->is_boolean())
                    Place(&place, key).fail("must be true or false");
                made.set(attribute, it->get<bool>());
            }
        if (auto it = node.find("value"); it != node.end())
            made.setValue(scalar(*it, Place(&place, "value")));
        if (auto it = node.find("url"); it != node.end()) {
            if (!it->is_string())
                Place(&place, "url").fail("must be text");
            made.setURL(it->get<std::string>());
        }
        // The offset is zero except for nodes made for a row, where it is the row's top-left
        // corner. In a row at (10, 40), a child whose frame starts at (5, 2) lands at (15, 42).
        if (auto it = node.find("frame"); it != node.end())
            made.setFrame(rect(*it, Place(&place, "frame")).offsetBy(offset.x, offset.y));
        if (auto it = node.find("focused"); it != node.end()) {
            if (!it->is_boolean())
                Place(&place, "focused").fail("must be true or false");
            // Needs the node to be owned by a shared_ptr already, which build ensures through
            // ElementNode::make. A mark of false is valid and has no effect.
            if (it->get<bool>())
                focused.push_back(made.shared_from_this());
        }
        if (auto it = node.find("settable"); it != node.end())
            for (auto& name : names(*it, Place(&place, "settable")))
                made.setSettable(name);
        if (auto it = node.find("actions"); it != node.end())
            for (auto& name : names(*it, Place(&place, "actions")))
                made.addAction(name);
        // Applied after the short keys, so when a node gives both "title" and an "AXTitle" here,
        // this one is set last.
        if (auto it = node.find("attributes"); it != node.end()) {
            Place attributes(&place, "attributes");
            if (!it->is_object())
                attributes.fail("must be an object");
            for (auto& [name, value] : it->items())
                made.set(name, attributeValue(value, Place(&attributes, name)));
        }
        // The offset is passed on unchanged, so frames at every depth of a row are measured from
        // the row's corner and not from the direct parent.
        if (auto it = node.find("children"); it != node.end()) {
            Place children(&place, "children");
            if (!it->is_array())
                children.fail("must be a list");
            for (std::size_t i = 0; i < it->size(); ++i)
                made.addChild(build((*it)[i], at(children, i), depth + 1, offset));
        }
        if (auto it = node.find("rows"); it != node.end())
            made.setRows(rowSource(*it, Place(&place, "rows"), depth));
    }

private:
    // Checks the description and packs it into a RowSource, whose rows are built one at a time by
    // makeRow. Missing keys give no rows, a height of 20 and a top of 0.
    RowSource rowSource(const json& rows, const Place& place, int depth)
    {
        if (!rows.is_object())
            place.fail("must be an object");
        for (auto& [key, value] : rows.items())
            if (key != "count" && key != "height" && key != "top" && key != "template")
                Place(&place, key).fail("is not a key of rows");
        RowSource source;
        auto count = number(rows.value("count", json(0)), Place(&place, "count"));
        // The range tests must come first, since converting a negative or too large double to
        // std::size_t is undefined. The last test finds fractions: 2.5 converts to 2, and 2.0
        // differs from 2.5.
        if (count < 0 || count > 1e9 || count != double(std::size_t(count)))
            Place(&place, "count").fail("must be a whole number of rows");
        source.count = std::size_t(count);
        source.rowHeight = number(rows.value("height", json(20)), Place(&place, "height"));
        if (source.rowHeight <= 0)
            Place(&place, "height").fail("must be above zero");
        source.top = number(rows.value("top", json(0)), Place(&place, "top"));
        auto templ = rows.value("template", json::object({{"role", "AXRow"}}));
        // Build one row now, so a bad template fails the load rather than a later read.
        Builder trial;
        // The trial goes on from this Builder's count and hands the total back, so a template's
        // nodes count once towards maxNodes, however many rows it describes.
        trial.count = this->count;
        trial.build(substitute(templ, 0), Place(&place, "template"), depth + 1, {});
        this->count = trial.count;
        // The template is kept as text with its tokens still in place, so dumpNode can write it
        // back as it was recorded.
        source.recipe = templ.dump();
        // Captures the template by value, because the row source outlives this Builder and the
        // JSON it read. Each row gets a fresh Builder with count and depth at zero, so a template
        // that passed the trial stays within both limits. The row's given frame is set last and
        // replaces one from the template.
        source.makeRow = [templ](std::size_t index, Rect frame) {
            Builder builder;
            auto row = builder.build(substitute(templ, index), {}, 0, frame.origin);
            row->setFrame(frame);
            return row;
        };
        return source;
    }

    // Nodes filled so far, including those of row templates.
    std::size_t count = 0;
};

/// What a WINDOW says of the window itself.
WindowServer::WindowSetup windowSetup(const json& window, const Place& place, std::int32_t pid, std::size_t index)
{
    if (!window.is_object())
        place.fail("must be an object");
    WindowServer::WindowSetup setup;
    // load passes 0 here, since no application has been launched yet, and puts in the real process
    // id just before it adds the window.
    setup.pid = pid;
    // Used when the window gives no id; counting starts at one, so the first in the list is
    // "window-1".
    setup.id = "window-" + std::to_string(index + 1);
    if (auto it = window.find("id"); it != window.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            Place(&place, "id").fail("must be text");
        setup.id = it->get<std::string>();
    }
    if (auto it = window.find("layer"); it != window.end())
        setup.layer = std::int32_t(number(*it, Place(&place, "layer")));
    if (auto it = window.find("alpha"); it != window.end())
        setup.alpha = number(*it, Place(&place, "alpha"));
    if (auto it = window.find("nonActivating"); it != window.end()) {
        if (!it->is_boolean())
            Place(&place, "nonActivating").fail("must be true or false");
        setup.isNonActivating = it->get<bool>();
    }
    setup.isInFront = false;
    return setup;
}

/// One application of a recording, checked and built but not yet in the world.
struct PendingApp {
    AppRegistry::NewApp setup;
    bool isFrontmost = false;
    // Each window's settings beside its built root. Role, subrole, title and frame are still
    // missing from the settings; load copies them from the root.
    std::vector<std::pair<WindowServer::WindowSetup, std::shared_ptr<ElementNode>>> windows;
    // Null when the recording gives no desktop, which leaves the existing one untouched.
    std::shared_ptr<ElementNode> desktop;
};

/// Moves what a built node holds onto the node the world made for it.
void transplant(ElementNode& from, ElementNode& to)
{
    // `to` remains the same object, so whatever already refers to the world's node stays valid.
    // Focus marks are not part of this; load redirects them itself.
    for (const auto& [name, value] : from.attributes())
        to.set(name, value);
    for (const auto& name : from.settableAttributes())
        to.setSettable(name);
    for (const auto& action : from.actions())
        to.addAction(action);
    to.setFrame(from.frame());
    // A copy of the list, so handing the children over cannot disturb the loop.
    auto children = from.children();
    for (auto& child : children)
        to.addChild(child);
    if (auto rows = from.rowSource())
        to.setRows(*rows);
}

// The reverse of attributeValue. Kinds of value the format has no form for become null, which
// dumpNode takes as a sign to leave the attribute out.
json valueJson(const AXValue& value)
{
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, double>)
                return v;
            else if constexpr (std::is_same_v<T, AXURL>)
                return {{"url", v.text}};
            else if constexpr (std::is_same_v<T, Point>)
                return {{"point", {v.x, v.y}}};
            else if constexpr (std::is_same_v<T, Size>)
                return {{"size", {v.width, v.height}}};
            else if constexpr (std::is_same_v<T, Rect>)
                return {{"rect", {v.minX(), v.minY(), v.size.width, v.size.height}}};
            else
                return nullptr;
        },
        value);
}

// The same order that rect reads: x, y, width, height.
json frameJson(Rect frame)
{
    return {frame.minX(), frame.minY(), frame.size.width, frame.size.height};
}

} // namespace

std::optional<std::string> RecordedTree::load(World& world, const json& recording)
{
    std::vector<PendingApp> pending;
    std::vector<std::shared_ptr<ElementNode>> focused;
    // Inside this block the world is only asked which window ids exist. Launching, adding and
    // focusing wait until the entire recording has been read, so a rule broken in the last
    // application leaves the first one unlaunched too.
    try {
        Place top;
        if (!recording.is_object())
            top.fail("a recording must be an object");
        for (auto& [key, value] : recording.items())
            if (key != "applications")
                Place(&top, key).fail("is not a key of a recording");
        Place appsPlace(&top, "applications");
        // Without "applications" the list is empty, and the load succeeds without adding anything.
        auto apps = recording.value("applications", json::array());
        if (!apps.is_array())
            appsPlace.fail("must be a list");
        Builder builder;
        for (std::size_t i = 0; i < apps.size(); ++i) {
            auto place = at(appsPlace, i);
            const auto& app = apps[i];
            if (!app.is_object())
                place.fail("must be an object");
            for (auto& [key, value] : app.items())
                if (key != "bundleIdentifier" && key != "name" && key != "pid" && key != "frontmost" && key != "windows"
                    && key != "desktop")
                    Place(&place, key).fail("is not a key of an application");
            PendingApp made;
            if (!app.contains("bundleIdentifier") || !app["bundleIdentifier"].is_string())
                Place(&place, "bundleIdentifier").fail("must be text");
            made.setup.bundleIdentifier = app["bundleIdentifier"].get<std::string>();
            if (auto it = app.find("name"); it != app.end()) {
                if (!it->is_string())
                    Place(&place, "name").fail("must be text");
                made.setup.name = it->get<std::string>();
            }
            if (auto it = app.find("pid"); it != app.end())
                made.setup.pid = std::int32_t(number(*it, Place(&place, "pid")));
            if (auto it = app.find("frontmost"); it != app.end()) {
                if (!it->is_boolean())
                    Place(&place, "frontmost").fail("must be true or false");
                made.isFrontmost = it->get<bool>();
            }
            Place windowsPlace(&place, "windows");
            auto windows = app.value("windows", json::array());
            if (!windows.is_array())
                windowsPlace.fail("must be a list");
            for (std::size_t w = 0; w < windows.size(); ++w) {
                // A named local, because the nodes built below keep its address for their error
                // paths.
                auto windowPlace = at(windowsPlace, w);
                auto setup = windowSetup(windows[w], windowPlace, 0, w);
                if (world.windows().window(setup.id))
                    Place(&windowPlace, "id").fail("window \"" + setup.id + "\" already exists");
                for (const auto& [other, node] : made.windows)
                    if (other.id == setup.id)
                        Place(&windowPlace, "id").fail("window \"" + setup.id + "\" is listed twice");
                made.windows.emplace_back(setup, builder.build(windows[w], windowPlace, 0, {}, windowKeys));
            }
            if (auto it = app.find("desktop"); it != app.end()) {
                if (made.setup.bundleIdentifier != "com.apple.finder")
                    Place(&place, "desktop").fail("only Finder has the desktop");
                made.desktop = builder.build(*it, Place(&place, "desktop"), 0, {});
            }
            pending.push_back(std::move(made));
        }
        // Moved out because the Builder ends with this block, while the marks are needed after the
        // windows exist.
        focused = std::move(builder.focused);
    } catch (const LoadError& error) {
        return std::string(error.what());
    } catch (const std::exception& error) {
        // Catches what the explicit checks do not, such as errors thrown by the JSON library, so
        // the caller gets a reason here as well.
        return std::string("the recording cannot be read: ") + error.what();
    }

    // Held to the end of the load, so others that take the lock do not meet a world with only some
    // of the windows.
    auto guard = world.lock();
    std::optional<std::int32_t> frontmost;
    for (auto& app : pending) {
        auto pid = world.apps().launchApp(app.setup);
        // The first application marked wins; later marks are ignored.
        if (app.isFrontmost && !frontmost)
            frontmost = pid;
        // Listed front to back: each window goes behind the ones before it.
        for (auto& [setup, built] : app.windows) {
            setup.pid = pid;
            // The role is replaced only when the recording names one, which keeps the setup's own
            // default. Subrole and title become empty when not given.
            if (auto role = built->text("AXRole"))
                setup.role = *role;
            setup.subrole = built->text("AXSubrole").value_or("");
            setup.title = built->text("AXTitle").value_or("");
            setup.frame = built->frame();
            auto& root = world.windows().addWindow(setup);
            transplant(*built, root);
            // The built root was only a carrier and is not in the world, so a mark on it must move
            // to the node the world made. Marks on descendants need no change, as those nodes were
            // handed over themselves.
            for (auto& node : focused)
                if (node == built)
                    node = root.shared_from_this();
        }
        if (app.desktop) {
            auto& desk = world.windows().desktop();
            // Without this the recorded children would be added beside the existing ones instead
            // of replacing them.
            desk.removeAllChildren();
            transplant(*app.desktop, desk);
            for (auto& node : focused)
                if (node == app.desktop)
                    node = desk.shared_from_this();
        }
    }
    // Runs once all windows and the desktop are in place, since a node can take the focus only
    // when it is attached to the world.
    for (auto& node : focused)
        if (node->isAttached())
            world.windows().focus(*node);
    if (frontmost)
        world.apps().activate(*frontmost);
    return std::nullopt;
}

std::optional<std::string> RecordedTree::loadFile(World& world, const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "cannot open " + file.string();
    // With exceptions switched off, malformed text gives a discarded value, which the next test
    // turns into a reason.
    auto recording = json::parse(in, nullptr, false);
    if (recording.is_discarded())
        return file.string() + " is not JSON";
    if (auto error = load(world, recording))
        return file.string() + ": " + *error;
    return std::nullopt;
}

std::shared_ptr<ElementNode> RecordedTree::build(const json& node)
{
    try {
        Builder builder;
        // The limits count from this node alone. The Builder is dropped with its focus list, so
        // "focused" is checked but has no effect on a tree built this way.
        return builder.build(node, {}, 0, {});
    } catch (const LoadError& error) {
        throw std::invalid_argument(error.what());
    }
}

// Windows get their "id" and any unusual layer, alpha or activation on top of what dumpNode
// writes, matching the keys load accepts for a window.
json RecordedTree::dump(World& world)
{
    auto guard = world.lock();
    json apps = json::array();
    auto frontmost = world.apps().frontmostPid();
    for (const auto& app : world.apps().runningApps()) {
        json entry = {{"bundleIdentifier", app.bundleIdentifier.value_or("")}, {"name", app.name}, {"pid", app.pid}};
        if (app.pid == frontmost)
            entry["frontmost"] = true;
        json windows = json::array();
        for (const auto& id : world.windows().windowIds(app.pid)) {
            auto root = world.windows().window(id);
            auto window = dumpNode(world, *root);
            auto setup = world.windows().windowSetup(id);
            window["id"] = id;
            // Written only when it departs from the ordinary: a window at the normal level with
            // alpha 1 that activates gets none of these three keys.
            if (setup->layer != windowLevel::normal)
                window["layer"] = setup->layer;
            if (setup->alpha != 1)
                window["alpha"] = setup->alpha;
            if (setup->isNonActivating)
                window["nonActivating"] = true;
            windows.push_back(std::move(window));
        }
        if (!windows.empty())
            entry["windows"] = std::move(windows);
        if (app.pid == world.apps().finderPid())
            entry["desktop"] = dumpNode(world, world.windows().desktop());
        apps.push_back(std::move(entry));
    }
    return {{"applications", std::move(apps)}};
}

json RecordedTree::dumpNode(World& world, ElementNode& node)
{
    // Taken again on each level of the recursion and beneath dump's own guard, so the world's lock
    // must let one thread take it repeatedly.
    auto guard = world.lock();
    json out = json::object();
    for (const auto& attribute : node.attributes()) {
        const auto& name = attribute.first;
        const auto& value = attribute.second;
        // Both name and type must match. An "AXTitle" that holds something other than text does
        // not fit "title", which takes only text, and goes under "attributes" instead.
        auto key = std::find_if(std::begin(textKeys), std::end(textKeys),
            [&](const auto& pair) { return name == pair.second && std::holds_alternative<std::string>(value); });
        auto flag = std::find_if(std::begin(flagKeys), std::end(flagKeys),
            [&](const auto& pair) { return name == pair.second && std::holds_alternative<bool>(value); });
        if (key != std::end(textKeys))
            out[key->first] = std::get<std::string>(value);
        else if (flag != std::end(flagKeys))
            out[flag->first] = std::get<bool>(value);
        else if (name == "AXValue"
            && (std::holds_alternative<std::string>(value) || std::holds_alternative<bool>(value)
                || std::holds_alternative<double>(value)))
            out["value"] = valueJson(value);
        else if (name == "AXURL" && std::holds_alternative<AXURL>(value))
            out["url"] = std::get<AXURL>(value).text;
        else if (auto converted = valueJson(value); !converted.is_null())
            out["attributes"][name] = converted;
    }
    // Left out only when the frame is empty and also lies at the origin; an empty frame elsewhere
    // is written, so its position survives.
    if (!node.frame().isEmpty() || node.frame().origin != Point{})
        out["frame"] = frameJson(node.frame());
    // A root is a node without a parent or directly below the application. The focus is not
    // written for roots, even when the window server names one as focused.
    bool isRoot = !node.parent() || node.parent()->kind() == ElementNode::Kind::application;
    if (!isRoot && node.isAttached() && world.windows().focusedElement(node.pid()) == &node)
        out["focused"] = true;
    if (!node.settableAttributes().empty())
        out["settable"]
            = json(std::vector<std::string>(node.settableAttributes().begin(), node.settableAttributes().end()));
    std::vector<std::string> actions;
    // A window's own "AXRaise" is skipped; on other kinds of node it is written like the rest.
    for (const auto& action : node.actions())
        if (!(action == "AXRaise" && node.kind() == ElementNode::Kind::window))
            actions.push_back(action);
    if (!actions.empty())
        out["actions"] = actions;
    if (!node.children().empty()) {
        json children = json::array();
        for (const auto& child : node.children())
            children.push_back(dumpNode(world, *child));
        out["children"] = std::move(children);
    }
    // Describes the source without making a row, so the output does not grow with the row count.
    if (auto rows = node.rowSource()) {
        json described = {{"count", rows->count}, {"height", rows->rowHeight}};
        if (rows->top != 0)
            described["top"] = rows->top;
        // An empty recipe means there is no recorded template, so just the count, the height and a
        // top other than zero are written.
        if (!rows->recipe.empty())
            described["template"] = json::parse(rows->recipe, nullptr, false);
        out["rows"] = std::move(described);
    }
    return out;
}

} // namespace quarrow::sim
