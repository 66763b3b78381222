/*
 * Holds the decoded text frames as plain data: TMP3Id3v2 writes the private fields directly and
 * callers read them through the getters. It calls Clear() at the start of each load, so no text
 * carries over from one tag to the next, and a reference kept from a getter then shows the new
 * tag's value. In simple mode at most the title, performers, album, year and genre are filled; the
 * other fields keep their defaults.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The frame "TFLT": which kind of audio file the tag says it sits in.
enum class TMP3ID3FileType : uint8_t {
    // Also stands for a "TFLT" text without an exact match: "MPG/3" gives ftMPG3, but "mpg/3"
    // gives this.
    ftUNKNOW,
    ftMPG,
    ftMPG1,
    ftMPG2,
    ftMPG3,
    ftMPG2_5,
    ftMPG_AAC,
    ftVQF,
    ftPCM
};

// The frame "TMED": the medium the sound came from.
enum class TMP3ID3MediaType : uint8_t {
    mtUNKONW,
    // From here on the order must match the names in MediaTypeOf, which casts 1 plus the position
    // found: "CD" at position 5 gives 6, mtCD. A value inserted on one side alone shifts the later
    // ones.
    mtDIG,
    mtDIG_ANALOG_TRANSFER,
    mtANA,
    mtANA_WAX_CYLINDER,
    mtANA_8_TRACK_TAPE,
    mtCD,
    mtCD_ANALOG,
    mtCD_DDD,
    mtCD_ADD,
    mtCD_AAD,
    mtLASERDISC,
    mtLASERDISC_ANALOG_TRANSFER,
    mtTURNTABLE,
    mtTURNTABLE_33,
    mtTURNTABLE_45,
    mtTURNTABLE_71,
    mtTURNTABLE_76,
    mtTURNTABLE_78,
    mtTURNTABLE_80,
    mtMINIDISC,
    mtMINIDISC_ANALOG_TRANSFER,
    mtDAT,
    mtDAT_ANALOG_TRANSFER,
    mtDAT_48KHZ_16B,
    mtDAT_32KHZ_16B,
    mtDAT_32KHZ_12B,
    mtDAT_44KHZ_16B,
    mtDAT_44KHZ_16B_WIDE,
    mtDCC,
    mtDCC_ANALOG_TRANSFER,
    mtDVD,
    mtDVD_ANALOG_TRANSFER,
    mtTV,
    mtTV_PAL,
    mtTV_NTSC,
    mtTV_SECAM,
    mtVID,
    mtVID_PAL,
    mtVID_NTSC,
    mtVID_SECAM,
    mtVID_VHS,
    mtVID_SVHS,
    mtVID_BETA,
    mtRAD,
    mtRAD_FM,
    mtRAD_AM,
    mtRAD_LW,
    mtRAD_MW,
    mtTEL,
    mtTEL_ISDN,
    mtMC,
    mtMC_4,
    mtMC_9,
    mtMC_I,
    mtMC_II,
    mtMC_III,
    mtMC_IV,
    mtREE,
    mtREE_9,
    mtREE_19,
    mtREE_38,
    mtREE_76,
    mtREE_I,
    mtREE_II,
    mtREE_III,
    mtREE_IV,
    mtDAT_32KHZ_12B_4CH,
};

using TStringList = std::vector<std::string>;

// The text frames of a tag ("T..."), one field per frame id. Texts are UTF-8;
// lists keep the order in which the tag names their entries.
class TMP3Id3Text {
public:
    void Clear();

    int32_t BPM() const { return FBPM; }
    const std::string& Album() const { return FAlbum; }
    // "TCOM" split at "/": "A/B/" gives "A", "B" and an empty third entry. A second such frame
    // appends, whereas a repeated string frame replaces the text.
    const TStringList& Composer() const { return FComposer; }
    int32_t PlaylistDelay() const { return FPlaylistDelay; }
    const std::string& Copyright() const { return FCopyright; }
    const std::string& EncodedBy() const { return FEncodedBy; }
    const std::string& Date() const { return FDate; }
    const TStringList& Lyricists() const { return FLyricists; }
    TMP3ID3FileType FileType() const { return FFileType; }
    const std::string& Time() const { return FTime; }
    const std::string& InitialKey() const { return FInitialKey; }
    // The genre: "TCON", and in full mode also "TIT1" (the later frame wins).
    const std::string& ContentGroup() const { return FContentGroup; }
    // Reads the same field as ContentGroup(), so the two cannot differ.
    const std::string& Content() const { return FContentGroup; }
    const std::string& SubTitle() const { return FSubTitle; }
    // The title.
    const std::string& ContentDescription() const { return FContentDescription; }
    // One English name per three letters of "TLAN": "engfra" gives two entries. An unknown code
    // leaves an empty entry in its place.
    const TStringList& Languages() const { return FLanguages; }
    // Kept as the tag's text, unlike BPM(), PlaylistDelay() and Size(), which are converted to
    // numbers.
    const std::string& Length() const { return FLength; }
    TMP3ID3MediaType MediaType() const { return FMediaType; }
    const std::string& OriginalTitle() const { return FOriginalTitle; }
    const std::string& OriginalFileName() const { return FOriginalFileName; }
    const TStringList& OriginalLyricists() const { return FOriginalLyricists; }
    const TStringList& OriginalArtist() const { return FOriginalArtist; }
    const std::string& FileOwner() const { return FFileOwner; }
    const std::string& OriginalReleaseYear() const { return FOriginalReleaseYear; }
    // The artists, one entry per name the tag separates with "/".
    const TStringList& Performers() const { return FPerformers; }
    const std::string& Conductor() const { return FConductor; }
    const std::string& ModifiedBy() const { return FModifiedBy; }
    const std::string& Band() const { return FBand; }
    const std::string& PartOf() const { return FPartOf; }
    const std::string& Publisher() const { return FPublisher; }
    // "TRCK", read in full mode only.
    const std::string& TrackNumber() const { return FTrackNumber; }
    // Comes from "TRDA"; the newer "TDRC" reaches Year() instead.
    const std::string& recordingDate() const { return FrecordingDate; }
    const std::string& InternetRadioName() const { return FInternetRadioName; }
    const std::string& InternetRadioOwner() const { return FInternetRadioOwner; }
    int32_t Size() const { return FSize; }
    const std::string& ISRC() const { return FISRC; }
    const std::string& EncodingSoftware() const { return FEncodingSoftware; }
    // "TYER" when it gave a text, otherwise the leading digits of "TDRC", four at most:
    // "2019-05-01T12:00" gives "2019".
    const std::string& Year() const { return FYear; }

private:
    friend class TMP3Id3v2;

    // AssignFullText reaches most fields through tables of member pointers, one table each for
    // strings, lists and numbers. Changing a field's type means moving its row to the matching
    // table.
    int32_t FBPM = 0;
    std::string FAlbum;
    TStringList FComposer;
    int32_t FPlaylistDelay = 0;
    std::string FCopyright;
    std::string FEncodedBy;
    std::string FDate;
    TStringList FLyricists;
    TMP3ID3FileType FFileType = TMP3ID3FileType::ftUNKNOW;
    std::string FTime;
    std::string FInitialKey;
    std::string FContentGroup;
    std::string FSubTitle;
    std::string FContentDescription;
    TStringList FLanguages;
    std::string FLength;
    TMP3ID3MediaType FMediaType = TMP3ID3MediaType::mtUNKONW;
    std::string FOriginalTitle;
    std::string FOriginalFileName;
    TStringList FOriginalLyricists;
    TStringList FOriginalArtist;
    std::string FFileOwner;
    std::string FOriginalReleaseYear;
    TStringList FPerformers;
    std::string FConductor;
    std::string FModifiedBy;
    std::string FBand;
    std::string FPartOf;
    std::string FPublisher;
    std::string FTrackNumber;
    std::string FrecordingDate;
    std::string FInternetRadioName;
    std::string FInternetRadioOwner;
    int32_t FSize = 0;
    std::string FISRC;
    std::string FEncodingSoftware;
    std::string FYear;
};
