/*
 * Runs the registered handlers one after another, each with its own sender, before the notifying
 * call returns.
 */
#include "core/CvnNotifyMan.h"

void TCvnLocalEvent::Fire() {
    if (FHandler)
        FHandler(Sender());
}

void TCvnNotifyMan::Register(void* sender, TCvnNotifyEvent handler) {
    auto event = std::make_unique<TCvnLocalEvent>();
    event->SetSender(sender);
    event->SetHandler(std::move(handler));
    FFileChanges.push_back(std::move(event));
}

void TCvnNotifyMan::NotifyAll() {
    // A handler must not register another here: a growing vector would invalidate this loop's
    // iterators.
    for (const auto& event : FFileChanges)
        event->Fire();
}
