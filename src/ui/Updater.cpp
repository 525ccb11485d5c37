/*
 * Passes the user's check requests on to the update service and mirrors its can-check state. The
 * service's observer reads that state on whatever queue it is called on, and a main-queue task
 * stores it and tells the listeners.
 */
#include "ui/Updater.h"

#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/UpdateService.h"

namespace quarrow {

Updater::Updater(UpdateService* service, Queue& mainQueue)
    : service(service)
{
    if (!service)
        return;
    service->start();
    // Stored directly, since nobody can be listening during construction; later values go through
    // `setCanCheck`.
    checkable = service->canCheckForUpdates();
    // Changes may arrive on any queue: read the current value there, assign it on the main queue.
    observation = service->observeCanCheckForUpdates([service, &mainQueue, watched = lifetime.watch(), this](bool) {
        const bool value = service->canCheckForUpdates();
        mainQueue.async([watched, this, value] {
            if (watched.lock())
                setCanCheck(value);
        });
    });
}

Updater::~Updater()
{
    lifetime.end();
    observation.reset();
}

void Updater::checkForUpdates()
{
    if (service)
        service->checkForUpdates();
}

bool Updater::automaticallyChecksForUpdates() const
{
    return service && service->automaticallyChecksForUpdates();
}

void Updater::setAutomaticallyChecksForUpdates(bool on)
{
    if (service)
        service->setAutomaticallyChecksForUpdates(on);
}

void Updater::setCanCheck(bool value)
{
    if (value == checkable)
        return;
    // Stored before the callbacks run, so a listener that asks `canCheck` gets the new value.
    checkable = value;
    if (onCanCheckChange)
        onCanCheckChange();
    observers.notify();
}

} // namespace quarrow
