#pragma once

#include <memory>

#include "sim/Finder.h"
#include "sim/Mac.h"
#include "sim/SimScripting.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"

namespace quarrow::test {

/** A simulated Mac running the program, assembled as the program is everywhere: a fresh `sim::Mac` (the world with
    Finder, its scripting and the other applications), and the program built on the world's platform (not launched;
    `launch` runs the launch sequence and whatever it started). Log lines are captured with private values shown. Tests
   and benchmarks share it. */
class SimulatedProgram {
public:
    SimulatedProgram()
    {
        world.logs().addSink(log);
        world.logs().setShowsPrivate(true);
    }
    SimulatedProgram(const SimulatedProgram&) = delete;
    SimulatedProgram& operator=(const SimulatedProgram&) = delete;

    /// Builds the program on the world as it stands (grants, windows, defaults) and launches it.
    sim::SimProgram& launch()
    {
        made = std::make_unique<sim::SimProgram>(world);
        made->launch();
        world.runUntilIdle();
        return *made;
    }
    /// The program; valid after `launch`.
    sim::SimProgram& program() { return *made; }

    sim::Mac mac;
    sim::World& world = mac.world();
    sim::Finder& finder = mac.finder();
    sim::SimScripting& scripting = mac.scripting();
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();

private:
    std::unique_ptr<sim::SimProgram> made;
};

} // namespace quarrow::test
