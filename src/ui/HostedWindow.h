#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quarrow {

/** The owner of one of the program's standard windows and its content view: the window is made on first use and kept
    for the run; showing it again while it is open brings it forward with the view as it is, while a window that was
    closed gets a fresh view (so its state starts over). Main queue only. */
template <class View> class HostedWindow final {
public:
    /// Where the window lives: whether it shows now, and showing it in front as key window with a content.
    struct Host {
        std::function<bool()> isShown;
        std::function<void(View&)> show;
    };

    HostedWindow(std::string title, std::function<std::unique_ptr<View>()> makeView, Host host)
        : windowTitle(std::move(title))
        , makeView(std::move(makeView))
        , host(std::move(host))
    {
    }
    HostedWindow(const HostedWindow&) = delete;
    HostedWindow& operator=(const HostedWindow&) = delete;

    const std::string& title() const { return windowTitle; }
    /// The content while there is a window; null before the first `show`.
    View* view() const { return content.get(); }

    /// Makes the window with a view the first time; gives a closed window a fresh view; then shows it in front.
    void show()
    {
        if (!content || !host.isShown || !host.isShown()) {
            // The fresh view takes over before the old one goes, so the window never shows a view that is gone.
            auto fresh = makeView();
            if (host.show)
                host.show(*fresh);
            content = std::move(fresh);
            return;
        }
        if (host.show)
            host.show(*content);
    }

    /// Drops the view; the next `show` makes a fresh one.
    void reset() { content.reset(); }

private:
    std::string windowTitle;
    std::function<std::unique_ptr<View>()> makeView;
    Host host;
    std::unique_ptr<View> content;
};

} // namespace quarrow
