/*
 * Checks reading an image file and finding a file by name regardless of case, using small files
 * the tests write themselves. They share one folder under the system's temporary directory and no
 * test empties it, so a rerun overwrites the same names, while names meant to be absent must never
 * be written. A failed read shows as a null image and a failed lookup as an empty string.
 */
#include "platform/ImageFile.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

fs::path TempFolder() {
    const fs::path folder = fs::temp_directory_path() / "imagefile";
    fs::create_directories(folder);
    return folder;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ImageFile, DecodesByContentWhateverTheExtension) {
    const fs::path path = TempFolder() / "cover.bmp";
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The explicit "PNG" overrides the format Qt would pick from the .bmp suffix, so name and
    // content disagree.
    ASSERT_TRUE(red.save(QString::fromStdString(path.string()), "PNG"));
    const QImage read = platform::ReadImageFile(path.string());
    ASSERT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixel(1, 1), QColor(Qt::red).rgb());
}

TEST(ImageFile, AbsentOrUndecodableGivesNullImage) {
    const fs::path junk = TempFolder() / "junk.bmp";
    WriteBytes(junk, "not a picture");
    EXPECT_TRUE(platform::ReadImageFile(junk.string()).isNull());
    EXPECT_TRUE(platform::ReadImageFile((TempFolder() / "absent.png").string()).isNull());
    EXPECT_TRUE(platform::ReadImageFile("").isNull());
}

TEST(ImageFile, HugeClaimedSizeIsRefusedBeforeAllocation) {
    // A PNG header claiming 30000 x 30000 pixels (3.6 GB) and no pixel data.
    const fs::path path = TempFolder() / "huge.png";
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    ASSERT_TRUE(small.save(QString::fromStdString(path.string()), "PNG"));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const unsigned char size[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width begins at byte 16 and the height at 20. Both are big-endian: 0x7530 is
    // 30000.
    file.seekp(16);
    file.write(reinterpret_cast<const char*>(size), sizeof size);
    file.close();
    EXPECT_TRUE(platform::ReadImageFile(path.string()).isNull());
}

TEST(ImageFile, FindsNamesIgnoringCaseExactFirst) {
    const fs::path folder = TempFolder() / "skin";
    fs::create_directories(folder);
    WriteBytes(folder / "PlayUp.bmp", "x");
    // The result carries the spelling on disk, not the one asked for.
    EXPECT_EQ(platform::FindFileIgnoringCase(folder.string(), "playup.BMP"),
              (folder / "PlayUp.bmp").string());
    EXPECT_EQ(platform::FindFileIgnoringCase(folder.string(), "PlayUp.bmp"),
              (folder / "PlayUp.bmp").string());
    EXPECT_EQ(platform::FindFileIgnoringCase(folder.string(), "Stop.bmp"), "");
    EXPECT_EQ(platform::FindFileIgnoringCase((folder / "none").string(), "PlayUp.bmp"), "");
}

} // namespace
