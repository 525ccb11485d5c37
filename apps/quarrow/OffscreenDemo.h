#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace quarrow {

/** Plays a scenario on a simulated Mac in virtual time, as the scenario runner does, and after each statement writes
    a picture of the Mac's screen (the real panel drawn in it) to `folder` as "NN-statement.png". Prints each
    statement, each expectation's result and the program's log lines. Needs a Qt application object. Answers 0 when
    every expectation passed, 1 when one failed, 2 when the file could not be played. */
int playWithScreenshots(
    const std::string& file, const std::filesystem::path& folder, std::ostream& out, std::ostream& errors);

} // namespace quarrow
