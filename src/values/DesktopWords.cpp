#include "values/DesktopWords.h"

#include "platform/Localization.h"

namespace quarrow {

DesktopWords DesktopWords::linuxDesktop(std::string fileManager)
{
    DesktopWords words;
    words.family = Family::freedesktop;
    words.fileManager = std::move(fileManager);
    words.systemName = "Linux";
    // As the file managers name the root folder in their sidebars.
    words.rootFolder = "File System";
    words.hasUpdates = false;
    words.canResetPermissions = false;
    return words;
}

std::string DesktopWords::fileManagerNoun(const Localizer& localizer) const
{
    return fileManager.empty() ? localizer.text("your file manager") : fileManager;
}

std::string DesktopWords::fileManagerLabel(const Localizer& localizer) const
{
    return fileManager.empty() ? localizer.text("File manager") : fileManager;
}

} // namespace quarrow
