/*
 * Describes groups of song types for the open dialog and holds the open file of an item. A derived
 * group passes its types to the protected constructor and overrides the description; GetFilter
 * joins that with the patterns from GetExt. Reading tags and length does nothing unless a subclass
 * overrides it.
 */
#include "audio/CvnFormatObject.h"

#include "platform/WindowedByteStream.h"

TCvnFormatObject::TCvnFormatObject() = default;

TCvnFormatObject::TCvnFormatObject(std::initializer_list<TCvnSongType> types) {
    for (const TCvnSongType type : types)
        FAudioItems.emplace_back(type);
}

TCvnFormatObject::~TCvnFormatObject() = default;

void TCvnFormatObject::SetFileName(const std::string& fileName) {
    // The tag readers make many small reads near the start and at the end.
    if (auto file = platform::FileByteStream::Open(fileName))
        FStream = std::make_unique<platform::WindowedByteStream>(std::move(file));
    else
        FStream = nullptr;
    // Name and stream are set together: a file that cannot be opened clears both, dropping the
    // previous file too, so a non-empty name means Stream() is not null.
    FFileName = FStream ? fileName : std::string();
}

// Only the types go, which makes the filter empty; the file name, the stream and Detail stay.
void TCvnFormatObject::Clear() {
    FAudioItems.clear();
}

std::string TCvnFormatObject::GetFilter() const {
    if (FAudioItems.empty())
        return {};
    const std::string exts = GetExt();
    // The WMA group gives "Windows Media Player File Types ( *.WMA; ) |*.WMA;", the closing
    // semicolon included.
    return GetGroupDescription() + " ( " + exts + " ) " + "|" + exts;
}

std::string TCvnFormatObject::GetGroupDescription() const {
    return {};
}

std::string TCvnFormatObject::GetExt() const {
    std::string exts;
    for (const auto& item : FAudioItems)
        exts += "*" + item.Extension() + ";";
    return exts;
}

void TCvnFormatObject::ReadTags() {}

void TCvnFormatObject::ReadLength() {}

TCvnMediaPlayerFormat::TCvnMediaPlayerFormat() : TCvnFormatObject({TCvnSongType::mafWMA}) {}

std::string TCvnMediaPlayerFormat::GetGroupDescription() const {
    return "Windows Media Player File Types";
}

TCvnRealPlayerFormat::TCvnRealPlayerFormat()
    : TCvnFormatObject(
          {TCvnSongType::mafRA, TCvnSongType::mafRM, TCvnSongType::mafRAM, TCvnSongType::mafMNS}) {}

std::string TCvnRealPlayerFormat::GetGroupDescription() const {
    return "Real Player File Types";
}

TCvnFlashFormat::TCvnFlashFormat() : TCvnFormatObject({TCvnSongType::mafSWF}) {}

std::string TCvnFlashFormat::GetGroupDescription() const {
    return "Flash Player File Types";
}

TCvnOggFormat::TCvnOggFormat() : TCvnFormatObject({TCvnSongType::mafOgg}) {}

std::string TCvnOggFormat::GetGroupDescription() const {
    return "OGG Player File Types";
}
