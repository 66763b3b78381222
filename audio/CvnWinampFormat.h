#pragma once

#include "audio/CvnFormatObject.h"

// The MP3 group (played by the decoder kit): reads the title, artists, album,
// date and genre from the ID3v2 tag, or from the ID3v1 tag when the ID3v2 tag
// has no title, and the length from the first frame's bit rate.
class TCvnWinampFormat : public TCvnFormatObject {
public:
    TCvnWinampFormat();

    std::string GetGroupDescription() const override;
    // The two tags are never mixed: a file with an ID3v2 title takes nothing from ID3v1.
    void ReadTags() override;
    // SongLength stays as it was when no frame is found.
    void ReadLength() override;

private:
    platform::ByteStream* Mp3Stream() const;
};
