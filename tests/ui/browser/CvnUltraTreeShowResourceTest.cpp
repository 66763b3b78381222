/*
 * Fills a TCvnUltraTreeShowResource from folders of pictures and checks which images come out
 * loaded, absent or kept from an earlier load. A typical test makes a temporary folder, writes
 * pictures or junk bytes into it, hands it to SetImageWorkPath and then reads the images through
 * Common, Folder, Artist or FlagBitmapOfItemType. Paths are built by plain concatenation, so a
 * folder name has to end in a separator. Pictures get distinct widths where a test must tell which
 * file an image came from.
 */
#include "ui/browser/CvnUltraTreeShowResource.h"

#include "ui/support/SkinFixtures.h"
#include "ui/support/WidgetApplication.h"
#include "platform/DebugLog.h"
#include "platform/ImageFile.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <map>

using namespace corvane_test;
using namespace ui_test;
using enum TCvnUltraTreeShowItemType;

namespace {

class CvnUltraTreeShowResource : public WidgetTest {};

// Every file the image set reads, with the image it fills.
struct FlagCase {
    TCvnUltraTreeShowItemType type;
    const char* typeName;
    const char* file;
};
// uitSong and uitNone share SongFlag.bmp, so these nine rows name eight files. Code that writes
// the files has to cope with the repeat.
constexpr FlagCase FlagCases[] = {
    {uitFile, "uitFile", "FileFlag.bmp"}, {uitArtist, "uitArtist", "ArtistFlag.bmp"},
    {uitMP3, "uitMP3", "MP3Flag.bmp"},    {uitRM, "uitRM", "RMFlag.bmp"},
    {uitWMA, "uitWMA", "WMAFlag.bmp"},    {uitSWF, "uitSWF", "FlashFlag.bmp"},
    {uitOgg, "uitOgg", "OggFlag.bmp"},    {uitSong, "uitSong", "SongFlag.bmp"},
    {uitNone, "uitNone", "SongFlag.bmp"},
};

} // namespace

TEST_F(CvnUltraTreeShowResource, EmptyFolderLeavesEveryImageAbsent) {
    TCvnUltraTreeShowResource res;
    // A folder without a single picture is valid input: loading goes through and leaves null
    // images and an empty album list.
    res.SetImageWorkPath(MakeTempFolder());
    for (const FlagCase& c : FlagCases)
        EXPECT_TRUE(res.FlagBitmapOfItemType(c.type).isNull()) << c.typeName;
    EXPECT_TRUE(res.Common().DirActBtn().isNull());
    EXPECT_TRUE(res.Common().AlbumActBtn().isNull());
    EXPECT_TRUE(res.Folder().ShareFolder().Kazaa().isNull());
    EXPECT_TRUE(res.Artist().AlbumBorder().isNull());
    EXPECT_TRUE(res.Artist().DefAlbums().empty());
}

// Each flag file gets its own width, so the image an item type draws tells which file it came from.
TEST_F(CvnUltraTreeShowResource, EachItemTypeDrawsItsOwnFlagFile) {
    const std::string folder = MakeTempFolder();
    int width = 1;
    std::map<std::string, int> widthOfFile;
    for (const FlagCase& c : FlagCases) {
        // emplace reports false for a file name already seen, so SongFlag.bmp is written once and
        // its width is not replaced. FileFlag.bmp gets width 1, ArtistFlag.bmp 2 and so on up to
        // SongFlag.bmp with 8, which both uitSong and uitNone must then show.
        if (widthOfFile.emplace(c.file, width).second)
            WriteSolidImage(folder + c.file, QSize(width++, 3), 0xFF102030);
    }
    TCvnUltraTreeShowResource res;
    res.SetImageWorkPath(folder);
    // Widths start at 1 and a null image has width 0, so a flag that failed to load cannot match
    // by accident.
    for (const FlagCase& c : FlagCases)
        EXPECT_EQ(res.FlagBitmapOfItemType(c.type).width(), widthOfFile[c.file])
            << c.typeName << " " << c.file;
}

TEST_F(CvnUltraTreeShowResource, SongTypesMapToItemTypes) {
    using enum TCvnSongType;
    const struct {
        TCvnSongType song;
        const char* songName;
        TCvnUltraTreeShowItemType item;
    } cases[] = {
        {mafMP3, "mafMP3", uitMP3},    {mafWMA, "mafWMA", uitWMA},  {mafRA, "mafRA", uitRM},
        {mafRM, "mafRM", uitRM},       {mafRAM, "mafRAM", uitRM},   {mafRMP, "mafRMP", uitRM},
        {mafSWF, "mafSWF", uitSWF},    {mafOgg, "mafOgg", uitOgg},  {mafMNS, "mafMNS", uitSong},
        {mafM3U, "mafM3U", uitSong},   {mafPLS, "mafPLS", uitSong}, {mafWPL, "mafWPL", uitSong},
        {mafNone, "mafNone", uitSong},
    };
    // A song type added to the enum without a row here stops the build, so its item type has to be
    // decided.
    static_assert(std::size(cases) == SongTypeCount);
    for (const auto& c : cases)
        EXPECT_EQ(TCvnUltraTreeShowResource::ItemTypeOfSongType(c.song), c.item) << c.songName;
}

TEST_F(CvnUltraTreeShowResource, NamesMatchIgnoringCaseAndPicturesDecodeByContent) {
    const std::string folder = MakeTempFolder();
    WriteSolidImage(folder + "oggflag.BMP", QSize(7, 5), 0xFF00FF00, "PNG");
    // The text begins with the two letters of a bitmap signature but has no usable header after
    // them, so the start of a file alone must not make it count as a picture.
    WriteFile(folder + "MP3Flag.bmp", "BM this is no picture");
    TCvnUltraTreeShowResource res;
    res.SetImageWorkPath(folder);
    ASSERT_FALSE(res.Common().OggFlag().isNull());
    EXPECT_EQ(res.Common().OggFlag().size(), QSize(7, 5));
    // The PNG is handed out in the premultiplied format, whatever format the decoder produced.
    EXPECT_EQ(res.Common().OggFlag().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(res.Common().MP3Flag().isNull());
}

TEST_F(CvnUltraTreeShowResource, DefaultAlbumsHoldOnlyThoseThatExistInOrder) {
    const std::string folder = MakeTempFolder();
    // Numbers 2 and 4 leave gaps on purpose. The list closes them, so index 0 holds DefAlbum2.bmp
    // and index 1 holds DefAlbum4.bmp.
    WriteSolidImage(folder + "DefAlbum2.bmp", QSize(2, 2), 0xFF000000);
    WriteSolidImage(folder + "DefAlbum4.bmp", QSize(4, 4), 0xFF000000);
    TCvnUltraTreeShowResource res;
    res.SetImageWorkPath(folder);
    ASSERT_EQ(res.Artist().DefAlbums().size(), 2u);
    EXPECT_EQ(res.Artist().DefAlbums()[0].width(), 2);
    EXPECT_EQ(res.Artist().DefAlbums()[1].width(), 4);

    // A reload starts the list afresh but keeps other images whose file has gone.
    WriteSolidImage(folder + "FileFlag.bmp", QSize(3, 3), 0xFF000000);
    res.SetImageWorkPath(folder);
    // With the old folder deleted, the width of 3 read below can only come from the image already
    // in memory.
    std::filesystem::remove_all(folder);
    res.SetImageWorkPath(MakeTempFolder());
    EXPECT_TRUE(res.Artist().DefAlbums().empty());
    EXPECT_EQ(res.Folder().FileFlag().width(), 3);
}

TEST_F(CvnUltraTreeShowResource, DefaultSkinGivesEveryImageItShips) {
    const std::string images = std::string(CORVANE_TEST_PROGRAM_DIR) + "/Images/";
    // Stops here with the path when the skin folder is missing, instead of failing once for each
    // flag.
    ASSERT_TRUE(std::filesystem::is_directory(images)) << "the default skin is not drawn into " << images;
    TCvnUltraTreeShowResource res;
    res.SetImageWorkPath(images);
    for (const FlagCase& c : FlagCases)
        EXPECT_FALSE(res.FlagBitmapOfItemType(c.type).isNull()) << c.file;
}

TEST_F(CvnUltraTreeShowResource, UndecodablePictureIsAbsentWithOneDebugLine) {
    const std::string folder = MakeTempFolder();
    const std::string log = folder + "debug.log";
    WriteFile(folder + "AlbumBorder.bmp", std::string(64, '\x42'));
    // Logging has to be on before the load, as the line is written while the pictures are read.
    platform::EnableDebugLog(log);
    TCvnUltraTreeShowResource res;
    res.SetImageWorkPath(folder);
    EXPECT_TRUE(res.Artist().AlbumBorder().isNull());
    // Comparing the whole log also proves that the many picture files missing from this folder add
    // no line of their own.
    EXPECT_EQ(ReadFile(log), "Skin picture cannot be read: " + folder + "AlbumBorder.bmp\n");
}
