#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

class Files;

/** Where the program finds the files it is installed with, from the folder its executable runs from. */
namespace ProgramDataFolder {

/** The folder holding the symbol set's catalogue files ("symbol_order.plist" and "symbol_search.plist") for an
    executable in `executableFolder`: `dataFromExecutable` taken from that folder (where an installed program keeps
    its data, "../share/quarrow" beside "bin"), else that folder itself (where the build puts them beside the
    executable). Absent when neither holds the order file. */
std::optional<std::string> symbolSetFolder(
    const Files& files, std::string_view executableFolder, std::string_view dataFromExecutable);

} // namespace ProgramDataFolder

} // namespace quarrow
