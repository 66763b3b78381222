// The tag pass that song identification runs on every file (type, tags,
// length), beside TagLib reading the same tags and length from the same files,
// on three MP3 collections: one with a 30-150 KB cover picture in every file,
// one without covers and a varied one with a cover in every fourth file. Each
// is laid out as a real one is: album folders of 100 songs, ID3v2.3 tags in
// Latin-1 or UTF-16 and ID3v2.4 tags in UTF-8, taggers' padding, Xing VBR
// headers in half the files, ID3v1 tags in two thirds, and several megabytes
// of audio each (sparse, so the collection costs no disk). The page cache is
// warm: the files were just written and every run reads them all. The pass and
// TagLib take turns over the collection; each reports its fastest turn.

#include "audio/CvnFormats.h"
#include "support/AudioFixtures.h"
#include "support/Id3v2TagBuilder.h"

#include <benchmark/benchmark.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int FolderCount = 12;
constexpr int SongsPerFolder = 100;
// A few minutes of 128 kbit/s audio, most of it a hole in the file.
constexpr uint64_t AudioBytes = 4'000'000;
constexpr int WrittenFramesAtEachEnd = 24;
// Turns each of the pass and TagLib takes over the collection.
constexpr int Turns = 15;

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

// Which files of a collection carry a cover: every one, every fourth, none.
enum class Covers { Every, Quarter, None };

bool HasCover(int index, Covers covers) {
    return covers == Covers::Every || (covers == Covers::Quarter && index % 4 == 0);
}

std::string Tag(int index, Covers covers, std::mt19937& random) {
    const auto encoding = static_cast<Encoding>(index % 3);
    const int major = encoding == Encoding::Utf8v24 ? 4 : 3;
    const std::string n = std::to_string(index);
    std::string frames = TextFrame("TIT2", "Song title " + n, encoding) +
                         TextFrame("TPE1", "Artist " + std::to_string(index / SongsPerFolder), encoding) +
                         TextFrame("TALB", "Album " + std::to_string(index / SongsPerFolder), encoding) +
                         TextFrame(major == 4 ? "TDRC" : "TYER", "2004", encoding) +
                         TextFrame("TCON", "Rock", encoding) +
                         TextFrame("TRCK", std::to_string(index % SongsPerFolder + 1), encoding);
    if (HasCover(index, covers))
        frames += Frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + Cover(random), major);
    const size_t padding = std::uniform_int_distribution<size_t>(256, 4096)(random);
    return id3v2_test::Tag(frames + std::string(padding, '\0'), major);
}

void WriteSong(const std::string& path, int index, Covers covers, std::mt19937& random) {
    const bool vbr = index % 2 == 0;
    const std::string head =
        Tag(index, covers, random) +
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
    explicit Collection(Covers covers) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-tagpass-XXXXXX";
        FPath = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::mt19937 random(39);
        for (int folder = 0; folder < FolderCount && !FPath.empty(); ++folder) {
            const std::string album = FPath + "/Album " + std::to_string(folder);
            std::filesystem::create_directory(album);
            for (int song = 0; song < SongsPerFolder; ++song) {
                FFiles.push_back(album + "/" + std::to_string(song + 1) + " Song.mp3");
                WriteSong(FFiles.back(), folder * SongsPerFolder + song, covers, random);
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

int64_t TagPassSong(const std::string& file) {
    TCvnFormats formats;
    formats.SetFileName(file);
    formats.ReadTags();
    formats.ReadLength();
    const TCvnSongData& song = *formats.Detail();
    return int64_t{song.SongLength()} +
           static_cast<int64_t>(song.SongName().size() + song.ArtistName().size() + song.AlbumName().size() +
                                song.Genres().size());
}

// The same reading through TagLib: the tags the pass keeps and the length.
int64_t TagLibSong(const std::string& file) {
    TagLib::MPEG::File mp3(file.c_str(), true, TagLib::AudioProperties::Average);
    const TagLib::Tag* tag = mp3.tag();
    const TagLib::AudioProperties* properties = mp3.audioProperties();
    if (tag == nullptr || properties == nullptr)
        return int64_t{0};
    return int64_t{properties->lengthInMilliseconds()} +
           static_cast<int64_t>(tag->title().to8Bit(true).size() + tag->artist().to8Bit(true).size() +
                                tag->album().to8Bit(true).size() + tag->genre().to8Bit(true).size());
}

// Seconds readSong takes over every file of the collection.
template <typename ReadSong>
double OneTurn(const Collection& collection, ReadSong readSong, int64_t& checksum) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& file : collection.Files())
        checksum += readSong(file);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The machine's load over the last minute, printed beside the figures.
double LoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// The pass and TagLib take turns over the collection, so that a busy moment
// of the machine slows both; each reports its fastest turn in files a second.
void PassBesideTagLib(benchmark::State& state, Covers covers) {
    const Collection collection(covers);
    const auto files = static_cast<double>(collection.Files().size());
    double pass = 1e9;
    double tagLib = 1e9;
    int64_t checksum = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < Turns; ++turn) {
            pass = std::min(pass, OneTurn(collection, TagPassSong, checksum));
            tagLib = std::min(tagLib, OneTurn(collection, TagLibSong, checksum));
        }
        state.SetIterationTime(pass);
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["pass_files/s"] = files / pass;
    state.counters["taglib_files/s"] = files / tagLib;
    state.counters["x_taglib"] = tagLib / pass;
    state.counters["load1"] = LoadAverage();
}

} // namespace

BENCHMARK_CAPTURE(PassBesideTagLib, CoverInEveryFile, Covers::Every)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PassBesideTagLib, NoCovers, Covers::None)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PassBesideTagLib, CoverInAQuarter, Covers::Quarter)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
