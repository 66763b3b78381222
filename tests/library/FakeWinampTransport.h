#pragma once

#include "platform/WinampTransport.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvane_test {

// Stands for the outside player: answers the bridge's messages from a table
// and records every message, in order, as text ("user 0 101", "command 40047",
// "copydata 100 /a.mp3").
class FakeWinampTransport : public platform::WinampTransport {
public:
    bool FindPlayer() override {
        ++Looks;
        if (AbsentFromLook > 0 && Looks >= AbsentFromLook)
            return false;
        return Present || (PresentFromLook > 0 && Looks >= PresentFromLook);
    }
    std::optional<int64_t> SendUserMessage(int64_t wParam, int64_t lParam) override {
        Sent.push_back("user " + std::to_string(wParam) + " " + std::to_string(lParam));
        if (!Reachable)
            return std::nullopt;
        const auto answer = Answers.find({wParam, lParam});
        return answer == Answers.end() ? 0 : answer->second;
    }
    bool SendCommand(int commandId) override {
        Sent.push_back("command " + std::to_string(commandId));
        return Reachable;
    }
    bool SendCopyData(int kind, const void* data, std::size_t length) override {
        const auto* bytes = static_cast<const char*>(data);
        Sent.push_back("copydata " + std::to_string(kind) + " " +
                       std::string(bytes, length > 0 ? length - 1 : 0));
        LastCopyData.assign(bytes, length);
        BlockAfterCopy.assign(bytes, 16384);
        return Reachable;
    }
    bool StartPlayer(const std::string& program) override {
        Started.push_back(program);
        return StartSucceeds;
    }

    // Only the messages that change the player (not the questions about version).
    std::vector<std::string> Actions() const {
        std::vector<std::string> actions;
        for (const auto& message : Sent)
            if (message != "user 0 0")
                actions.push_back(message);
        return actions;
    }

    bool Present = true;
    int PresentFromLook = 0; // >0: the player appears at this look
    int AbsentFromLook = 0;  // >0: the player is gone from this look on
    bool Reachable = true;
    bool StartSucceeds = true;
    std::map<std::pair<int64_t, int64_t>, int64_t> Answers = {{{0, 0}, 0x2091}};
    std::vector<std::string> Sent;
    std::vector<std::string> Started;
    std::string LastCopyData;
    std::string BlockAfterCopy;
    int Looks = 0;
};

} // namespace corvane_test
