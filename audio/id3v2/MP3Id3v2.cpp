#include "audio/id3v2/MP3Id3v2.h"

#include "platform/ByteStream.h"

#include <array>

namespace {

constexpr size_t TagHeaderSize = 10;

} // namespace

TMP3Id3v2::TMP3Id3v2() {
    Clear();
}

void TMP3Id3v2::SetFileName(const std::string& fileName) {
    FTagSize = 0;
    FFileName = fileName;
    LoadFromFile(fileName);
}

void TMP3Id3v2::LoadFromFile(const std::string& fileName) {
    Clear();
    if (auto stream = platform::FileByteStream::Open(fileName))
        LoadFromStream(*stream);
}

void TMP3Id3v2::LoadFromStream(platform::ByteStream& stream) {
    FEvents.clear();
    Clear();
    std::array<uint8_t, TagHeaderSize> header{};
    if (!stream.ReadExact(header.data(), header.size())) {
        FTagPresent = false;
        return;
    }
    FTagPresent = header[0] == 'I' && header[1] == 'D' && header[2] == '3';
}

void TMP3Id3v2::Clear() {
    FVersion = 0;
    FUnsynchronisation = false;
    FExperimental = false;
    FExtendedHeader = false;
    FTexts.Clear();
    FWeb.Clear();
    FUserDefinedText.Clear();
    FUserDefinedWeb.Clear();
    FInvolvedPeople.Clear();
    FImages.Clear();
    FOwner.Clear();
    FPopularimeter.Clear();
    FPlayCounter = 0;
    FCdIdentifier.clear();
}

void TMP3Id3v2::CheckEvent(int32_t timeStamp) {
    if (!FEvents.empty() && OnEventTiming) {
        if (timeStamp < FPreviousTimeStamp)
            FPreviousTimeStamp = 0;
        for (const TEvent& event : FEvents)
            if (event.TimeStamp >= FPreviousTimeStamp && event.TimeStamp <= timeStamp)
                OnEventTiming(*this, event.TimeStamp, event.EventType);
    }
    FPreviousTimeStamp = timeStamp;
}
