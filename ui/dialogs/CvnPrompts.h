#pragma once

#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

// What an open-file prompt asks for.
struct TCvnOpenRequest {
    std::string Title;
    // A Qt filter: "Description (*.a *.b);;Other (*.c)"; patterns match in any case.
    std::string Filter;
    bool Multiple = false;
};

// The questions the main window puts to the user. Every prompt is captioned
// "Corvane Jukebox". The program asks through Qt's dialogs (TCvnQtPrompts);
// tests give scripted answers.
class TCvnPrompts {
public:
    static constexpr const char* Caption = "Corvane Jukebox";

    virtual ~TCvnPrompts() = default;
    // A one-line text prompt with a default; nothing when cancelled.
    virtual std::optional<std::string> InputQuery(const std::string& prompt,
                                                  const std::string& defaultText) = 0;
    // A Yes/No question; true only for Yes.
    virtual bool Confirm(const std::string& question) = 0;
    // A message with an OK button only, for a request that was refused.
    virtual void ShowMessage(const std::string& text) = 0;
    // A message beside the window that nothing waits for: the program goes
    // on, and an exit does not wait for it to be closed.
    virtual void Tell(const std::string& text) = 0;
    // Existing files the user picked (full paths, file-name bytes); empty when cancelled.
    virtual std::vector<std::string> OpenFiles(const TCvnOpenRequest& request) = 0;
};

// The prompts as Qt dialogs over the window.
class TCvnQtPrompts : public TCvnPrompts {
public:
    explicit TCvnQtPrompts(QWidget* parent) : FParent(parent) {}

    std::optional<std::string> InputQuery(const std::string& prompt, const std::string& defaultText) override;
    bool Confirm(const std::string& question) override;
    void ShowMessage(const std::string& text) override;
    void Tell(const std::string& text) override;
    std::vector<std::string> OpenFiles(const TCvnOpenRequest& request) override;

    // The open dialog as OpenFiles shows it: Qt's own dialog (the desktop's
    // dialogs match filters case-sensitively), files that must exist.
    static void SetUpOpenDialog(QFileDialog& dialog, const TCvnOpenRequest& request);

private:
    QWidget* FParent;
};
