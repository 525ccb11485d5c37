// Random interleavings of middle and left presses, drags and releases over Finder, a file dialog, a browser and the
// desktop, with the latencies of a real Mac drawn at random from their usual ranges and random settings: no click is
// ever lost, invented or torn in half.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "capture/MiddleClickTap.h"
#include "sim/Finder.h"
#include "sim/RealisticLatencies.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/Runner.h"
#include "sim/scenario/ScenarioError.h"

namespace quarrow::sim::scenario {
namespace {

/// How many seeds run; QUARROW_CLICK_SEEDS overrides it (a failing seed can be run alone with QUARROW_CLICK_SEED).
constexpr int defaultSeeds = 10'000;

/// The desk every seed plays on: windows that do not overlap, so their stacking order never matters.
constexpr const char* desk = R"(file ~/Documents/a.txt ~/Documents/b.txt ~/Documents/c.txt ~/Desktop/notes.txt
finder-window docs at 60,60,600,380 shows ~/Documents
dialog open of com.example.editor at 700,60,600,380 kind open style window shows ~/Documents
window web of com.apple.Safari at 60,480,600,300 title "Start Page"
defaults write starterChoiceMade true
launch
)";

/// Where deliveries may land.
const std::vector<std::string> targets
    = {"docs", "open", "web", "desktop", "menubar", "panel", "panel-submenu", "context-menu"};

struct Region {
    double x, y, width, height;
};

/// Spots worth clicking: empty list space, file rows, sidebars, the dialog, the browser, the desktop and its icon.
const std::vector<Region> regions = {
    {290, 300, 360, 130}, // Finder's list below its rows
    {290, 114, 360, 62}, // Finder's file rows
    {62, 114, 170, 300}, // Finder's sidebar
    {940, 120, 350, 300}, // the dialog's file list
    {702, 62, 596, 376}, // anywhere in the dialog
    {62, 482, 596, 296}, // the browser
    {700, 480, 600, 380}, // the desktop
    {1340, 30, 90, 90}, // the desktop's icon
    {0, 25, 1439, 874}, // anywhere
};

enum class Button { left, middle };

/// One generated mouse event, found again among the deliveries by its unique location.
struct Generated {
    Button button;
    EventType type;
    Point at;
    /// Index of the statement that made it.
    std::size_t statement;
};

/// A seed's statements and the events they make.
struct Plan {
    std::string text;
    std::vector<Generated> events;
    std::map<std::string, bool> settings;
};

class Generator {
public:
    explicit Generator(std::uint32_t seed)
        : random(seed)
    {
    }

    Plan make()
    {
        Plan plan;
        for (const char* key : {"middleClick", "doubleClick", "worksInFinder", "worksInDialogs", "worksOnDesktop"}) {
            bool on = chance(0.8);
            plan.settings[key] = on;
            add(plan, std::string("defaults write ") + key + (on ? " true" : " false"));
        }
        add(plan, std::string("defaults write modifierClick \"") + (chance(0.3) ? "command" : "off") + "\"");
        add(plan, "ax latency " + drawn(realistic::accessibility));
        add(plan, "activation latency " + drawn(realistic::activation));
        add(plan, "finder script-latency " + drawn(realistic::finderScript));
        add(plan, "goto-sheet delay " + drawn(realistic::goToSheet));
        add(plan, "maya reject-delay " + drawn(realistic::mayaReject));
        const int steps = 6 + int(random() % 24);
        for (int i = 0; i < steps; ++i)
            step(plan);
        if (middleDown)
            event(plan, Button::middle, EventType::otherMouseUp);
        if (leftDown)
            event(plan, Button::left, EventType::leftMouseUp);
        add(plan, "settle");
        return plan;
    }

private:
    void step(Plan& plan)
    {
        switch (random() % 9) {
        case 0:
        case 1:
            event(plan, Button::middle, middleDown ? EventType::otherMouseUp : EventType::otherMouseDown);
            break;
        case 2:
            if (middleDown)
                event(plan, Button::middle, EventType::otherMouseDragged);
            break;
        case 3:
        case 4:
            event(plan, Button::left, leftDown ? EventType::leftMouseUp : EventType::leftMouseDown);
            break;
        case 5:
            if (leftDown)
                event(plan, Button::left, EventType::leftMouseDragged);
            break;
        case 6:
            add(plan, "ax latency " + drawn(realistic::accessibility));
            break;
        default:
            add(plan, "wait " + number(chance(0.85) ? uniform(0.005, 0.3) : uniform(0.3, 2.0)));
            break;
        }
    }

    void event(Plan& plan, Button button, EventType type)
    {
        const bool isMiddle = button == Button::middle;
        auto at = uniquePoint();
        std::string word = isMiddle ? "middle" : "left";
        std::string line;
        if (type == EventType::otherMouseDown || type == EventType::leftMouseDown) {
            line = "press " + word + " " + text(at);
            if (!isMiddle && chance(0.2))
                line += " flags cmd";
            (isMiddle ? middleDown : leftDown) = true;
        } else if (type == EventType::otherMouseUp || type == EventType::leftMouseUp) {
            line = "release " + word + " " + text(at);
            (isMiddle ? middleDown : leftDown) = false;
        } else {
            line = "drag " + word + " " + text(at);
        }
        plan.events.push_back({button, type, at, count});
        add(plan, line);
        last = at;
    }

    /// A point not used before in this seed: near the last one (a double-click) or somewhere in a region.
    Point uniquePoint()
    {
        Point p;
        if (last && chance(0.35)) {
            p = {std::round(last->x + uniform(-3, 3)), std::round(last->y + uniform(-3, 3))};
        } else {
            const auto& r = regions[random() % regions.size()];
            p = {std::round(r.x + uniform(0, r.width)), std::round(r.y + uniform(0, r.height))};
        }
        // The pointer never leaves the screen (1440 × 900).
        p.x = std::clamp(p.x, 0.0, 1439.0);
        p.y = std::clamp(p.y, 0.0, 899.0);
        while (used.contains({p.x, p.y})) {
            p.x = p.x >= 1439 ? 0 : p.x + 1;
            if (p.x == 0)
                p.y = p.y >= 899 ? 0 : p.y + 1;
        }
        used.insert({p.x, p.y});
        return p;
    }

    void add(Plan& plan, const std::string& line)
    {
        plan.text += line + "\n";
        ++count;
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
    /// A latency of the range: most often near the usual value, sometimes anywhere up to the slow end.
    std::string drawn(const realistic::Range& range)
    {
        auto low = std::chrono::duration<double>(range.low).count();
        auto usual = std::chrono::duration<double>(range.usual).count();
        auto high = std::chrono::duration<double>(range.high).count();
        return number(chance(0.7) ? uniform(low, usual) : uniform(usual, high));
    }

    static std::string number(double v)
    {
        std::ostringstream out;
        out.precision(3);
        out << std::fixed << v;
        return out.str();
    }
    static std::string text(Point p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

    std::mt19937 random;
    bool middleDown = false;
    bool leftDown = false;
    std::optional<Point> last;
    std::set<std::pair<double, double>> used;
    std::size_t count = 0;
};

bool isPress(EventType type)
{
    return type == EventType::otherMouseDown || type == EventType::leftMouseDown;
}
bool isRelease(EventType type)
{
    return type == EventType::otherMouseUp || type == EventType::leftMouseUp;
}

/// The setting that lets a context's middle-click open the panel, by the context's description in the log.
std::optional<std::string> settingFor(const std::string& description)
{
    if (description == "Finder window")
        return "worksInFinder";
    if (description == "Open/Save dialog" || description == "Maya file dialog")
        return "worksInDialogs";
    if (description == "desktop")
        return "worksOnDesktop";
    return std::nullopt;
}

/// Plays seeds one after the other on one simulated Mac, checking each, and says what went wrong.
class Table {
public:
    Table()
    {
        Script setup(desk);
        for (std::size_t i = 0; i < setup.size(); ++i)
            setup.run(i, machine);
    }

    /// Empty when the seed kept every rule; otherwise what broke.
    std::string play(const Plan& plan)
    {
        reset();
        Script script(plan.text);
        std::size_t next = 0;
        for (std::size_t i = 0; i < script.size(); ++i) {
            const auto swallowed = machine.world().events().swallowedCount();
            if (isRepeatedSetting(script.statement(i)))
                continue;
            script.run(i, machine);
            // Left clicks are never held back: the taps let each through as its statement runs.
            for (; next < plan.events.size() && plan.events[next].statement <= i; ++next)
                if (plan.events[next].button == Button::left && machine.world().events().swallowedCount() != swallowed)
                    return "the left " + describe(plan.events[next]) + " was swallowed";
        }
        return check(plan);
    }

private:
    /// Closes what the last seed left open and lets its double-click window pass.
    void reset()
    {
        if (auto* program = machine.program())
            program->app().clickRouter().session().closePanel();
        // Windows the last seed opened (a pick on the desktop opens a Finder window) go, so every seed plays on the
        // same desk.
        for (const auto& id : machine.world().windows().windowIds())
            if (std::find(targets.begin(), targets.end(), id) == targets.end() && !machine.finder().closeWindow(id))
                machine.world().windows().closeWindow(id);
        machine.runtime().advance(seconds(5));
        for (const auto& target : targets)
            machine.world().events().takeDeliveries(target);
        for (const auto& id : machine.world().windows().windowIds())
            machine.world().events().takeDeliveries(id);
        machine.clearLogLines();
    }

    /// A setting this table has already written with the same value (writing it again would only cost time).
    bool isRepeatedSetting(const Statement& statement)
    {
        if (!statement.text.starts_with("defaults write ") || statement.words.size() != 4)
            return false;
        auto& last = written[statement.words[2].text];
        if (last == statement.text)
            return true;
        last = statement.text;
        return false;
    }

    static std::string describe(const Generated& event)
    {
        std::string what = isPress(event.type) ? "press" : isRelease(event.type) ? "release" : "drag";
        return what + " at " + std::to_string(int(event.at.x)) + "," + std::to_string(int(event.at.y));
    }

    std::string check(const Plan& plan)
    {
        // Which generated event reached which target, and how.
        std::map<std::pair<double, double>, int> deliveredCount;
        std::map<std::pair<double, double>, std::int64_t> markers;
        /// Events that reached one of the program's own windows.
        std::set<std::pair<double, double>> ownTargets;
        auto everyTarget = targets;
        for (const auto& id : machine.world().windows().windowIds())
            if (std::find(everyTarget.begin(), everyTarget.end(), id) == everyTarget.end())
                everyTarget.push_back(id);
        for (const auto& target : everyTarget) {
            std::map<std::int64_t, bool> isDown;
            std::size_t lastIndex = 0;
            bool hasLast = false;
            for (const auto& delivery : machine.world().events().takeDeliveries(target)) {
                const auto& e = delivery.event;
                const bool isMouse = e.type == EventType::otherMouseDown || e.type == EventType::otherMouseUp
                    || e.type == EventType::otherMouseDragged || e.type == EventType::leftMouseDown
                    || e.type == EventType::leftMouseUp || e.type == EventType::leftMouseDragged;
                if (!isMouse)
                    continue;
                if (isPress(e.type))
                    isDown[e.buttonNumber] = true;
                if (isRelease(e.type)) {
                    if (!isDown[e.buttonNumber])
                        return target + " received a release at " + std::to_string(int(e.location.x)) + ","
                            + std::to_string(int(e.location.y)) + " whose press it did not receive";
                    isDown[e.buttonNumber] = false;
                }
                std::optional<std::size_t> index;
                for (std::size_t k = 0; k < plan.events.size(); ++k)
                    if (plan.events[k].at == e.location && plan.events[k].type == e.type)
                        index = k;
                if (!index)
                    return target + " received an event nobody made: " + delivery.name + " at "
                        + std::to_string(e.location.x) + "," + std::to_string(e.location.y);
                if (plan.events[*index].button == Button::middle) {
                    if (hasLast && *index < lastIndex)
                        return target + " received middle events out of order";
                    hasLast = true;
                    lastIndex = *index;
                }
                auto key = std::make_pair(e.location.x, e.location.y);
                if (target == "panel" || target == "panel-submenu" || target == "context-menu")
                    ownTargets.insert(key);
                ++deliveredCount[key];
                markers[key] = e.sourceUserData;
            }
        }

        // How many middle-clicks opened the panel.
        int opens = 0;
        auto records = machine.logLines().records();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& message = records[i].message;
            if (records[i].category != "Router" || !message.starts_with("Middle-click → "))
                continue;
            auto description = message.substr(std::string("Middle-click → ").size());
            description = description.substr(0, description.find(" |"));
            if (auto setting = settingFor(description); setting && plan.settings.at(*setting))
                ++opens;
        }

        const bool capturesMiddle = plan.settings.at("middleClick");
        /// The last press of each button.
        std::optional<std::pair<double, double>> lastPresses[2];
        int runs = 0;
        int downs = 0;
        int ups = 0;
        bool inRun = false;
        for (const auto& event : plan.events) {
            auto key = std::make_pair(event.at.x, event.at.y);
            int times = deliveredCount.count(key) ? deliveredCount[key] : 0;
            if (times > 1)
                return "the " + describe(event) + " arrived " + std::to_string(times) + " times";
            auto& lastPress = lastPresses[int(event.button)];
            if (isPress(event.type))
                lastPress = key;
            // Drags and the release of a press that reached one of the program's windows (the panel, which may have
            // closed since) may go nowhere.
            if (times == 0 && !isPress(event.type) && lastPress && ownTargets.contains(*lastPress))
                continue;
            if (event.button == Button::left) {
                if (times == 0)
                    return "the left " + describe(event) + " was lost";
                continue;
            }
            if (times == 1) {
                inRun = false;
                // Every press is held and replayed; drags and releases that come after their decision pass as they are.
                if (capturesMiddle && event.type == EventType::otherMouseDown && markers[key] != ownEventMarker)
                    return "the middle " + describe(event) + " reached its window without being held";
                if (!capturesMiddle && markers[key] != 0)
                    return "the middle " + describe(event) + " was held with middle-clicks off";
                continue;
            }
            // Dropped: only by a decision that opened the panel, starting with its press, and no more releases than
            // presses.
            if (!capturesMiddle)
                return "the middle " + describe(event) + " was dropped with middle-clicks off";
            if (!inRun) {
                if (event.type != EventType::otherMouseDown)
                    return "the middle " + describe(event) + " was dropped, but its press was not";
                inRun = true;
                ++runs;
                downs = ups = 0;
            }
            if (event.type == EventType::otherMouseDown)
                ++downs;
            if (event.type == EventType::otherMouseUp && ++ups > downs)
                return "the middle " + describe(event) + " was swallowed after its press's release";
        }
        if (runs > opens)
            return std::to_string(runs) + " middle-clicks were dropped but only " + std::to_string(opens)
                + " opened the panel";
        return {};
    }

    Machine machine;
    /// The last `defaults write` of each key.
    std::map<std::string, std::string> written;
};

int seedsToRun()
{
    if (const char* text = std::getenv("QUARROW_CLICK_SEEDS"))
        return std::max(1, std::atoi(text));
    return defaultSeeds;
}

TEST(ClickPropertyTest, NoClickIsEverLost)
{
    Table table;
    std::uint32_t first = 1;
    int count = seedsToRun();
    if (const char* only = std::getenv("QUARROW_CLICK_SEED")) {
        first = std::uint32_t(std::strtoul(only, nullptr, 10));
        count = 1;
    }
    for (std::uint32_t seed = first; seed < first + std::uint32_t(count); ++seed) {
        auto plan = Generator(seed).make();
        if (std::getenv("QUARROW_CLICK_PRINT"))
            std::cout << "# seed " << seed << "\n" << plan.text;
        std::string failure;
        try {
            failure = table.play(plan);
        } catch (const ScenarioError& error) {
            failure = std::string("the scenario stopped: ") + error.what();
        }
        if (failure.empty())
            continue;
        // A fresh table replays the seed alone, as the printed scenario does.
        Table fresh;
        auto again = fresh.play(plan);
        ADD_FAILURE() << "seed " << seed << ": " << failure << "\n"
                      << (again.empty() ? "(it did not happen again on a fresh simulated Mac)\n" : "")
                      << "# Reproduce with quarrow-scenario:\n"
                      << desk << plan.text;
        return;
    }
}

} // namespace
} // namespace quarrow::sim::scenario
