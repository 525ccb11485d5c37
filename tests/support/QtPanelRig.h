#pragma once

#include <QApplication>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gui/PanelAppearance.h"
#include "gui/PanelWindow.h"
#include "gui/QtPanel.h"
#include "gui/QtTextMeasurer.h"
#include "panel/PanelModel.h"
#include "platform/Screens.h"

namespace quarrow::testing {

/// One screen of the given size with a 25-point menu bar: where panels are placed and clamped.
class FixedScreens final : public Screens {
public:
    explicit FixedScreens(Size size = {1440, 900})
        : size(size)
    {
    }
    std::vector<Screen> screens() const override
    {
        return {{Rect(0, 0, size.width, size.height), Rect(0, 25, size.width, size.height - 25)}};
    }

private:
    Size size;
};

/// The Qt panel as the program builds it: a model measuring with the row font, on one screen, drawn by `QtPanel`.
struct QtPanelRig {
    FixedScreens screens;
    gui::QtTextMeasurer measurer{gui::PanelAppearance::light().menuFont};
    PanelModel model{PanelModel::Dependencies{measurer, &screens}};
    gui::QtPanel panel{model};

    gui::PanelWindow& window(std::size_t index = 0) { return *panel.window(index); }
    const PanelView& view(std::size_t index = 0) const { return model.snapshot().panels.at(index); }
};

inline PanelItem folder(std::string id, std::string title, std::optional<IconStyle> icon = IconStyle{"folder", {}})
{
    PanelFolder f;
    f.tooltip = std::string("/Users/me/").append(title);
    f.url = std::string("file://").append(f.tooltip).append("/");
    f.id = std::move(id);
    f.title = std::move(title);
    f.icon = std::move(icon);
    return PanelItem::folder(std::move(f));
}

inline PanelItem group(
    std::string id, std::string title, std::vector<PanelItem> children, std::optional<IconStyle> icon = std::nullopt)
{
    return PanelItem::group(PanelGroup{std::move(id), std::move(title), std::move(children), std::move(icon)});
}

/** `count` favorites in nested groups, as a large real collection looks: each top-level group holds five folders
    and two groups of ten, after a few top-level folders and a separator. */
inline std::vector<PanelItem> nestedFavorites(int count)
{
    // Texts are built by appending: the compiler's overlap check misfires on a literal plus a string.
    const auto text = [](std::initializer_list<std::string> parts) {
        std::string joined;
        for (const auto& part : parts)
            joined += part;
        return joined;
    };
    std::vector<PanelItem> items;
    int made = 0;
    auto next = [&](const std::string& prefix) {
        ++made;
        return folder(text({"f", std::to_string(made)}), text({prefix, " folder ", std::to_string(made)}));
    };
    for (int i = 0; i < 5 && made < count; ++i)
        items.push_back(next("Top"));
    items.push_back(PanelItem::separator("s0"));
    for (int g = 0; made < count; ++g) {
        const std::string name = text({"Project ", std::to_string(g)});
        std::vector<PanelItem> children;
        for (int i = 0; i < 5 && made < count; ++i)
            children.push_back(next(name));
        for (int sub = 0; sub < 2 && made < count; ++sub) {
            const std::string part = text({name, " part ", std::to_string(sub)});
            std::vector<PanelItem> inner;
            for (int i = 0; i < 10 && made < count; ++i)
                inner.push_back(next(part));
            children.push_back(group(text({"g", std::to_string(g), ".", std::to_string(sub)}), part, std::move(inner)));
        }
        items.push_back(group(text({"g", std::to_string(g)}), name, std::move(children)));
    }
    return items;
}

} // namespace quarrow::testing
