#pragma once

#include "ui/dialogs/CvnPrompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ui_test {

// Scripted answers to the window's questions, and a log of what was asked:
// "input: <prompt> [<default>]", "confirm: <question>", "message: <text>",
// "open: <title>", "told: <text>". An unscripted prompt is cancelled; confirmations answer
// ConfirmAnswer.
class FakePrompts : public TCvnPrompts {
public:
    std::optional<std::string> InputQuery(const std::string& prompt,
                                          const std::string& defaultText) override {
        Log.push_back("input: " + prompt + " [" + defaultText + "]");
        if (Inputs.empty())
            return std::nullopt;
        std::optional<std::string> answer = Inputs.front();
        Inputs.pop_front();
        return answer;
    }
    bool Confirm(const std::string& question) override {
        Log.push_back("confirm: " + question);
        return ConfirmAnswer;
    }
    void ShowMessage(const std::string& text) override { Log.push_back("message: " + text); }
    void Tell(const std::string& text) override { Log.push_back("told: " + text); }
    std::vector<std::string> OpenFiles(const TCvnOpenRequest& request) override {
        Log.push_back("open: " + request.Title);
        return OpenAnswer;
    }

    // Answers of the next input prompts in order; nullopt cancels one.
    std::deque<std::optional<std::string>> Inputs;
    bool ConfirmAnswer = false;
    std::vector<std::string> OpenAnswer;
    std::vector<std::string> Log;
};

} // namespace ui_test
