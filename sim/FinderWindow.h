#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/Finder.h"
#include "sim/GoToSheet.h"

// Finder's own records, shared by the files that make up the Finder model.
namespace quarrow::sim {

struct Finder::SidebarRow {
    std::string text;
    bool isHeader = false;
    std::optional<FinderTarget> target;
};

struct Finder::Window {
    std::string id;
    FinderTarget target;
    FinderView view = FinderView::list;
    bool hasDocument = true;
    std::weak_ptr<ElementNode> root;
    std::weak_ptr<ElementNode> outline;
    std::weak_ptr<ElementNode> content;
    std::vector<std::pair<std::weak_ptr<ElementNode>, SidebarRow>> rows;
    std::unique_ptr<GoToSheet> goTo;
};

} // namespace quarrow::sim
