/*
 * Recognises Thunar windows and GTK file chooser dialogs under a screen point, and reads a Thunar
 * window's folder from its location bar. detect climbs from the hit element to its AXWindow, names
 * the application by the window's parent, and puts the recognised kind at the front of details.
 * kindOf reads that prefix back and resolveFolder relies on it, so details must stay unchanged
 * between the two calls.
 */
#include "context/LinuxDetector.h"

#include <cctype>
#include <deque>

#include "context/AXRead.h"
#include "values/FileURL.h"

namespace quarrow::LinuxDetector {
namespace {

// Both names are log text and markers at once: detect writes them at the start of details and
// kindOf looks for them there, so the two must keep using the same constants.
constexpr std::string_view thunarName = "Thunar";
constexpr std::string_view chooserName = "GTK file chooser";
/// Elements read at most while looking for a location bar or a file chooser below a window.
constexpr int windowSearchBudget = 1500;
/// Levels below a dialog searched for its file chooser.
constexpr int chooserLevels = 4;

std::optional<std::string> text(const ContextDetector::Ports& ports, const AXElement& element, const char* name)
{
    return AXRead::text(ports.accessibility, element, name);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Comparing sizes first keeps std::equal from reading past the end of b. The casts are needed
    // because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

/// Whether the dialog holds a file chooser within a few levels (or is one itself).
bool holdsFileChooser(const ContextDetector::Ports& ports, const AXElement& window)
{
    std::deque<std::pair<AXElement, int>> queue{{window, 0}};
    int visited = 0;
    // Allows 50 × 4 = 200 elements in all; the level check below also stops the search from going
    // deeper than level 4.
    while (!queue.empty() && visited++ < ContextDetector::walkBudget * 4) {
        auto [element, level] = queue.front();
        queue.pop_front();
        if (text(ports, element, "AXRoleDescription") == "file chooser")
            return true;
        if (level >= chooserLevels)
            continue;
        for (auto& child : AXRead::children(ports.accessibility, element, ContextDetector::searchChildren))
            queue.emplace_back(child, level + 1);
    }
    return false;
}

} // namespace

// Breadth first, with top itself tested first. budget counts the elements tested, not those
// queued, and a match nearer the top wins over a deeper one.
std::optional<AXElement> findBelow(const ContextDetector::Ports& ports, const AXElement& top,
    const std::function<bool(const AXElement&)>& matches, int budget)
{
    std::deque<AXElement> queue{top};
    for (int visited = 0; !queue.empty() && visited < budget; ++visited) {
        auto element = queue.front();
        queue.pop_front();
        if (matches(element))
            return element;
        for (auto& child : AXRead::children(ports.accessibility, element, ContextDetector::itemURLChildren))
            queue.push_back(std::move(child));
    }
    return std::nullopt;
}

std::optional<AXElement> locationBar(const ContextDetector::Ports& ports, const AXElement& window)
{
    return findBelow(
        ports, window,
        [&](const AXElement& element) {
            if (text(ports, element, "AXRole") != "AXTextField")
                return false;
            // A text field holding other words, such as a search for "report", is passed over and
            // the search continues; "/home/alex" is accepted.
            auto value = text(ports, element, "AXValue");
            // A folder's path, or the location of a place ("recent:///").
            return value && (value->starts_with('/') || value->find(":/") != std::string::npos);
        },
        windowSearchBudget);
}

ContextDetector::Result detect(const ContextDetector::Ports& ports, Point point)
{
    ContextDetector::Result result;
    auto& ax = ports.accessibility;
    auto hit = ax.elementAtPosition(ports.systemWide.get(), float(point.x), float(point.y));
    if (!hit) {
        result.details = "nothing under the pointer (" + std::to_string(axErrorCode(*hit.error)) + ")";
        return result;
    }
    AXElement element = *hit.value;
    if (auto pid = ax.pid(element))
        result.pid = *pid.value;
    result.hitRole = text(ports, element, "AXRole");

    std::string trail;
    std::optional<AXElement> window;
    for (int step = 0; step < ContextDetector::walkBudget && !element.isNull(); ++step) {
        auto role = text(ports, element, "AXRole").value_or("?");
        trail += (trail.empty() ? "" : " <- ") + role;
        if (role == "AXWindow") {
            window = element;
            break;
        }
        // An absent parent becomes a null element, which ends the loop without a window.
        element = AXRead::element(ax, element, "AXParent").value_or(AXElement{});
    }
    // The application is taken to be the window's direct parent. Its title, not the process id,
    // decides whether this is Thunar.
    auto application = window ? AXRead::element(ax, *window, "AXParent") : std::nullopt;
    const auto appName = application ? text(ports, *application, "AXTitle").value_or("?") : std::string("?");
    result.details = appName + " | " + trail;
    if (!window)
        return result;

    const auto subrole = text(ports, *window, "AXSubrole");
    // The title is matched in any case, but details gets the constant's spelling: an application
    // titled "thunar" is logged as "Thunar", which the case-sensitive test in kindOf needs.
    if (equalsIgnoringCase(appName, thunarName) && subrole == "AXStandardWindow") {
        result.context = ClickContext::finderWindow;
        result.window = window;
        result.details = std::string(thunarName) + " | " + trail;
        return result;
    }
    // The subrole goes first because the chooser search reads many elements. The log then begins
    // like "GTK file chooser in Editor | ".
    if (subrole == "AXDialog" && holdsFileChooser(ports, *window)) {
        result.context = ClickContext::fileDialog;
        result.window = window;
        result.details = std::string(chooserName) + " in " + appName + " | " + trail;
    }
    return result;
}

void resolveFolder(const ContextDetector::Ports& ports, ContextDetector::Result& result)
{
    if (result.folder || !result.window || kindOf(result) != WindowKind::thunar)
        return;
    if (auto bar = locationBar(ports, *result.window))
        if (auto path = text(ports, *bar, "AXValue"); path && path->starts_with('/'))
            result.folder = FileURL::fromPath(FileURL::withoutTrailingSlash(*path), true);
}

std::optional<WindowKind> kindOf(const ContextDetector::Result& result)
{
    // Context and prefix must both agree, so a Result whose details were written in another form
    // has no kind.
    if (result.context == ClickContext::finderWindow && result.details.starts_with(thunarName))
        return WindowKind::thunar;
    if (result.context == ClickContext::fileDialog && result.details.starts_with(chooserName))
        return WindowKind::gtkFileChooser;
    return std::nullopt;
}

} // namespace quarrow::LinuxDetector
