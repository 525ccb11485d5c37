/*
 * Steps through a scenario on one simulated machine, which carries its state from each statement
 * to the next. After a statement runs, its outcome is printed, then the log lines added since the
 * previous one, and then the screen is drawn and saved under a name made from the statement. A
 * failed expectation is counted and play goes on, while a ScenarioError ends it, leaving the
 * pictures already written.
 */
#include "OffscreenDemo.h"

#include <QImage>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "gui/PanelAppearance.h"
#include "gui/QtTextMeasurer.h"
#include "gui/desktop/ScreenCanvas.h"
#include "panel/HeadlessPanel.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/Runner.h"
#include "sim/scenario/ScenarioError.h"

namespace quarrow {

namespace {

/// "03-middle-click-500-400" for statement 3, `middle-click 500,400`.
std::string pictureName(std::size_t number, const std::string& text)
{
    // Pads to two digits, so 3 gives "03" while 100 stays "100".
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02zu", number);
    std::string name = std::string(prefix) + "-";
    // Starts true because the prefix already ends in a dash. Each run of other characters becomes
    // one dash, so "500,400" gives "500-400".
    bool wasDash = true;
    for (const char c : text.substr(0, text.find('\n'))) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += char(std::tolower(static_cast<unsigned char>(c)));
            wasDash = false;
        } else if (!wasDash) {
            name += '-';
            wasDash = true;
        }
        // The limit counts the number prefix but not ".png": the name stops at 49 characters.
        if (name.size() > 48)
            break;
    }
    // A statement without letters or digits leaves just its number; the digits end this loop.
    while (name.back() == '-')
        name.pop_back();
    return name + ".png";
}

} // namespace

int playWithScreenshots(
    const std::string& file, const std::filesystem::path& folder, std::ostream& out, std::ostream& errors)
{
    std::ifstream in(file);
    if (!in) {
        errors << file << ": cannot be read\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::create_directories(folder);

    using namespace sim::scenario;
    // The panel is drawn here, so it measures its labels with the font it is drawn in.
    const gui::QtTextMeasurer measurer(gui::PanelAppearance::light().menuFont);
    sim::scenario::Machine machine;
    // The machine keeps a pointer, so the measurer is declared first and outlives it.
    machine.panelMeasurer = &measurer;
    std::unique_ptr<gui::ScreenCanvas> canvas;
    int failed = 0;
    try {
        const Script script(text.str());
        for (std::size_t i = 0; i < script.size(); ++i) {
            const auto& statement = script.statement(i);
            const Outcome outcome = script.run(i, machine);
            if (outcome.kind == Outcome::Kind::passed)
                out << "ok - " << statement.text << "\n";
            else if (outcome.kind == Outcome::Kind::failed) {
                out << "not ok - " << statement.text << ": " << outcome.detail << "\n";
                ++failed;
            } else
                out << "   " << statement.text << "\n";
            const auto lines = machine.logLines().records();
            for (std::size_t k = machine.logCursor; k < lines.size(); ++k)
                out << "      " << lines[k].subsystem << "[" << lines[k].category << "] " << lines[k].message << "\n";
            machine.logCursor = lines.size();

            // Statements before the world exists get no picture, but numbering follows the
            // statement's position, so the first file may be "02-".
            if (!machine.hasWorld())
                continue;
            // A canvas of its own for each picture: the panel follows the model only while it is drawn here, on this
            // thread, never from the simulated Mac's queues.
            auto* program = machine.program();
            canvas = std::make_unique<gui::ScreenCanvas>(machine.world(), program);
            canvas->show();
            canvas->snapshot().save(QString::fromStdString((folder / pictureName(i + 1, statement.text)).string()));
            canvas.reset();
        }
    } catch (const ScenarioError& error) {
        errors << file << ":" << error.line() << ": " << error.what() << "\n";
        return 2;
    }
    return failed > 0 ? 1 : 0;
}

} // namespace quarrow
