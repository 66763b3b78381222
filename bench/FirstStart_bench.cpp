// A first start on a real-sized collection: 20,000 tagged MP3s in 1,500
// artist folders (ID3v2 text in Latin-1, UTF-16 and GBK, some with cover
// pictures, some untagged), warm in the cache. What is timed is what a first
// start waits for: the scanner's walk of the collection, which puts every
// file in the library (reading its playing time), then the identification of
// every file (song getter, ResolveArtistAlbum, FindSongId or AddSong) and one
// SaveLibrary.

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/center/CvnSongGetter.h"
#include "library/FakePlayCore.h"
#include "library/PickRound.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FileCount = 20000;
constexpr int ArtistCount = 1500;
constexpr int SongsPerAlbum = 10;

// Two GBK-encoded words, one of them also valid UTF-8 (远夜 and 中文).
const std::string GbkWords[] = {"\xD4\xB6\xD2\xB9", "\xD6\xD0\xCE\xC4"};

enum class TagKind { Latin1, Utf16, Gbk, Untagged };

TagKind KindOf(int index) {
    switch (index % 20) {
    case 0:
        return TagKind::Untagged;
    case 1:
    case 2:
        return TagKind::Gbk;
    case 3:
    case 4:
    case 5:
    case 6:
        return TagKind::Utf16;
    default:
        return TagKind::Latin1;
    }
}

std::string Utf16Text(const std::string& ascii) {
    std::string text = "\x01\xFF\xFE";
    for (char c : ascii)
        text += std::string{c, '\0'};
    return text;
}

std::string TextFrame(const std::string& id, TagKind kind, const std::string& text) {
    return fixtures::Id3v2Frame(id, kind == TagKind::Utf16 ? Utf16Text(text) : std::string(1, '\0') + text);
}

// A picture frame: encoding, MIME type, picture type, description, and bytes
// that stand for a 16 KB JPEG (the reader skips them).
std::string CoverFrame() {
    return fixtures::Id3v2Frame("APIC",
                                std::string("\0image/jpeg\0\x03\0", 14) + std::string(16 * 1024, 'J'));
}

std::string Mp3File(int index) {
    const int artist = index % ArtistCount;
    const int album = index / (ArtistCount * SongsPerAlbum);
    const TagKind kind = KindOf(index);
    const std::string frames = fixtures::Mp3Frames(8);
    if (kind == TagKind::Untagged)
        return frames;
    const bool gbk = kind == TagKind::Gbk;
    const std::string title =
        gbk ? GbkWords[index % 2] + std::to_string(index) : "Song " + std::to_string(index);
    const std::string artistName =
        gbk ? GbkWords[artist % 2] + std::to_string(artist) : "Artist " + std::to_string(artist);
    const std::string albumName = "Album " + std::to_string(album);
    std::string body = TextFrame("TIT2", kind, title) + TextFrame("TPE1", kind, artistName) +
                       TextFrame("TALB", kind, albumName) +
                       TextFrame("TYER", kind, std::to_string(1990 + album)) +
                       TextFrame("TRCK", kind, std::to_string(index % SongsPerAlbum + 1));
    if (index % 50 == 7)
        body += CoverFrame();
    return fixtures::Id3v2Tag(body.size() + 10 + 256, body) + frames +
           fixtures::Id3v1Block(title, artistName, albumName, std::to_string(1990 + album));
}

std::string TempRoot() {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/corvane-firststart/";
}

// The collection, written once per run of the benchmark program.
class Collection {
public:
    Collection() : FRoot(TempRoot()) {
        std::filesystem::remove_all(FRoot);
        for (int i = 0; i < FileCount; ++i) {
            const std::string folder = FRoot + "music/Artist " + std::to_string(i % ArtistCount) + "/";
            if (i < ArtistCount)
                std::filesystem::create_directories(folder);
            FFiles.push_back(folder + std::to_string(i % SongsPerAlbum + 1) + " - Song " + std::to_string(i) +
                             ".mp3");
            std::ofstream(FFiles.back(), std::ios::binary) << Mp3File(i);
        }
    }
    ~Collection() {
        std::error_code error;
        std::filesystem::remove_all(FRoot, error);
    }
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    const std::string& Root() const { return FRoot; }
    const std::vector<std::string>& Files() const { return FFiles; }

private:
    std::string FRoot;
    std::vector<std::string> FFiles;
};

void BM_FirstStartScanAndIdentification(benchmark::State& state) {
    static const Collection collection;
    int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string work = collection.Root() + "work/";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        auto center = std::make_unique<TCvnMediaCenter>(std::make_unique<corvane_test::FakePlayCore>());
        center->SetWorkPath(work);
        TCvnLocalManager& library = *center->Lib()->LocalMan();
        library.OpenLibrary();
        TCvnSongGetter getter;
        getter.SetMediaCenter(center.get());
        getter.LoadArtistAliases();
        TUltraScanFrame& scan = library.Scan();
        scan.SetSleeped(false);
        scan.SetOptions(
            {TUltraScanOption::sfoUseExt, TUltraScanOption::sfoSpecialPath, TUltraScanOption::sfoSubDir});
        scan.SetExts("*.MP3;");
        scan.Paths() = {collection.Root() + "music/"};
        state.ResumeTiming();

        scan.ScanNow();
        library.SaveLibrary();
        std::vector<int32_t> fileIds;
        fileIds.reserve(collection.Files().size());
        for (const std::string& file : collection.Files())
            fileIds.push_back(library.AddFileByPath(file));
        added = 0;
        for (size_t i = 0; i < collection.Files().size(); ++i)
            added += corvane_test::IdentifyIntoLibrary(getter, collection.Files()[i], fileIds[i]) ? 1 : 0;
        library.SaveLibrary();

        state.PauseTiming();
        center.reset();
        state.ResumeTiming();
    }
    state.counters["songs"] = static_cast<double>(added);
}
BENCHMARK(BM_FirstStartScanAndIdentification)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
