#include "library/handoffs/CvnPlayWithManager.h"

namespace {

// A bridge made already, handed to the worker as it asks for one.
TCvnPlayWithWorker::BridgeFactory Made(std::unique_ptr<TCvnWinampAPI> bridge) {
    auto held = std::make_shared<std::unique_ptr<TCvnWinampAPI>>(std::move(bridge));
    return [held] { return std::move(*held); };
}

} // namespace

// The bridge and its bus connection are made on the worker, so the window
// thread never waits on the bus.
TCvnPlayWithManager::TCvnPlayWithManager()
    : FWinamp(std::make_unique<TCvnPlayWithWinamp>(this, [] { return std::make_unique<TCvnWinampAPI>(); })),
      FCurrent(FWinamp.get()) {}

TCvnPlayWithManager::TCvnPlayWithManager(std::unique_ptr<TCvnWinampAPI> bridge)
    : FWinamp(std::make_unique<TCvnPlayWithWinamp>(this, Made(std::move(bridge)))), FCurrent(FWinamp.get()) {}

TCvnPlayWithManager::~TCvnPlayWithManager() = default;

void TCvnPlayWithManager::SetPlayWithType(TCvnPlayWithType type) {
    FPlayWithType = type;
    FCurrent = FWinamp.get();
    Close();
}

void TCvnPlayWithManager::Open(TCvnPlayWithBase::OpenDone done) {
    FCurrent->Open([this, done = std::move(done)](TWLaunch launched) {
        FOpened = launched == TWLaunch::wlRunning;
        done(launched);
    });
}

void TCvnPlayWithManager::Close() {
    FOpened = false;
}

void TCvnPlayWithManager::Clear() {
    if (FOpened)
        FCurrent->Clear();
}

TCvnPlayWithFileItem* TCvnPlayWithManager::AddFile() {
    return FOpened ? FCurrent->AddFile() : nullptr;
}

void TCvnPlayWithManager::Play(TCvnPlayWithBase::PlayDone done) {
    if (!FOpened) {
        done({});
        return;
    }
    FCurrent->SendFiles();
    FCurrent->Play(std::move(done));
}
