#pragma once

// What the tests of the GStreamer engines share: the check that the plugins
// are there, a main window to own the RealAudio control, and counting what an
// engine raises.

#include "audio/CvnPlayKernelObject.h"
#include "platform/gst/GstAudioPipeline.h"
#include "support/WavFile.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace gst_fixtures {

// Fails the test, naming what to install, when GStreamer cannot make the
// elements: these tests must not pass by skipping.
#define ASSERT_GST_ELEMENTS(elements)                                                                        \
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake(elements))                                               \
        << "GStreamer elements missing: scripts/install-deps installs gstreamer1.0-plugins-ugly and "        \
           "gstreamer1.0-libav"

// A window to stand for the main window (starts the application object once).
std::unique_ptr<QWidget> NewMainForm();

// Counts an engine's OnPlayComplete and OnAfterOpen.
struct EngineEvents {
    explicit EngineEvents(TCvnPlayKernelObject& kernel);
    bool RunUntilComplete(std::chrono::milliseconds bound = corvane_test::kHangGuard);
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds bound = corvane_test::kHangGuard);
    // Runs what is still queued, to see that nothing more comes.
    void Settle(std::chrono::milliseconds time = std::chrono::milliseconds(50));

    int completions = 0;
    int afterOpens = 0;
};

// The largest sample of one channel.
int Peak(const corvane_test::WavFile& wav, int channel);

// Whether this process holds the file open (a descriptor in /proc/self/fd).
bool FileIsOpen(const std::string& path);

// A copy of a fixture with its bytes from `from` on replaced by junk.
std::string DamagedCopy(const std::string& fixture, size_t from, const std::string& extension);

} // namespace gst_fixtures
