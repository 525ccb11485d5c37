#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/NotificationCenter.h"

namespace quarrow {

/** The views that want to hear of a model's changes: each is told until its token is dropped. Main queue only; an
    observer may drop its own token or add others while it is told. */
class ChangeObservers final {
public:
    [[nodiscard]] std::unique_ptr<ObservationToken> add(std::function<void()> observer)
    {
        auto shared = std::make_shared<std::function<void()>>(std::move(observer));
        list.push_back(shared);
        return std::make_unique<Token>(std::move(shared));
    }

    /// Tells every observer still there, in the order they came.
    void notify()
    {
        std::erase_if(list, [](const auto& each) { return each.expired(); });
        const auto current = list;
        for (const auto& each : current)
            if (auto observer = each.lock())
                (*observer)();
    }

private:
    class Token final : public ObservationToken {
    public:
        explicit Token(std::shared_ptr<std::function<void()>> observer)
            : observer(std::move(observer))
        {
        }

    private:
        std::shared_ptr<std::function<void()>> observer;
    };

    std::vector<std::weak_ptr<std::function<void()>>> list;
};

} // namespace quarrow
