/*
 * Builds a complete simulated machine and keeps its parts alive in the right order. The
 * constructor stacks them from the bottom up: the Qt main queue, the runtime on it, the simulated
 * Mac on the runtime, then the furnished files and windows, and last the program, which is only
 * started by launch(). Each layer holds plain pointers or references to the one below, so teardown
 * runs the other way. The accessors and setters pass straight through to the Mac, while
 * openDialogIn() reuses a window it opened earlier by looking up its fixed id.
 */
#include "gui/desktop/SimulatedMac.h"

#include <fstream>

#include "gui/PanelAppearance.h"
#include "gui/QtMainQueue.h"
#include "gui/QtTextMeasurer.h"
#include "platform/Log.h"
#include "runtime/RealRuntime.h"
#include "sim/AppRegistry.h"
#include "sim/Browser.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Mac.h"
#include "sim/Maya.h"
#include "sim/ScreenshotTool.h"
#include "sim/SimAccessibility.h"
#include "sim/SimNetwork.h"
#include "sim/SimNetworkMounts.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"

namespace quarrow::gui {

namespace {

/// How many log lines the console keeps.
constexpr std::size_t consoleLines = 2000;

// Makes the parent folders first, because an output stream does not create them; folders that
// exist already are left alone. A file already at the path is replaced.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

SimulatedMac::SimulatedMac()
    : mainQueue(std::make_shared<QtMainQueue>(&context))
    , runtime(std::make_unique<RealRuntime>(mainQueue))
    , consoleSink(std::make_shared<RingBufferLogSink>(consoleLines))
{
    sim::World::Config config;
    // Handed over as a bare pointer: the runtime stays owned here and has to outlive the Mac.
    config.runtime = runtime.get();
    mac = std::make_unique<sim::Mac>(std::move(config));
    // Sink and clock are attached before furnish(), so whatever furnishing logs reaches the
    // console with a time.
    mac->world().logs().addSink(consoleSink);
    mac->world().logs().setClock(&runtime->clock());
    furnish();
    measurer = std::make_unique<QtTextMeasurer>(PanelAppearance::light().menuFont);
    // Made after furnish(), so its config file and the folders are in place by then. It keeps to
    // the measurer made just above, which must live as long as it does.
    programMade = std::make_unique<sim::SimProgram>(mac->world(), sim::SimProgram::Options{measurer.get()});
}

SimulatedMac::~SimulatedMac()
{
    // The program works on the world and the measurer, so it goes before both.
    programMade.reset();
    // The clock belongs to the runtime, so the logs let go of it before either is destroyed.
    mac->world().logs().setClock(nullptr);
    mac.reset();
    runtime.reset();
}

sim::World& SimulatedMac::world()
{
    return mac->world();
}

sim::Finder& SimulatedMac::finder()
{
    return mac->finder();
}

sim::Editor& SimulatedMac::editor()
{
    return mac->editor();
}

sim::Maya& SimulatedMac::maya()
{
    return mac->maya();
}

sim::Browser& SimulatedMac::browser()
{
    return mac->browser();
}

sim::ScreenshotTool& SimulatedMac::screenshotTool()
{
    return mac->screenshotTool();
}

void SimulatedMac::launch()
{
    programMade->launch();
}

void SimulatedMac::furnish()
{
    // Paths here are those of the simulated Mac; hostPath() turns them into real ones before
    // anything touches the disk.
    auto& world = mac->world();
    const std::string home = world.homeFolder();
    for (const char* folder : {"/Projects/Website", "/Projects/Renders", "/Documents/Invoices", "/Documents/Letters",
             "/Pictures/Holidays", "/Desktop/Drafts"})
        std::filesystem::create_directories(world.hostPath(home + folder));
    for (const char* file : {"/Documents/Notes.txt", "/Documents/Budget.numbers", "/Documents/Plan.pdf",
             "/Projects/Website/index.html", "/Desktop/Screenshot.png"})
        writeFile(world.hostPath(home + file), "");
    writeFile(world.hostPath(home + "/Library/Application Support/Quarrow/config.json"), R"({
  "version": 2,
  "favorites": [
    { "type": "folder", "path": "/Users/alex/Projects", "name": "Projects" },
    { "type": "folder", "path": "/Users/alex/Documents" },
    { "type": "folder", "path": "/Users/alex/Downloads" },
    { "type": "separator" },
    { "type": "folder", "path": "quarrow:recents" }
  ]
}
)");
    // Finder's own sidebar, set apart from the program's favorites in the config file above.
    mac->finder().setSidebarFavorites(
        {home + "/Desktop", home + "/Documents", home + "/Downloads", home + "/Projects", "/Applications"});

    // The fourth value is the password: nullopt lets anyone in, a string makes the server ask.
    world.network().addServer({openServer, std::string("192.168.1.20"), {"Media", "Archive"}, std::nullopt, false});
    world.network().addServer({lockedServer, std::string("192.168.1.30"), {"Renders"}, std::string("secret"), false});
    world.networkMounts().setAuthenticationAnswer({sim::AuthenticationAnswer::Kind::waitForUser, {}, {}});

    // Documents exists by now, since making its subfolders above made it too.
    mac->finder().addWindow({firstWindow, {180, 130, 820, 480}, home + "/Documents", sim::FinderView::list, true});
    mac->finder().activate();
}

void SimulatedMac::setRealistic(bool isOn)
{
    mac->setRealistic(isOn);
}

bool SimulatedMac::isRealistic() const
{
    return mac->isRealistic();
}

void SimulatedMac::setAccessibilityLatency(Duration latency)
{
    mac->world().accessibility().setAXLatency(latency);
}

std::vector<std::string> SimulatedMac::dialogApplications()
{
    return {"TextEdit", "Preview", "Maya", "Safari"};
}

// An application not handled below does nothing. The ids are what makes a second call find the
// first window, so each must stay the same in the check and in the setup.
void SimulatedMac::openDialogIn(const std::string& application)
{
    auto& world = mac->world();
    const std::string home = world.homeFolder();
    // Returns false when no window has this id, which tells the caller to open one. Otherwise the
    // owning application comes to the front first and then the window is raised.
    const auto bringForward = [&](const std::string& id) {
        if (!world.windows().windowSetup(id))
            return false;
        if (const auto setup = world.windows().windowSetup(id))
            world.apps().makeFrontmost(setup->pid);
        world.windows().raiseWindow(id);
        return true;
    };
    if (application == "TextEdit") {
        if (!bringForward("textedit-document"))
            mac->editor().openDialog({"textedit-document", "com.apple.TextEdit", "TextEdit", {300, 190, 720, 440},
                sim::DialogSetup::Kind::open, sim::DialogSetup::Style::sheet, home});
    } else if (application == "Preview") {
        if (!bringForward("preview-save"))
            mac->editor().openDialog({"preview-save", "com.apple.Preview", "Preview", {360, 220, 720, 440},
                sim::DialogSetup::Kind::save, sim::DialogSetup::Style::window, home + "/Pictures"});
    } else if (application == "Maya") {
        if (!bringForward("maya-open")) {
            sim::MayaDialogSetup setup;
            setup.id = "maya-open";
            setup.frame = {420, 250, 640, 400};
            setup.path = home + "/Projects";
            setup.fileName = "scene.ma";
            mac->maya().openDialog(setup);
        }
    } else if (application == "Safari") {
        if (!bringForward("safari")) {
            mac->browser().openWindow({"safari", {240, 160, 900, 560}, "Start Page", "https://www.apple.com"});
            // The window exists now, so this call takes the other path and puts Safari and its
            // window in front.
            bringForward("safari");
        }
    }
}

} // namespace quarrow::gui
