#include "platform/gst/RealMediaLayout.h"

#include "support/RealMediaClip.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace corvane_test;

namespace {

constexpr uint64_t kHeaderBytes = 259; // the AC-3 fixture's headers
constexpr uint64_t kPacketBytes = 204; // one 48 ms packet

std::optional<platform::RealMediaLayout> LayoutOf(const std::string& bytes) {
    platform::MemoryByteStream stream(bytes);
    return platform::ReadRealMediaLayout(stream);
}

std::string Clip(unsigned seconds) {
    return LongRealMediaClip(ReadFile(DataPath("audio/tone-ac3.rm")), seconds);
}

} // namespace

// Every packet of the clip is an audio keyframe: one is kept per quarter
// second, and a position resumes at the last one at or before it.
TEST(RealMediaLayout, KeepsAKeyframeAQuarterSecondAndResumesAtOrBeforeThePosition) {
    const std::optional<platform::RealMediaLayout> layout = LayoutOf(Clip(60));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->headerBytes, kHeaderBytes);
    ASSERT_GT(layout->resumes.size(), 200u);
    EXPECT_EQ(layout->resumes.front().offset, kHeaderBytes);
    for (size_t i = 1; i < layout->resumes.size(); ++i) {
        const auto& resume = layout->resumes[i];
        EXPECT_GE(resume.timeMs, layout->resumes[i - 1].timeMs + 250);
        EXPECT_LT(resume.timeMs, layout->resumes[i - 1].timeMs + 250 + 48);
        EXPECT_EQ(resume.offset, kHeaderBytes + resume.timeMs / 48 * kPacketBytes);
    }
    struct Case {
        uint32_t positionMs;
        uint32_t resumeMs;
    } cases[] = {{0, 0}, {287, 0}, {288, 288}, {500, 288}, {60479, layout->resumes.back().timeMs}};
    for (const Case& c : cases)
        EXPECT_EQ(layout->ResumeFor(c.positionMs).timeMs, c.resumeMs) << c.positionMs;
}

// Files it cannot help with are left to the demuxer; damaged packets end the
// walk where they begin.
TEST(RealMediaLayout, RefusesOtherAndIndexedFilesAndStopsAtDamage) {
    const std::string clip = Clip(10);
    std::string indexed = clip;
    indexed[18 + 38 + 3] = 1; // the properties' index offset
    std::string zeroLength = clip;
    zeroLength[kHeaderBytes + 100 * kPacketBytes + 2] = 0;
    zeroLength[kHeaderBytes + 100 * kPacketBytes + 3] = 0;
    EXPECT_FALSE(LayoutOf(ReadFile(DataPath("audio/tone.wma"))));
    EXPECT_FALSE(LayoutOf(indexed));
    EXPECT_FALSE(LayoutOf(clip.substr(0, kHeaderBytes - 1)));
    EXPECT_FALSE(LayoutOf(std::string(".RMF") + std::string(200, '\0')));
    const auto cut = LayoutOf(clip.substr(0, kHeaderBytes + 30 * kPacketBytes + 5));
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->resumes.back().timeMs, 30 * 48u);
    const auto damaged = LayoutOf(zeroLength);
    ASSERT_TRUE(damaged);
    EXPECT_LT(damaged->resumes.back().timeMs, 100 * 48u);
}
