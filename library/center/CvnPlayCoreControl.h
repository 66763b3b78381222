/*
 * Passes each call of the play core interface straight on to one TCvnPlayCore held by value, so
 * shuffle, repeat and the failure flag live in the core and nothing is cached here that could
 * drift from it.
 */
#pragma once

#include "audio/CvnPlayCore.h"
#include "library/center/PlayCoreControl.h"

#include <string>

// The play core behind the media center's interface: the program's engines,
// or the engines a factory makes (tests), with their volume and position.
// User-interface thread only.
class TCvnPlayCoreControl : public PlayCoreControl {
public:
    explicit TCvnPlayCoreControl(TCvnPlayCore::TEngineFactory factory = TCvnPlayCore::ProgramEngine)
        : FCore(std::move(factory)) {}

    // Points into this object: it stays valid only as long as the control does, and the caller
    // must not delete it.
    TCvnPlayCore* Core() override { return &FCore; }
    std::string FileName() const override { return FCore.FileName(); }
    void SetFileName(const std::string& path) override { FCore.SetFileName(path); }
    void Open() override { FCore.Open(); }
    void Close() override { FCore.Close(); }
    void Play() override { FCore.Play(); }
    void Stop() override { FCore.Stop(); }
    void Pause() override { FCore.Pause(); }
    void Resume() override { FCore.Resume(); }
    bool Shuffled() const override { return FCore.Shuffled(); }
    bool Repeated() const override { return FCore.Repeated(); }
    void SetShuffled(bool value) override { FCore.SetShuffled(value); }
    void SetRepeated(bool value) override { FCore.SetRepeated(value); }
    bool PlayFailed() const override { return FCore.PlayFailed(); }
    // The core reports which kernel object ended, but the interface's event takes no argument, so
    // the lambda drops it and owns the handler it calls.
    void SetOnPlayComplete(CompleteEvent handler) override {
        FCore.SetOnPlayComplete([handler = std::move(handler)](TCvnPlayKernelObject*) { handler(); });
    }

private:
    TCvnPlayCore FCore;
};
