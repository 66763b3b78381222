// The tag pass that song identification runs on every file (type, tags,
// length) over a folder of 5,000 small tagged MP3s, with a warm cache.

#include "audio/CvnFormats.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FileCount = 5000;

std::string TextFrame(const std::string& id, const std::string& text) {
    return fixtures::Id3v2Frame(id, std::string(1, '\0') + text);
}

// An ID3v2.3 tag with padding, twelve 128 kbit/s frames and an ID3v1 tag.
std::string SmallMp3(int index) {
    constexpr size_t TagSize = 10 + 1024;
    constexpr uint8_t Genre = 0x11;
    const std::string n = std::to_string(index);
    const std::string frames =
        TextFrame("TIT2", "Song " + n) + TextFrame("TPE1", "Artist " + std::to_string(index % 97)) +
        TextFrame("TALB", "Album " + std::to_string(index % 301)) + TextFrame("TYER", "2004") +
        TextFrame("TCON", "Rock") + TextFrame("TRCK", std::to_string(index % 12 + 1));
    return fixtures::Id3v2Tag(TagSize, frames) + fixtures::Mp3Frames(12) +
           fixtures::Id3v1Block("Song " + n, "Artist", "Album", "2004", "", Genre);
}

class Folder {
public:
    Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-tagpass-XXXXXX";
        FPath = ::mkdtemp(pattern.data()) ? pattern : std::string();
        for (int i = 0; i < FileCount && !FPath.empty(); ++i) {
            FFiles.push_back(FPath + "/song" + std::to_string(i) + ".mp3");
            std::ofstream(FFiles.back(), std::ios::binary) << SmallMp3(i);
        }
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::vector<std::string>& Files() const { return FFiles; }

private:
    std::string FPath;
    std::vector<std::string> FFiles;
};

void TagPass(benchmark::State& state) {
    static const Folder folder; // made once: every run reads the same files, warm
    int64_t files = 0;
    int64_t totalLength = 0;
    for (auto _ : state) {
        for (const auto& file : folder.Files()) {
            TCvnFormats formats;
            formats.SetFileName(file);
            formats.ReadTags();
            formats.ReadLength();
            totalLength += formats.Detail()->SongLength();
        }
        files += static_cast<int64_t>(folder.Files().size());
    }
    benchmark::DoNotOptimize(totalLength);
    state.counters["files"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(TagPass)->Unit(benchmark::kMillisecond);
