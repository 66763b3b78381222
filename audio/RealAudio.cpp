#include "audio/RealAudio.h"

#include "audio/CvnFormat.h"
#include "platform/ByteStream.h"
#include "platform/TextParsing.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int64_t kNsPerMs = 1000000;
// Metafiles are a few lines; anything longer is not one.
constexpr size_t kMaxMetafileBytes = 64 * 1024;

int32_t Milliseconds(int64_t ns) {
    return static_cast<int32_t>(std::min<int64_t>(ns / kNsPerMs, INT32_MAX));
}

bool IsMetafile(const std::string& path) {
    TCvnFormat format;
    format.SetExtension(FileExtension(path));
    return format.SongType() == TCvnSongType::mafRAM;
}

// A local path for one metafile entry; empty for network addresses. The
// names are joined as text: a path object per entry would split both into
// components only to join them again.
std::string LocalPathOfEntry(const std::string& entry, const std::string& folder) {
    if (entry.find("://") != std::string::npos) {
        const QUrl url(QString::fromStdString(entry));
        return url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
    }
    if (entry.starts_with('/') || folder.empty())
        return entry;
    return folder.ends_with('/') ? folder + entry : folder + "/" + entry;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

TRealAudio::TRealAudio(QObject* owner, const platform::PlaybackClock* clock,
                       std::vector<std::string> required)
    : QObject(owner), FPipeline(clock, std::move(required)) {
    FPipeline.OnPositionChanged = [this] {
        // Below the length until the end is reported, so the end comes once.
        const int32_t length = GetLength();
        RaisePositionChange(length > 0 ? std::min(GetPosition(), length - 1) : GetPosition(), length);
    };
    FPipeline.OnEnded = [this] { Ended(); };
}

std::vector<std::string> TRealAudio::RequiredElements() {
    return {"filesrc", "decodebin", "rmdemux", "audioconvert", "audioresample", "capsfilter", "appsink"};
}

void TRealAudio::SetSource(const std::string& value) {
    FSource = value;
    if (value.empty())
        FPipeline.Unload();
    else // a metafile naming nothing playable here plays like a broken clip
        FPipeline.Load(IsMetafile(value) ? LocalClipOfMetafile(value) : value);
}

std::string TRealAudio::LocalClipOfMetafile(const std::string& metafile) {
    const std::optional<std::string> text = platform::ReadWholeFile(metafile, kMaxMetafileBytes);
    if (!text)
        return {};
    return LocalClipOfMetafileText(*text, std::filesystem::path(metafile).parent_path());
}

std::string TRealAudio::LocalClipOfMetafileText(std::string_view text, const std::filesystem::path& folder) {
    for (const std::string_view line : platform::SplitLines(text)) {
        const std::string entry(platform::TrimBlanks(line));
        if (entry.empty() || entry[0] == '#')
            continue;
        std::string path = LocalPathOfEntry(entry, folder.native());
        if (!path.empty() && !IsMetafile(path) && IsRegularFile(path))
            return path;
    }
    return {};
}

void TRealAudio::DoPlay() {
    FPipeline.Play();
}

void TRealAudio::DoPause() {
    FPipeline.Pause();
}

void TRealAudio::DoResume() {
    FPipeline.Play();
}

void TRealAudio::DoStop() {
    FPipeline.Stop();
}

int32_t TRealAudio::GetPosition() const {
    return Milliseconds(FPipeline.PositionNs());
}

int32_t TRealAudio::GetLength() const {
    return Milliseconds(FPipeline.DurationNs());
}

void TRealAudio::SetPosition(int32_t position) {
    FPipeline.Seek(int64_t(position) * kNsPerMs);
}

void TRealAudio::SetVolume(int16_t volume) {
    FVolume = std::clamp<int16_t>(volume, 0, kMaxVolume);
    const auto gain = static_cast<uint32_t>(std::lrint(65535.0 * FVolume / kMaxVolume));
    FPipeline.SetVolume(gain | gain << 16);
}

// A clip that broke before its length was known still ends with lPos = lLen.
void TRealAudio::Ended() {
    const int32_t end = std::max({GetLength(), GetPosition(), 1});
    RaisePositionChange(end, end);
}

void TRealAudio::RaisePositionChange(int32_t position, int32_t length) {
    if (OnPositionChange)
        OnPositionChange(this, position, length);
}
