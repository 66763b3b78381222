/*
 * Turns folder paths, counts, playback positions and lengths into short status texts and a 0..100
 * slider place, and slider and volume bar places back into engine values. The functions keep no
 * state between calls. The one-argument ScanPromptText finds the mount point and passes it to the
 * two-argument one, which cuts it off the path and names the first and last folders left.
 */
#include "ui/StatusTexts.h"

#include "audio/CvnPlayCore.h"
#include "core/CvnUtils.h"
#include "platform/LegacyText.h"
#include "platform/MountTable.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr int kSliderRange = 100;
// Time text has nothing for zero; the label shows the clock at its start.
constexpr const char* kNoTime = "00:00";

std::vector<std::string_view> FolderNames(std::string_view path) {
    std::vector<std::string_view> names;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        // Leading, doubled and trailing slashes make empty pieces, which are skipped: "/a//b/"
        // gives a and b.
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The part of folder below drive; folder itself when drive does not hold it.
std::string_view BelowDrive(std::string_view folder, std::string_view drive) {
    if (drive == "/" || drive.empty())
        return folder;
    // The match must end at a slash or at the folder's end, so "/mnt/usb" holds "/mnt/usb/Music"
    // but not "/mnt/usb2".
    if (folder.substr(0, drive.size()) == drive &&
        (folder.size() == drive.size() || folder[drive.size()] == '/'))
        return folder.substr(drive.size());
    return folder;
}

} // namespace

std::string ScanPromptText(const std::string& folder, const std::string& drive) {
    if (folder.empty())
        return {};
    const std::vector<std::string_view> names = FolderNames(BelowDrive(folder, drive));
    if (names.empty())
        return "PL: " + platform::LegacyToUtf8(drive.empty() ? "/" : drive);
    // A single folder is both first and last: Music alone shows as "PL: Music/ ... Music".
    return "PL: " + platform::LegacyToUtf8(names.front()) + "/ ... " + platform::LegacyToUtf8(names.back());
}

std::string ScanPromptText(const std::string& folder) {
    const platform::MountEntry* mount = platform::CurrentMounts()->MountOf(folder);
    return ScanPromptText(folder, mount != nullptr ? mount->MountPoint : std::string("/"));
}

std::string PickPromptText(size_t waiting) {
    return waiting == 0 ? std::string() : "FL: " + std::to_string(waiting);
}

int SeekSliderPosition(int64_t position, int64_t length) {
    if (length <= 0)
        return 0;
    // Position 250 of length 1000 gives 25; a position beyond the length is not clamped and gives
    // more than 100.
    return static_cast<int>(std::lround(double(position) / double(length) * kSliderRange));
}

std::string SeekPositionText(int64_t position, int64_t length, int32_t songLengthMs) {
    if (length <= 0)
        return std::string(kNoTime) + " | ";
    const double played = double(position) / double(length) * songLengthMs;
    const std::string text = MillisecondsToTimeText(static_cast<int32_t>(std::lround(played)));
    return (text.empty() ? kNoTime : text) + " | ";
}

int64_t SeekTargetPosition(int64_t length, int sliderPosition) {
    // Place 25 of length 1000 gives 250.
    return std::llround(double(length) * sliderPosition / kSliderRange);
}

int32_t VolumeBarToEngine(int barPosition, int32_t engineMin, int32_t engineMax) {
    if (barPosition <= 0)
        return 0;
    return TCvnPlayCore::Rescale(barPosition, 0, kSliderRange, engineMin, engineMax);
}
