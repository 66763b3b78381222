#include "library/handoffs/CvnPlayWithManager.h"

TCvnPlayWithManager::TCvnPlayWithManager() : TCvnPlayWithManager(std::make_unique<TCvnWinampAPI>()) {}

TCvnPlayWithManager::TCvnPlayWithManager(std::unique_ptr<TCvnWinampAPI> bridge)
    : FWinamp(std::make_unique<TCvnPlayWithWinamp>(this, std::move(bridge))), FCurrent(FWinamp.get()) {}

TCvnPlayWithManager::~TCvnPlayWithManager() = default;

void TCvnPlayWithManager::SetPlayWithType(TCvnPlayWithType type) {
    FPlayWithType = type;
    FCurrent = FWinamp.get();
    Close();
}

void TCvnPlayWithManager::Open(TCvnPlayWithBase::OpenDone done) {
    FCurrent->Open([this, done = std::move(done)](bool opened) {
        FOpened = opened;
        done(opened);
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

void TCvnPlayWithManager::Play() {
    if (!FOpened)
        return;
    FCurrent->SendFiles();
    FCurrent->Play();
}
