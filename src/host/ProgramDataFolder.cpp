/*
 * Looks for the symbol set's order file in the installed data folder first, then beside the
 * executable, and gives the first folder that has it.
 */
#include "host/ProgramDataFolder.h"

#include "platform/Files.h"

namespace quarrow::ProgramDataFolder {

std::optional<std::string> symbolSetFolder(
    const Files& files, std::string_view executableFolder, std::string_view dataFromExecutable)
{
    if (executableFolder.empty())
        return std::nullopt;
    std::string base(executableFolder);
    // Stops at one character so that "/" survives; "/opt/bin//" becomes "/opt/bin".
    while (base.size() > 1 && base.ends_with('/'))
        base.pop_back();
    const std::string installed = dataFromExecutable.empty() ? base : base + "/" + std::string(dataFromExecutable);
    for (const auto& folder : {installed, base})
        if (files.exists(folder + "/symbol_order.plist"))
            return folder;
    return std::nullopt;
}

} // namespace quarrow::ProgramDataFolder
