// The tag pass that song identification runs on every file (type, tags,
// length) over a folder of 5,000 small tagged MP3s, with a warm cache.

#include "audio/Formats.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FileCount = 5000;

// Takes bitsPerByte low bits at a time and fills the bytes from last to first. ID3v2.3 needs both
// widths: 1024 gives 00 00 04 00 with 8 bits, as in a frame header, and 00 00 08 00 with 7, as in
// the tag header, where each byte's top bit stays clear.
std::string BigEndian32(uint32_t value, int bitsPerByte) {
    std::string bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & ((1u << bitsPerByte) - 1));
        value >>= bitsPerByte;
    }
    return bytes;
}

// The size counts the leading zero byte, which marks the text as ISO-8859-1, so "Rock" is stored
// with size 5. The two zero bytes after the size are the frame's flags.
std::string TextFrame(const std::string& id, const std::string& text) {
    const std::string data = std::string(1, '\0') + text;
    return id + BigEndian32(static_cast<uint32_t>(data.size()), 8) + std::string(2, '\0') + data;
}

std::string Field(std::string text, size_t width) {
    text.resize(width, '\0');
    return text;
}

// An ID3v2.3 tag with padding, twelve 128 kbit/s frames and an ID3v1 tag.
std::string SmallMp3(int index) {
    const std::string n = std::to_string(index);
    std::string body = TextFrame("TIT2", "Song " + n) +
                       TextFrame("TPE1", "Artist " + std::to_string(index % 97)) +
                       TextFrame("TALB", "Album " + std::to_string(index % 301)) + TextFrame("TYER", "2004") +
                       TextFrame("TCON", "Rock") + TextFrame("TRCK", std::to_string(index % 12 + 1));
    body.resize(1024, '\0');
    std::string frame = "\xFF\xFB\x90\x64";
    // An unpadded Layer III frame at 128 kbit/s and 44.1 kHz takes 144 * 128000 / 44100 = 417
    // bytes, rounded down, and the next header must start right after it.
    frame.resize(417, '\0');
    // The zero bytes are added as a std::string because a plain literal would end at its first
    // zero. The size leaves out the ten bytes of the tag header.
    std::string bytes =
        "ID3\x03" + std::string(2, '\0') + BigEndian32(static_cast<uint32_t>(body.size()), 7) + body;
    for (int i = 0; i < 12; ++i)
        bytes += frame;
    // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the fixed size of an ID3v1 tag, which has to be
    // the last thing in the file.
    return bytes + "TAG" + Field("Song " + n, 30) + Field("Artist", 30) + Field("Album", 30) + "2004" +
           Field("", 30) + "\x11";
}

class Folder {
public:
    Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-tagpass-XXXXXX";
        // mkdtemp fills in the X's within pattern itself. When it fails the path stays empty, no
        // song is written and Files() is empty.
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
    // Keeps the compiler from treating the summed lengths as unused.
    benchmark::DoNotOptimize(totalLength);
    state.counters["files"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(TagPass)->Unit(benchmark::kMillisecond);
