#pragma once

#include "platform/ByteStream.h"

#include <cstdint>
#include <string>

// The genres of an ID3v1 tag, in the order of their numbers, and none last.
// The genre byte of a tag may hold any number; values past none have no name.
enum class TMP3Genre : uint8_t {
    Blues,
    Classic_Rock,
    Country,
    Dance,
    Disco,
    Funk,
    Grunge,
    Hip_Hop,
    Jazz,
    Metal,
    New_Age,
    Oldies,
    Other,
    Pop,
    R_and_B,
    Rap,
    Reggae,
    Rock,
    Techno,
    Industrial,
    Alternative,
    Ska,
    Death_Metal,
    Pranks,
    Soundtrack,
    Euro_Techno,
    Ambient,
    Trip_Hop,
    Vocal,
    Jazz_Funk,
    Fusion,
    Trance,
    Classical,
    Instrumental,
    Acid,
    House,
    Game,
    Sound_Clip,
    Gospel,
    Noise,
    AlternRock,
    Bass,
    Soul,
    Punk,
    Space,
    Meditative,
    Instrumental_Pop,
    Instrumental_Rock,
    Ethnic,
    Gothic,
    Darkwave,
    Techno_Industrial,
    Electronic,
    Pop_Folk,
    Eurodance,
    Dream,
    Southern_Rock,
    Comedy,
    Cult,
    Gangsta,
    Top_40,
    Christian_Rap,
    Pop_Funk,
    Jungle,
    Native_American,
    Cabaret,
    New_Wave,
    Psychadelic,
    Rave,
    Showtunes,
    Trailer,
    Lo_Fi,
    Tribal,
    Acid_Punk,
    Acid_Jazz,
    Polka,
    Retro,
    Musical,
    Rock_and_Roll,
    Hard_Rock,
    Folk,
    Folk_Rock,
    National_Folk,
    Swing,
    Fast_Fusion,
    Bebob,
    Latin,
    Revival,
    Celtic,
    Bluegrass,
    Avantgarde,
    Gothic_Rock,
    Progressive_Rock,
    Psychedelic_Rock,
    Symphonic_Rock,
    Slow_Rock,
    Big_Band,
    Chorus,
    Easy_Listening,
    Acoustic,
    Humour,
    Speech,
    Chanson,
    Opera,
    Chamber_Music,
    Sonata,
    Symphony,
    Booty_Bass,
    Primus,
    Porn_Groove,
    Satire,
    Slow_Jam,
    Club,
    Tango,
    Samba,
    Folklore,
    Ballad,
    Power_Ballad,
    Rhythmic_Soul,
    Freestyle,
    Duet,
    Punk_Rock,
    Drum_Solo,
    Acapella,
    Euro_House,
    Dance_Hall,
    none,
};

// The 128-byte ID3v1 tag at the end of an MP3 file. Results are UTF-8: tag
// fields are legacy text. Not shared between threads.
class TMP3Id3v1 {
public:
    static constexpr size_t TagSize = 128;

    const std::string& SongName() const { return FSongName; }
    const std::string& Artist() const { return FArtist; }
    const std::string& Album() const { return FAlbum; }
    const std::string& Comment() const { return FComment; }
    const std::string& Year() const { return FYear; }
    TMP3Genre Genre() const { return FGenre; }

    const std::string& FileName() const { return FFileName; }
    // Remembers the name and reads its tag.
    void SetFileName(const std::string& fileName);

    // Reads the tag into the results; a file without one empties them and sets
    // the genre to none. False only when the file cannot be opened.
    bool ReadTag(const std::string& fileName);
    bool ReadTag(platform::ByteStream& stream);

    // Replaces the file's tag, or appends one when it has none. Texts are cut
    // to their field widths in legacy bytes. False when the file does not exist
    // or cannot be written.
    bool WriteTag(const std::string& fileName, const std::string& songName, const std::string& artist,
                  const std::string& album, const std::string& year, const std::string& comment,
                  uint8_t genre);
    // Shortens the file by the tag's 128 bytes when it ends with one; true when it did.
    bool RemoveTag(const std::string& fileName);
    // True when the last 128 bytes begin with "TAG". Opens the file read-only.
    bool TagPresent(const std::string& fileName);
    static bool TagPresent(platform::ByteStream& stream);

    // The name of a genre number from the long list; empty past 125.
    static std::string Genre2string(uint8_t genre);

private:
    void ClearResults();

    std::string FSongName;
    std::string FArtist;
    std::string FAlbum;
    std::string FComment;
    std::string FYear;
    TMP3Genre FGenre = TMP3Genre::none;
    std::string FFileName;
};

// The name of a genre number from the short list (0..80, where 80 is
// "Unknown"); "Invalid Genre Number" for every other number.
std::string GenreName(int genre);
