/*
 * Plays the user's part at prompts: requests for text, confirmation or files are logged in Asked
 * and answered from the front of their own queue. A test fills the queues before the action and
 * reads Asked afterwards. Only the order within one kind of prompt matters, as the queues are
 * independent. Messages are logged but use up no answer.
 */
#pragma once

#include "ui/dialogs/CvnPrompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ui_test {

// Answers the window's prompts from a script and records what was asked. An
// unscripted prompt is cancelled (and a confirmation answered No).
class ScriptedPrompts : public TCvnPrompts {
public:
    std::optional<std::string> InputQuery(const std::string& prompt,
                                          const std::string& defaultText) override {
        Asked.push_back(prompt + " [" + defaultText + "]");
        // Take wraps an already optional entry: an empty outer value means the script ran out, an
        // empty inner one is a scripted cancel, and both reach the caller as nullopt.
        return Take(Texts).value_or(std::nullopt);
    }
    bool Confirm(const std::string& question) override {
        Asked.push_back(question);
        return Take(Answers).value_or(false);
    }
    void ShowMessage(const std::string& text) override { Asked.push_back(text); }
    void Tell(const std::string& text) override { Asked.push_back(text); }
    std::vector<std::string> OpenFiles(const TCvnOpenRequest& request) override {
        Asked.push_back(request.Title);
        return Take(Files).value_or(std::vector<std::string>{});
    }

    std::deque<std::optional<std::string>> Texts;
    std::deque<bool> Answers;
    std::deque<std::vector<std::string>> Files;
    std::vector<std::string> Asked;

private:
    template <typename T> static std::optional<T> Take(std::deque<T>& script) {
        if (script.empty())
            return std::nullopt;
        T answer = std::move(script.front());
        script.pop_front();
        return answer;
    }
};

} // namespace ui_test
