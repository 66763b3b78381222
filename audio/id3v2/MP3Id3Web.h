/*
 * Holds one text per kind of URL frame, written directly by TMP3Id3v2 and read through the
 * getters. In simple mode the reader leaves URL frames out, so every text stays empty.
 */
#pragma once

#include <string>

// The URL frames of a tag ("W..." other than "WXXX").
class TMP3Id3Web {
public:
    // Runs at the start of each load, so a URL missing from the new tag reads as empty instead of
    // showing the previous tag's.
    void Clear() { *this = TMP3Id3Web{}; }

    const std::string& OfficialAudio() const { return FOfficialAudio; }
    const std::string& InternetRadioStation() const { return FInternetRadioStation; }
    const std::string& Publishers() const { return FPublishers; }
    const std::string& OfficialAudioSource() const { return FOfficialAudioSource; }
    const std::string& Payment() const { return FPayment; }
    const std::string& LegalInfo() const { return FLegalInfo; }
    const std::string& CommercialInfo() const { return FCommercialInfo; }
    const std::string& OfficialArtist() const { return FOfficialArtist; }

private:
    friend class TMP3Id3v2;

    std::string FOfficialAudio;
    std::string FInternetRadioStation;
    std::string FPublishers;
    std::string FOfficialAudioSource;
    std::string FPayment;
    std::string FLegalInfo;
    std::string FCommercialInfo;
    std::string FOfficialArtist;
};
