#pragma once

#include <string>
#include <string_view>

#include "context/Detection.h"
#include "values/Place.h"

namespace quarrow {

/** Moves the clicked window to a picked folder or place. The click router calls these on its accessibility queue,
    one at a time, after the panel has closed; they may block on other applications for as long as their own
    deadlines allow. A failure is logged, never shown. */
class Navigator {
public:
    virtual ~Navigator() = default;
    /// Shows the folder of the directory file URL `url` in the window `target` describes.
    virtual void navigateToFolder(const std::string& url, const Detection::Result& target) = 0;
    /// Shows the special place in the window `target` describes.
    virtual void navigateToPlace(const Place& place, const Detection::Result& target) = 0;
};

namespace Navigation {

/** Whether two file URLs name the same folder: their standardized, percent-decoded paths are equal, one trailing
    "/" aside. Text that is not a file URL is compared as given. */
bool isSameFolder(std::string_view a, std::string_view b);

} // namespace Navigation
} // namespace quarrow
