// The tag pass that song identification runs on every file (type, tags,
// length), beside TagLib reading the same tags and length from the same files.
// The collection is laid out as a real one is: 40 album folders of 100 songs,
// ID3v2.3 tags in Latin-1 or UTF-16 and ID3v2.4 tags in UTF-8, a cover
// picture in every fourth file, taggers' padding, Xing VBR headers in half
// the files, ID3v1 tags in two thirds, and several megabytes of audio each
// (sparse, so the collection costs no disk). The page cache is warm: the files
// were just written and every run reads them all.

#include "audio/CvnFormats.h"
#include "support/AudioFixtures.h"
#include "support/Id3v2TagBuilder.h"

#include <benchmark/benchmark.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int FolderCount = 40;
constexpr int SongsPerFolder = 100;
// A few minutes of 128 kbit/s audio, most of it a hole in the file.
constexpr uint64_t AudioBytes = 4'000'000;
constexpr int WrittenFramesAtEachEnd = 24;

enum class Encoding { Latin1v23, Utf16v23, Utf8v24 };

std::string Frame(const std::string& id, const std::string& data, int major) {
    return id3v2_test::Frame(id, data, major);
}

std::string TextFrame(const std::string& id, const std::string& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Latin1v23:
        return Frame(id, id3v2_test::Text(0, text), 3);
    case Encoding::Utf16v23:
        return Frame(id, id3v2_test::Text(1, id3v2_test::Utf16LeMark + id3v2_test::Utf16(text)), 3);
    case Encoding::Utf8v24:
        break;
    }
    return Frame(id, id3v2_test::Text(3, text), 4);
}

// JPEG-like bytes of a cover: a marker, then noise that does not compress.
std::string Cover(std::mt19937& random) {
    std::string picture = "\xFF\xD8\xFF\xE0";
    picture.resize(std::uniform_int_distribution<size_t>(30'000, 150'000)(random));
    for (size_t i = 4; i < picture.size(); ++i)
        picture[i] = static_cast<char>(random());
    return picture;
}

std::string Tag(int index, std::mt19937& random) {
    const auto encoding = static_cast<Encoding>(index % 3);
    const int major = encoding == Encoding::Utf8v24 ? 4 : 3;
    const std::string n = std::to_string(index);
    std::string frames = TextFrame("TIT2", "Song title " + n, encoding) +
                         TextFrame("TPE1", "Artist " + std::to_string(index / SongsPerFolder), encoding) +
                         TextFrame("TALB", "Album " + std::to_string(index / SongsPerFolder), encoding) +
                         TextFrame(major == 4 ? "TDRC" : "TYER", "2004", encoding) +
                         TextFrame("TCON", "Rock", encoding) +
                         TextFrame("TRCK", std::to_string(index % SongsPerFolder + 1), encoding);
    if (index % 4 == 0)
        frames += Frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + Cover(random), major);
    const size_t padding = std::uniform_int_distribution<size_t>(256, 4096)(random);
    return id3v2_test::Tag(frames + std::string(padding, '\0'), major);
}

void WriteSong(const std::string& path, int index, std::mt19937& random) {
    const bool vbr = index % 2 == 0;
    const std::string head =
        Tag(index, random) +
        (vbr ? fixtures::Mp3FrameWith("\xFF\xFB\x90\x64", fixtures::Mp3Frame128kLength, 36,
                                      fixtures::XingHeader(static_cast<uint32_t>(AudioBytes / 417)))
             : std::string()) +
        fixtures::Mp3Frames(WrittenFramesAtEachEnd);
    std::string tail = fixtures::Mp3Frames(WrittenFramesAtEachEnd);
    if (index % 3 != 2)
        tail +=
            fixtures::Id3v1Block("Song title " + std::to_string(index), "Artist", "Album", "2004", "", 17);
    std::ofstream file(path, std::ios::binary);
    file << head;
    file.seekp(static_cast<std::streamoff>(head.size() + AudioBytes));
    file << tail;
}

class Collection {
public:
    Collection() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-tagpass-XXXXXX";
        FPath = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::mt19937 random(39);
        for (int folder = 0; folder < FolderCount && !FPath.empty(); ++folder) {
            const std::string album = FPath + "/Album " + std::to_string(folder);
            std::filesystem::create_directory(album);
            for (int song = 0; song < SongsPerFolder; ++song) {
                FFiles.push_back(album + "/" + std::to_string(song + 1) + " Song.mp3");
                WriteSong(FFiles.back(), folder * SongsPerFolder + song, random);
            }
        }
    }
    ~Collection() {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    const std::vector<std::string>& Files() const { return FFiles; }

private:
    std::string FPath;
    std::vector<std::string> FFiles;
};

const Collection& SharedCollection() {
    static const Collection collection;
    return collection;
}

// Runs readSong over every file per iteration and reports files per second.
template <typename ReadSong> void EveryFile(benchmark::State& state, ReadSong readSong) {
    const Collection& collection = SharedCollection();
    int64_t files = 0;
    int64_t checksum = 0;
    for (auto _ : state) {
        for (const auto& file : collection.Files())
            checksum += readSong(file);
        files += static_cast<int64_t>(collection.Files().size());
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["files"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
}

void TagPass(benchmark::State& state) {
    EveryFile(state, [](const std::string& file) {
        TCvnFormats formats;
        formats.SetFileName(file);
        formats.ReadTags();
        formats.ReadLength();
        const TCvnSongData& song = *formats.Detail();
        return int64_t{song.SongLength()} +
               static_cast<int64_t>(song.SongName().size() + song.ArtistName().size() +
                                    song.AlbumName().size() + song.Genres().size());
    });
}

// The same reading through TagLib: the tags the pass keeps and the length.
void TagLibAnchor(benchmark::State& state) {
    EveryFile(state, [](const std::string& file) {
        TagLib::MPEG::File mp3(file.c_str(), true, TagLib::AudioProperties::Average);
        const TagLib::Tag* tag = mp3.tag();
        const TagLib::AudioProperties* properties = mp3.audioProperties();
        if (tag == nullptr || properties == nullptr)
            return int64_t{0};
        return int64_t{properties->lengthInMilliseconds()} +
               static_cast<int64_t>(tag->title().to8Bit(true).size() + tag->artist().to8Bit(true).size() +
                                    tag->album().to8Bit(true).size() + tag->genre().to8Bit(true).size());
    });
}

} // namespace

BENCHMARK(TagPass)->Unit(benchmark::kMillisecond);
BENCHMARK(TagLibAnchor)->Unit(benchmark::kMillisecond);
