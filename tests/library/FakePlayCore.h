#pragma once

#include "library/center/PlayCoreControl.h"

#include <string>
#include <vector>

namespace corvane_test {

// Stands for the play core: plays nothing, notes its commands and the files
// it was told to play; Complete() reports the end of the song as an engine does.
class FakePlayCore : public PlayCoreControl {
public:
    std::string FileName() const override { return FFileName; }
    void SetFileName(const std::string& path) override { FFileName = path; }
    void Open() override { Write("open"); }
    void Close() override { Write("close"); }
    void Play() override {
        Write("play");
        if (!FFileName.empty())
            Played.push_back(FFileName.substr(FFileName.rfind('/') + 1));
    }
    void Stop() override { Write("stop"); }
    void Pause() override { Write("pause"); }
    void Resume() override { Write("resume"); }
    bool Shuffled() const override { return IsShuffled; }
    void SetShuffled(bool value) override { IsShuffled = value; }
    bool Repeated() const override { return IsRepeated; }
    void SetRepeated(bool value) override { IsRepeated = value; }
    bool PlayFailed() const override { return HasFailed; }
    void SetOnPlayComplete(CompleteEvent handler) override { FOnPlayComplete = std::move(handler); }

    void Complete() const { FOnPlayComplete(); }

    bool IsShuffled = false;
    bool IsRepeated = true;
    // What PlayFailed answers: set before Complete() to end a song as a failure.
    bool HasFailed = false;
    std::vector<std::string> Commands;
    // The names of the files it was told to play, in order.
    std::vector<std::string> Played;

private:
    void Write(const std::string& command) { Commands.push_back(command); }

    std::string FFileName;
    CompleteEvent FOnPlayComplete;
};

} // namespace corvane_test
