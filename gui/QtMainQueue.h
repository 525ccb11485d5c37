#pragma once

#include <QObject>
#include <memory>

#include "platform/Runtime.h"

namespace quarrow::gui {

/** The main queue on the Qt event loop: tasks run on the thread of the application object, in submission order.
    Submitting is safe from any thread. Tasks still pending when the queue is destroyed never run. */
class QtMainQueue final : public Queue {
public:
    explicit QtMainQueue(QObject* context);
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    const std::string& label() const override { return name; }
    void async(std::function<void()> task) override;
    void asyncAfter(Duration delay, std::function<void()> task) override;

private:
    std::string name = "main";
    /// Owns the receiver object living on the event loop's thread; tasks die with it.
    std::unique_ptr<QObject> receiver;
};

} // namespace quarrow::gui
