/*
 * Gives the audio engine tests a Qt application with a window, a counter hooked to two callbacks
 * of an engine, and helpers that look into files or damage them. Waiting goes through the shared
 * test UI, whose condition reads the counts the callbacks raise.
 */
#include "GstFixtures.h"

#include "support/TestEnvironment.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace corvane_test;

namespace gst_fixtures {

// QApplication keeps references to argc and argv, so they are statics that live as long as it
// does. It must exist before the first QWidget is made.
std::unique_ptr<QWidget> NewMainForm() {
    static int argc = 1;
    static char name[] = "audio_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return std::make_unique<QWidget>();
}

// The callbacks hold this and stay set on the kernel, so the counter must outlive the last event
// the kernel raises.
EngineEvents::EngineEvents(TCvnPlayKernelObject& kernel) {
    kernel.OnPlayComplete = [this, &kernel](TCvnPlayKernelObject* sender) {
        EXPECT_EQ(sender, &kernel);
        ++completions;
    };
    kernel.OnAfterOpen = [this](TCvnPlayKernelObject*) { ++afterOpens; };
}

bool EngineEvents::RunUntilComplete(std::chrono::milliseconds bound) {
    return RunUntil([this] { return completions > 0; }, bound);
}

bool EngineEvents::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    return TestUi().RunUntil(done, bound);
}

void EngineEvents::Settle(std::chrono::milliseconds time) {
    TestUi().RunUntil([] { return false; }, time);
}

int Peak(const WavFile& wav, int channel) {
    return wav.Peak(channel);
}

bool FileIsOpen(const std::string& path) {
    // The links in /proc/self/fd name resolved paths, so the wanted path is resolved too. A path
    // that does not exist makes canonical throw.
    const std::filesystem::path wanted = std::filesystem::canonical(path);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error) == wanted)
            return true;
    return false;
}

std::string DamagedCopy(const std::string& fixture, size_t from, const std::string& extension) {
    std::string bytes = ReadFile(DataPath("audio/" + fixture));
    for (size_t i = from; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) ^ 0x5A);
    const std::string path = MakeTempFolder() + "damaged" + extension;
    WriteFile(path, bytes);
    return path;
}

} // namespace gst_fixtures
