#pragma once

// The decoder kit in tests: the statically linked kit bound by name as the
// program binds the shared one, a recording message box, and notifications
// made up as the kit posts them.

#include "audio/xaudio/XAKitLoader.h"
#include "audio/xaudio/XAPlayer.h"
#include "platform/decoderkit/DecoderKit.h"

#include <map>
#include <string>
#include <vector>

namespace fixtures {

// Installed while it lives. Entry points may be hidden or replaced.
class StaticKitScope : public TXAKitLoader {
public:
    StaticKitScope();
    ~StaticKitScope() override;

    void Hide(const std::string& name) { FReplaced[name] = nullptr; }
    void Replace(const std::string& name, void* address) { FReplaced[name] = address; }

    void* Load(const std::string& path) override;
    void* Symbol(void* handle, const char* name) override;
    void Unload(void*) override { ++unloads; }

    std::vector<std::string> loadedPaths;
    int unloads = 0;

private:
    std::map<std::string, void*> FReplaced;
};

class RecordingMessageBox : public TXAMessageBox {
public:
    RecordingMessageBox() { SetXAMessageBox(this); }
    ~RecordingMessageBox() override { SetXAMessageBox(nullptr); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowInformation(const std::string& text) override { information.push_back(text); }

    std::vector<std::string> errors;
    std::vector<std::string> information;
};

// Hands the player a notification as the kit posts it.
void Notify(TXAPlayer& player, int code, uint32_t a, uint32_t b = 0, uint32_t c = 0,
            uint32_t inputSerial = 0);

} // namespace fixtures
