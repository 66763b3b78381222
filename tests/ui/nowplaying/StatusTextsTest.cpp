/*
 * Checks the pure text and number helpers behind the playing display against fixed expected
 * values. Two tables of named cases feed parameterized tests for the scan prompt and the volume
 * mapping, while plain tests cover the pick prompt and the seek arithmetic. No state is shared, so
 * the tests can run in any order.
 */
#include "ui/nowplaying/StatusTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScanCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    const char* folder;
    const char* drive;
    const char* text;
};

class ScanPrompt : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanPrompt, ShowsFirstFolderBelowTheDriveAndTheLast) {
    EXPECT_EQ(ScanPromptText(GetParam().folder, GetParam().drive), GetParam().text);
}

// With a single level, first and last are the same folder, so music appears twice.
INSTANTIATE_TEST_SUITE_P(
    Folders, ScanPrompt,
    testing::Values(
        ScanCase{"Root", "/", "/", "PL: /"}, ScanCase{"OneLevel", "/music/", "/", "PL: music/ ... music"},
        ScanCase{"Deep", "/home/u/Music/Rock/Pop/", "/", "PL: home/ ... Pop"},
        ScanCase{"NoTrailingSlash", "/home/u/Music", "/", "PL: home/ ... Music"},
        ScanCase{"BelowAMountPoint", "/media/u/STICK/Rock/Pop", "/media/u/STICK", "PL: Rock/ ... Pop"},
        ScanCase{"TheMountPointItself", "/media/u/STICK/", "/media/u/STICK", "PL: /media/u/STICK"},
        ScanCase{"NoFolder", "", "/", ""}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(StatusTexts, PickPaneCountsWaitingFilesAndIsEmptyWithoutThem) {
    EXPECT_EQ(PickPromptText(0), "");
    EXPECT_EQ(PickPromptText(12), "FL: 12");
}

TEST(StatusTexts, SeekPositionScalesTheEntryLengthByTheEngineRatio) {
    EXPECT_EQ(SeekSliderPosition(750, 1000), 75);
    // 240000 ms * 750 / 1000 is 180000 ms, shown as 03:00.
    EXPECT_EQ(SeekPositionText(750, 1000, 4 * 60 * 1000), "03:00 | ");
    EXPECT_EQ(SeekSliderPosition(5, 0), 0) << "no length never divides";
    EXPECT_EQ(SeekPositionText(5, 0, 240000), "00:00 | ");
    EXPECT_EQ(SeekPositionText(0, 1000, 240000), "00:00 | ");
    // The way back from slider to engine: 50 percent of 3000 is 1500.
    EXPECT_EQ(SeekTargetPosition(3000, 50), 1500);
}

struct VolumeCase {
    const char* name;
    int bar;
    int32_t min, max;
    int32_t engine;
};

class VolumeBar : public testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeBar, MapsIntoTheEngineRange) {
    EXPECT_EQ(VolumeBarToEngine(GetParam().bar, GetParam().min, GetParam().max), GetParam().engine);
}

// Bar 0 gives 0 even where the range starts at 7000; bar 1 gives 7000 + 3000 / 100 = 7030. Half of
// 65535 is 32767.5, expected rounded up.
INSTANTIATE_TEST_SUITE_P(
    Engines, VolumeBar,
    testing::Values(VolumeCase{"Mp3Half", 50, 0, 100, 50}, VolumeCase{"WmaSilent", 0, 7000, 10000, 0},
                    VolumeCase{"WmaLowest", 1, 7000, 10000, 7030},
                    VolumeCase{"WmaFull", 100, 7000, 10000, 10000},
                    VolumeCase{"OggHalf", 50, 0, 65535, 32768}, VolumeCase{"RealFull", 100, 0, 99, 99}),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

} // namespace
