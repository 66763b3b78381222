/*
 * Checks how a song file becomes track, artist, title and album, and how these go into the
 * library. The file name is read first and may give a track number and, through the alias list, an
 * artist; tags then fill what is still open. Aliases have to be loaded before a file is
 * identified. The fixture's shorter path stops at the getter's data, which the next file
 * overwrites, while the longer one also files the song in the library.
 */
#include "library/center/CvnSongGetter.h"

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"

#include "FakePlayCore.h"
#include "PickRound.h"
#include "support/AudioFixtures.h"
#include "support/Id3v2TagBuilder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include <sys/stat.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using corvane_test::DataPath;
using corvane_test::FakePlayCore;
using corvane_test::MakeTempFolder;
using corvane_test::WriteFile;

const std::string Sep(FieldSeparator);

// The 128 bytes of an ID3v1 tag, fields padded with NULs.
std::string Id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
                     const std::string& year) {
    // A genre is set in every tag built here, so that the empty Genres() checked below means it
    // was ignored and not that there was none.
    constexpr uint8_t Genre = 12;
    return fixtures::Id3v1Block(title, artist, album, year, "", Genre);
}

// A song getter bound to a media center whose work path holds "ArtistsEx.txt".
class SongGetterFixture : public testing::Test {
protected:
    SongGetterFixture() : FWork(MakeTempFolder()), FCenter(std::make_unique<FakePlayCore>()) {
        FCenter.SetWorkPath(FWork);
        FGetter.SetMediaCenter(&FCenter);
    }

    void LoadAliases(const std::string& lines) {
        WriteFile(FWork + "ArtistsEx.txt", lines);
        FGetter.LoadArtistAliases();
    }

    // Identifies a file of that name holding bytes.
    const TCvnSongData& Identify(const std::string& name, const std::string& bytes = "no tags") {
        const std::string path = FWork + "music/" + name;
        WriteFile(path, bytes);
        FGetter.SetFileName(path);
        EXPECT_EQ(FGetter.FileName(), path);
        return FGetter.Data();
    }

    TCvnLocalManager& Library() { return *FCenter.Lib()->LocalMan(); }

    // Adds the file to the library, then runs the pick worker's round on it.
    bool IdentifyIntoLibrary(const std::string& path) {
        // Second rounds pass paths the library already knows and still expect an id above 0. The
        // result is true when the song was new and false when it was known.
        const int32_t fileId = Library().AddFileByPath(path);
        EXPECT_GT(fileId, 0) << path;
        return corvane_test::IdentifyIntoLibrary(FGetter, path, fileId);
    }

    // Every store file's size, a hash of its bytes and its inode, by file name:
    // a store that is saved again is written to a new file and renamed over
    // the old one, so its inode changes even when its bytes do not.
    using StoreFileState = std::tuple<size_t, size_t, ino_t>;
    std::map<std::string, StoreFileState> StoreFiles() const {
        std::map<std::string, StoreFileState> stores;
        for (const auto& item : std::filesystem::directory_iterator(FWork + "Librarys")) {
            struct stat status {};
            ::stat(item.path().c_str(), &status);
            const std::string bytes = corvane_test::ReadFile(item.path().string());
            stores[item.path().filename().string()] = {bytes.size(), std::hash<std::string>{}(bytes),
                                                       status.st_ino};
        }
        return stores;
    }

    std::string FWork;
    TCvnMediaCenter FCenter;
    // Declared after FCenter, so it is destroyed first and the pointer it was given to the center
    // stays valid.
    TCvnSongGetter FGetter;
};

// In a row, ExpectedTrack -1 means no track and an empty ExpectedArtist means that no alias
// matched. Name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct NameCase {
    const char* Name;
    const char* FileName;
    int32_t ExpectedTrack;
    const char* ExpectedArtist;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failed row readably
// instead of as bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.Name << ": \"" << c.FileName << "\" -> track " << c.ExpectedTrack << ", artist \""
        << c.ExpectedArtist << '"';
}

class SongGetterNames : public SongGetterFixture, public testing::WithParamInterface<NameCase> {};

TEST_P(SongGetterNames, GiveTrackAndAliasedArtist) {
    // Each line gives the canonical name first and its aliases after it. An alias made of digits,
    // one alias under two names and a line without aliases are in the list on purpose.
    LoadAliases("Canonical" + Sep + "Alias" + Sep + "Misspelt\r\n" + "Numbers" + Sep + "01\r\n" + "Zed" +
                Sep + "Shared\r\n" + "Alpha" + Sep + "Shared\r\n" + "Lonely\r\n");
    const NameCase& c = GetParam();
    const TCvnSongData& data = Identify(c.FileName);
    EXPECT_EQ(data.TrackIndex(), c.ExpectedTrack);
    EXPECT_EQ(data.ArtistName(), c.ExpectedArtist);
    EXPECT_EQ(data.SongName(), "") << "the file name never names the song";
    EXPECT_EQ(data.AlbumName(), "");
    EXPECT_EQ(data.SongType(), TCvnSongType::mafMP3);
}

// In 2004-01-Live the first all-digit part is the track, so 01 is left to match the alias of
// Numbers. The empty part of Artist--Title must not count as digits, although IsAllDigits gives
// true for empty text. Shared gives Zed even though the line of Alpha comes last. 99999999999
// exceeds a 32-bit number, so there is no track, yet Alias is still looked up. In "A l i a s.x"
// only the last extension is cut and the blanks stay, so nothing matches.
const NameCase NameCases[] = {
    {"TrackAliasTitle", "05 - Alias - Title.mp3", 5, "Canonical"},
    {"FirstDigitsAreTheTrack", "2004-01-Live.mp3", 2004, "Numbers"},
    {"EmptyPartIsNoTrack", "Artist--Title.mp3", -1, ""},
    {"CommaSeparatesAndCaseIsFolded", "12, misspelt.mp3", 12, "Canonical"},
    {"AliasUnderTwoNamesTakesTheLaterEntry", "Shared.mp3", -1, "Zed"},
    {"CanonicalNameIsNoAlias", "Canonical.mp3", -1, ""},
    {"TooLongForATrack", "99999999999 - Alias.mp3", -1, "Canonical"},
    {"BlanksAndDotsStayInParts", "A l i a s.x.mp3", -1, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, SongGetterNames, testing::ValuesIn(NameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using SongGetter = SongGetterFixture;

TEST_F(SongGetter, SplitsTheFileNameAtCommasAndHyphens) {
    // Parts are trimmed, an underscore does not split, and the empty part after the last hyphen is
    // dropped. An empty part at the start is kept, as the next check shows.
    EXPECT_EQ(TCvnSongGetter::SplitFileName("/m/ 05 - A,B_c -.mp3"),
              (std::vector<std::string>{"05", "A", "B_c"}));
    EXPECT_EQ(TCvnSongGetter::SplitFileName("/m/-x"), (std::vector<std::string>{"", "x"}));
    EXPECT_TRUE(TCvnSongGetter::SplitFileName("/m/.mp3").empty());
}

TEST_F(SongGetter, CleanTextTrimsControlsDropsNulsAndMakesLineBreaksBlanks) {
    // Lengths are passed where a text holds NULs, as a plain literal would end at the first one. A
    // run of line breaks becomes one blank while blanks around it stay, so the text between b and
    // c keeps three. NULs go before line breaks are looked at, so a carriage return, a NUL and a
    // line feed count as one break.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(" \t Tag\0Text \x01\0", 15), "TagText"},
        {"\xE5\x91\xA8 ", "\xE5\x91\xA8"},
        {std::string(3, '\0'), ""},
        {"Art\r\nist A", "Art ist A"},
        {"Ti\ntle\rD", "Ti tle D"},
        {"a\n\n\r\nb \n c", "a b   c"},
        {std::string("a\r\0\nb", 5), "a b"},
        {"\r\nedge\n", "edge"},
    };
    for (const auto& [text, cleaned] : cases)
        EXPECT_EQ(TCvnSongGetter::CleanText(text), cleaned) << testing::PrintToString(text);
    EXPECT_TRUE(TCvnSongGetter::IsAllDigits(""));
    EXPECT_FALSE(TCvnSongGetter::IsAllDigits("1a"));
}

TEST_F(SongGetter, TagsFillWhatTheFileNameLeftOpen) {
    LoadAliases("Canonical" + Sep + "Alias\r\n");
    // ID3v1 sits in the last 128 bytes, behind whatever else the file holds. Something is no
    // alias, so the artist is still open and the tag fills it, while track 7 from the name stays.
    const TCvnSongData& tagged =
        Identify("07 - Something.mp3", "junk" + Id3v1Tag(" Tag Title ", "Tag Artist", "Tag Album", "1999"));
    EXPECT_EQ(tagged.TrackIndex(), 7);
    EXPECT_EQ(tagged.SongName(), "Tag Title");
    EXPECT_EQ(tagged.ArtistName(), "Tag Artist");
    EXPECT_EQ(tagged.AlbumName(), "Tag Album");
    EXPECT_EQ(tagged.ReleaseDate(), "1999");
    EXPECT_EQ(tagged.Genres(), "") << "the genre is not taken";

    EXPECT_EQ(Identify("Title.mp3", "junk" + Id3v1Tag("T", "Alias", "", "")).ArtistName(), "Alias")
        << "a tag's artist is taken as it is, not through the aliases";
    EXPECT_EQ(Identify("Alias.mp3", "junk" + Id3v1Tag("T", "Tag Artist", "", "")).ArtistName(), "Canonical")
        << "the file name's artist wins";
}

TEST_F(SongGetter, MissingFileLeavesTheDataAsItWas) {
    Identify("03 - x.mp3");
    FGetter.SetFileName(FWork + "music/gone.mp3");
    // The cleared file name is what tells of the failure: the data still describe the file before,
    // so look at FileName() before using them.
    EXPECT_EQ(FGetter.FileName(), "");
    EXPECT_EQ(FGetter.Data().TrackIndex(), 3);
}

TEST_F(SongGetter, WithoutAliasFileNamesGiveNoArtist) {
    // The fresh work folder has no ArtistsEx.txt, and loading must then leave no aliases. The song
    // type follows the extension: the files below hold the same plain bytes.
    FGetter.LoadArtistAliases();
    EXPECT_EQ(Identify("05 - Alias - Title.ogg").ArtistName(), "");
    EXPECT_EQ(FGetter.Data().SongType(), TCvnSongType::mafOgg);
    EXPECT_EQ(Identify("05 - Alias.xyz").SongType(), TCvnSongType::mafNone);
}

TEST_F(SongGetter, LegacyEncodedAliasFileIsConverted) {
    // These six name bytes are not valid UTF-8; after the conversion the name is nine bytes, three
    // characters of UTF-8.
    LoadAliases("\xD6\xDC\xBD\xDC\xC2\xD7" + Sep + "Jay\r\n");
    EXPECT_EQ(Identify("Jay - Song.mp3").ArtistName(), "\xE5\x91\xA8\xE6\x9D\xB0\xE4\xBC\xA6");
}

TEST_F(SongGetter, ResolvingFindsOrAddsArtistAndAlbumAndTakesTheLatestDate) {
    Identify("a.mp3", "junk" + Id3v1Tag("One", "Band", "Record", "1999"));
    FGetter.ResolveArtistAlbum();
    const int32_t artistId = FGetter.Data().ArtistId();
    const int32_t albumId = FGetter.Data().AlbumId();
    ASSERT_GT(artistId, 0);
    ASSERT_GT(albumId, 0);

    // The stored date is the last one given, not the greatest: 2001 replaces 1999, and text that
    // is no date then sets 1900-01-01 over 2001. The lower-case names must find the same artist
    // and album.
    for (const char* date : {"2001", "not a date"}) {
        Identify("b.mp3", "junk" + Id3v1Tag("Two", "band", "record", date));
        FGetter.ResolveArtistAlbum();
        EXPECT_EQ(FGetter.Data().ArtistId(), artistId);
        EXPECT_EQ(FGetter.Data().AlbumId(), albumId);
        TCvnAlbumDetail album;
        ASSERT_TRUE(Library().GetAlbumDetail(albumId, album));
        EXPECT_EQ(album.ReleaseDate(), std::string(date) == "2001" ? QDate(2001, 1, 1) : QDate(1900, 1, 1));
    }
    EXPECT_EQ(Library().GetArtistCount(), 1);
    EXPECT_EQ(Library().GetAlbumCount(), 1);
}

TEST_F(SongGetter, ArtistThatCannotBeStoredLeavesTheIdsAtZero) {
    Identify("a.mp3");
    // A name containing the field separator cannot be stored. Without an artist the album is not
    // added either, so both ids stay 0.
    FGetter.Data().SetArtistName("Bad" + Sep + "Name");
    FGetter.Data().SetAlbumName("Album");
    FGetter.ResolveArtistAlbum();
    EXPECT_EQ(FGetter.Data().ArtistId(), 0);
    EXPECT_EQ(FGetter.Data().AlbumId(), 0);
    EXPECT_EQ(Library().GetAlbumCount(), 0);
}

// A title of 64 KB (more than a stored record holds) is cut where it enters,
// at a character boundary, and the song is catalogued and listed under its artist.
TEST_F(SongGetter, HugeTagTitleIsCutAndTheSongKept) {
    std::string euros;
    for (int i = 0; i < 22000; ++i)
        euros += "\xE2\x82\xAC"; // 66,000 bytes of a three-byte character
    const std::string path = FWork + "huge.mp3";
    WriteFile(path, id3v2_test::Tag(id3v2_test::Frame("TIT2", id3v2_test::Text(3, euros)) +
                                    id3v2_test::Frame("TPE1", id3v2_test::Text(0, "Band"))) +
                        "no audio");
    ASSERT_TRUE(IdentifyIntoLibrary(path));
    const std::string& title = FGetter.Data().SongName();
    EXPECT_LE(title.size(), MaxStoredFieldLength);
    // A cut between characters gives up at most two bytes of a three-byte character, so the length
    // ends no more than two below the limit.
    EXPECT_GT(title.size(), MaxStoredFieldLength - 3);
    EXPECT_EQ(title.size() % 3, 0U) << "cut between characters";
    EXPECT_EQ(Library().GetSongCount(), 1);
    EXPECT_EQ(Library().ArtistSongsListCount(), 1) << "the song shows in the artists view";
}

// Line breaks in the artist, title or album of a tag cost no song.
TEST_F(SongGetter, TagTextsWithLineBreaksStillGiveTheirSongs) {
    // Each file has a single frame, so the broken text is the only tag it carries. Field picks the
    // getter that must show it without line breaks.
    const struct {
        const char* Frame;
        const char* Text;
        const std::string& (TCvnSongData::*Field)() const;
    } cases[] = {
        {"TPE1", "Art\r\nist A", &TCvnSongData::ArtistName},
        {"TIT2", "Ti\ntle D", &TCvnSongData::SongName},
        {"TALB", "Alb\rum F", &TCvnSongData::AlbumName},
    };
    int songs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Frame);
        const std::string path = FWork + c.Frame + ".mp3";
        WriteFile(path,
                  id3v2_test::Tag(id3v2_test::Frame(c.Frame, id3v2_test::Text(0, c.Text))) + "no audio");
        ASSERT_TRUE(IdentifyIntoLibrary(path));
        const std::string field = (FGetter.Data().*c.Field)();
        EXPECT_EQ(field.find_first_of("\r\n"), std::string::npos) << field;
        EXPECT_EQ(Library().GetSongCount(), ++songs);
    }
}

// Ogg files give no tags here. A second round finds everything and adds nothing.
TEST_F(SongGetter, FolderOfRealTaggedFilesGivesEachArtistAlbumAndSongOnce) {
    const std::vector<std::string> names = {"real-v23.mp3", "real-v24.mp3", "real.ogg"};
    for (const std::string& name : names)
        std::filesystem::copy_file(DataPath("audio/" + name), FWork + name);
    for (int round = 0; round < 2; ++round) {
        for (const std::string& name : names)
            EXPECT_EQ(IdentifyIntoLibrary(FWork + name), round == 0) << name;
    }
    EXPECT_EQ(Library().GetArtistCount(), 3);
    EXPECT_EQ(Library().GetAlbumCount(), 3);
    EXPECT_EQ(Library().GetSongCount(), 3);
    const int32_t real = Library().FindArtistId("Real artist");
    const int32_t album = Library().FindAlbumId(real, "Real album");
    EXPECT_GT(Library().FindSongId("Real title", real, album), 0);
    const int32_t accented = Library().FindArtistId("\xC3\x81rtist");
    EXPECT_GT(
        Library().FindSongId("T\xC3\xADtulo v24", accented, Library().FindAlbumId(accented, "Album v24")), 0);
    // The ogg file goes under the marks for untitled artist and album, and its name without the
    // extension serves as the title in the library.
    const int32_t untitled = Library().FindArtistId(std::string(UntitledArtistMark));
    EXPECT_GT(Library().FindSongId("real", untitled,
                                   Library().FindAlbumId(untitled, std::string(UntitledAlbumMark))),
              0);
    TCvnAlbumDetail detail;
    ASSERT_TRUE(Library().GetAlbumDetail(album, detail));
    EXPECT_EQ(detail.ReleaseDate(), QDate(2004, 1, 1));
}

// Songs of known albums that carry the album's date, identified again, must
// leave the library as it was: no store is rewritten (not even with the same
// bytes), none grows.
TEST_F(SongGetter, IdentifyingKnownSongsAgainChangesNoStoreByte) {
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) {
        // Twenty songs per artist and five per album, so an album never spans two artists: song 47
        // is on Album 9 by Artist 2. One date for all keeps the second pass from changing an
        // album's date.
        const std::string artist = "Artist " + std::to_string(i / 20);
        const std::string album = "Album " + std::to_string(i / 5);
        const std::string path = FWork + "music/" + std::to_string(i) + ".mp3";
        WriteFile(path, "junk" + Id3v1Tag("Song " + std::to_string(i), artist, album, "1999"));
        paths.push_back(path);
    }
    for (const std::string& path : paths)
        ASSERT_TRUE(IdentifyIntoLibrary(path)) << path;
    ASSERT_TRUE(Library().SaveLibrary());
    const auto first = StoreFiles();
    // Two empty maps would compare equal and prove nothing.
    ASSERT_FALSE(first.empty());

    for (const std::string& path : paths)
        EXPECT_FALSE(IdentifyIntoLibrary(path)) << path;
    ASSERT_TRUE(Library().SaveLibrary());
    EXPECT_EQ(StoreFiles(), first);

    // One known song over and over, saved each time, brings out a store that grows or is rewritten
    // only after several rounds; the assert stops at the first such round.
    for (int round = 0; round < 100; ++round) {
        IdentifyIntoLibrary(paths[7]);
        ASSERT_TRUE(Library().SaveLibrary());
        ASSERT_EQ(StoreFiles(), first) << "round " << round;
    }
    EXPECT_EQ(Library().GetSongCount(), 200);
}

} // namespace
