#pragma once

#include "core/CvnComponent.h"

#include <functional>
#include <memory>
#include <vector>

// A handler of a notification, called with the sender it was registered with.
using TCvnNotifyEvent = std::function<void(void* sender)>;

// Something that can be fired; the base does nothing.
class TCvnEventObj {
public:
    TCvnEventObj() : FSender(this) {}
    virtual ~TCvnEventObj() = default;
    TCvnEventObj(const TCvnEventObj&) = delete;
    TCvnEventObj& operator=(const TCvnEventObj&) = delete;

    virtual void Fire() {}

    // The event object itself until set.
    void* Sender() const { return FSender; }
    void SetSender(void* sender) { FSender = sender; }

private:
    void* FSender;
};

// Calls its handler with its sender; without a handler firing does nothing.
class TCvnLocalEvent : public TCvnEventObj {
public:
    void Fire() override;

    const TCvnNotifyEvent& Handler() const { return FHandler; }
    void SetHandler(TCvnNotifyEvent handler) { FHandler = std::move(handler); }

private:
    TCvnNotifyEvent FHandler;
};

// The hub through which the library tells its listeners that files on disk
// changed during a scan. It carries no data: a handler asks the source.
// Handlers are registered on the user-interface thread before any scan starts
// and run on the thread that calls NotifyAll (the scan's walking thread), so
// one that touches the user interface posts a copy of what it needs.
class TCvnNotifyMan : public TCvnComponent {
public:
    // Registering the same sender and handler twice makes them fire twice;
    // there is no unregistering.
    void Register(void* sender, TCvnNotifyEvent handler);
    // Fires every registered event, first registered first.
    void NotifyAll();

    const std::vector<std::unique_ptr<TCvnLocalEvent>>& FileChanges() const { return FFileChanges; }

private:
    std::vector<std::unique_ptr<TCvnLocalEvent>> FFileChanges;
};
