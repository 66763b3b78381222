/*
 * Holds the pictures of an ID3v2 tag and their descriptions in two parallel arrays, both indexed
 * by the numeric picture type. TMP3IdImages joins the two: the tag reader decodes a picture,
 * stores it through Pictures() and then stores its text through Infos() under the same type. The
 * named accessors are shorthands that pass a fixed type to the general getter or setter. Nothing
 * here checks the type's range, so code that makes one from a raw byte must first compare it with
 * MP3IdPictureTypeCount.
 */
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <string>

// The picture types of the attached-picture frame ("APIC"), by their code.
enum class TMP3IdPictureType : uint8_t {
    // The enumerators run from 0 without gaps because their values are both the codes in the tag
    // and the array indexes. Inserting or reordering one would file pictures under the wrong type.
    ptOther = 0,
    ptFileIcon,
    ptOtherIcon,
    ptCoverFront,
    ptCoverBack,
    ptLeaflet,
    ptMedia,
    ptLeadArtist,
    ptArtist,
    ptConductor,
    ptBand,
    ptComposer,
    ptLyricist,
    ptRecordingLocation,
    ptDuringRecording,
    ptDuringPerformance,
    ptMovieCapture,
    ptColouredFish,
    ptIllustration,
    ptBandLogo,
    // Has the value 20, the last index of both arrays.
    ptPublisherLogo,
};

// Must stay one above the highest enumerator: it sizes both arrays, and ReadPicture refuses type
// codes from this value on. A type added to the enum without raising it would index past their
// ends.
inline constexpr int MP3IdPictureTypeCount = 21;

// One picture per picture type, decoded in memory.
class TMP3IdPictures {
public:
    // Leaves the descriptions alone; TMP3IdImages::Clear empties both.
    void Clear();

    // A type with no picture gives a null QImage, so callers test isNull() rather than expect a
    // failure. The reference points into the slot: it shows a later SetPicture or Clear and must
    // not outlive this object.
    const QImage& Picture(TMP3IdPictureType type) const { return FSlots[static_cast<size_t>(type)]; }
    // The slot keeps its own copy; an empty picture empties it.
    void SetPicture(TMP3IdPictureType type, const QImage& picture) {
        // The index is unchecked. The enum's underlying type is uint8_t, so a cast from a byte
        // such as 21 compiles and yields a value with no slot; the caller has to rule it out.
        // QImage shares its pixel data until one side changes it, so this assignment does not copy
        // the pixels.
        FSlots[static_cast<size_t>(type)] = picture;
    }

    // From here on, each pair of accessors works on the one slot its enumerator names, with the
    // same rules as Picture and SetPicture.
    const QImage& Other() const { return Picture(TMP3IdPictureType::ptOther); }
    void SetOther(const QImage& picture) { SetPicture(TMP3IdPictureType::ptOther, picture); }
    const QImage& FileIcon() const { return Picture(TMP3IdPictureType::ptFileIcon); }
    void SetFileIcon(const QImage& picture) { SetPicture(TMP3IdPictureType::ptFileIcon, picture); }
    const QImage& OtherIcon() const { return Picture(TMP3IdPictureType::ptOtherIcon); }
    void SetOtherIcon(const QImage& picture) { SetPicture(TMP3IdPictureType::ptOtherIcon, picture); }
    const QImage& CoverFront() const { return Picture(TMP3IdPictureType::ptCoverFront); }
    void SetCoverFront(const QImage& picture) { SetPicture(TMP3IdPictureType::ptCoverFront, picture); }
    const QImage& CoverBack() const { return Picture(TMP3IdPictureType::ptCoverBack); }
    void SetCoverBack(const QImage& picture) { SetPicture(TMP3IdPictureType::ptCoverBack, picture); }
    const QImage& Leaflet() const { return Picture(TMP3IdPictureType::ptLeaflet); }
    void SetLeaflet(const QImage& picture) { SetPicture(TMP3IdPictureType::ptLeaflet, picture); }
    const QImage& Media() const { return Picture(TMP3IdPictureType::ptMedia); }
    void SetMedia(const QImage& picture) { SetPicture(TMP3IdPictureType::ptMedia, picture); }
    const QImage& LeadArtist() const { return Picture(TMP3IdPictureType::ptLeadArtist); }
    void SetLeadArtist(const QImage& picture) { SetPicture(TMP3IdPictureType::ptLeadArtist, picture); }
    const QImage& Artist() const { return Picture(TMP3IdPictureType::ptArtist); }
    void SetArtist(const QImage& picture) { SetPicture(TMP3IdPictureType::ptArtist, picture); }
    const QImage& Conductor() const { return Picture(TMP3IdPictureType::ptConductor); }
    void SetConductor(const QImage& picture) { SetPicture(TMP3IdPictureType::ptConductor, picture); }
    const QImage& Band() const { return Picture(TMP3IdPictureType::ptBand); }
    void SetBand(const QImage& picture) { SetPicture(TMP3IdPictureType::ptBand, picture); }
    const QImage& Composer() const { return Picture(TMP3IdPictureType::ptComposer); }
    void SetComposer(const QImage& picture) { SetPicture(TMP3IdPictureType::ptComposer, picture); }
    const QImage& Lyricist() const { return Picture(TMP3IdPictureType::ptLyricist); }
    void SetLyricist(const QImage& picture) { SetPicture(TMP3IdPictureType::ptLyricist, picture); }
    // Begins with a small letter, unlike its setter and the other getters here; callers must spell
    // it that way. The getter in TMP3IdPicturesDesc does the same.
    const QImage& recordingLocation() const { return Picture(TMP3IdPictureType::ptRecordingLocation); }
    void SetRecordingLocation(const QImage& picture) {
        SetPicture(TMP3IdPictureType::ptRecordingLocation, picture);
    }
    const QImage& DuringRecording() const { return Picture(TMP3IdPictureType::ptDuringRecording); }
    void SetDuringRecording(const QImage& picture) {
        SetPicture(TMP3IdPictureType::ptDuringRecording, picture);
    }
    const QImage& DuringPerformance() const { return Picture(TMP3IdPictureType::ptDuringPerformance); }
    void SetDuringPerformance(const QImage& picture) {
        SetPicture(TMP3IdPictureType::ptDuringPerformance, picture);
    }
    const QImage& MovieCapture() const { return Picture(TMP3IdPictureType::ptMovieCapture); }
    void SetMovieCapture(const QImage& picture) { SetPicture(TMP3IdPictureType::ptMovieCapture, picture); }
    const QImage& ColouredFish() const { return Picture(TMP3IdPictureType::ptColouredFish); }
    void SetColouredFish(const QImage& picture) { SetPicture(TMP3IdPictureType::ptColouredFish, picture); }
    const QImage& Illustration() const { return Picture(TMP3IdPictureType::ptIllustration); }
    void SetIllustration(const QImage& picture) { SetPicture(TMP3IdPictureType::ptIllustration, picture); }
    const QImage& BandLogo() const { return Picture(TMP3IdPictureType::ptBandLogo); }
    void SetBandLogo(const QImage& picture) { SetPicture(TMP3IdPictureType::ptBandLogo, picture); }
    const QImage& PublisherLogo() const { return Picture(TMP3IdPictureType::ptPublisherLogo); }
    void SetPublisherLogo(const QImage& picture) { SetPicture(TMP3IdPictureType::ptPublisherLogo, picture); }

private:
    // Default-constructed QImages are null, so a new object starts with empty slots, the same
    // state Clear restores.
    std::array<QImage, MP3IdPictureTypeCount> FSlots;
};

// The description the tag gives to each picture, by picture type.
class TMP3IdPicturesDesc {
public:
    // Assigning an empty initializer replaces the whole array with empty strings.
    void Clear() { FDescriptions = {}; }

    const std::string& Description(TMP3IdPictureType type) const {
        // An empty string means either that no description was stored or that the tag gave an
        // empty one; the two cannot be told apart here. The reference has the same lifetime rule
        // as the one from Picture.
        return FDescriptions[static_cast<size_t>(type)];
    }
    void SetDescription(TMP3IdPictureType type, std::string text) {
        // The text is taken by value and moved into place, so a caller that passes a temporary or
        // a moved string, as ReadPicture does, avoids a copy. It replaces any earlier description
        // of that type.
        FDescriptions[static_cast<size_t>(type)] = std::move(text);
    }

    // The named getters have no matching setters in this class; descriptions are written through
    // SetDescription.
    const std::string& Other() const { return Description(TMP3IdPictureType::ptOther); }
    const std::string& FileIcon() const { return Description(TMP3IdPictureType::ptFileIcon); }
    const std::string& OtherIcon() const { return Description(TMP3IdPictureType::ptOtherIcon); }
    const std::string& CoverFront() const { return Description(TMP3IdPictureType::ptCoverFront); }
    const std::string& CoverBack() const { return Description(TMP3IdPictureType::ptCoverBack); }
    const std::string& Leaflet() const { return Description(TMP3IdPictureType::ptLeaflet); }
    const std::string& Media() const { return Description(TMP3IdPictureType::ptMedia); }
    const std::string& LeadArtist() const { return Description(TMP3IdPictureType::ptLeadArtist); }
    const std::string& Artist() const { return Description(TMP3IdPictureType::ptArtist); }
    const std::string& Conductor() const { return Description(TMP3IdPictureType::ptConductor); }
    const std::string& Band() const { return Description(TMP3IdPictureType::ptBand); }
    const std::string& Composer() const { return Description(TMP3IdPictureType::ptComposer); }
    const std::string& Lyricist() const { return Description(TMP3IdPictureType::ptLyricist); }
    const std::string& recordingLocation() const {
        return Description(TMP3IdPictureType::ptRecordingLocation);
    }
    const std::string& DuringRecording() const { return Description(TMP3IdPictureType::ptDuringRecording); }
    const std::string& DuringPerformance() const {
        return Description(TMP3IdPictureType::ptDuringPerformance);
    }
    const std::string& MovieCapture() const { return Description(TMP3IdPictureType::ptMovieCapture); }
    const std::string& ColouredFish() const { return Description(TMP3IdPictureType::ptColouredFish); }
    const std::string& Illustration() const { return Description(TMP3IdPictureType::ptIllustration); }
    const std::string& BandLogo() const { return Description(TMP3IdPictureType::ptBandLogo); }
    const std::string& PublisherLogo() const { return Description(TMP3IdPictureType::ptPublisherLogo); }

private:
    // Indexed exactly like FSlots, which is what ties a description to its picture.
    std::array<std::string, MP3IdPictureTypeCount> FDescriptions;
};

// The pictures of a tag with their descriptions.
class TMP3IdImages {
public:
    // Both halves are emptied together, so no description of an earlier tag can end up beside a
    // picture of the next one.
    void Clear() {
        FPictures.Clear();
        FInfos.Clear();
    }

    // Storing a picture here does not touch its description. Whoever replaces one must also set
    // the other through Infos(), or the old text stays with the new picture.
    TMP3IdPictures& Pictures() { return FPictures; }
    const TMP3IdPictures& Pictures() const { return FPictures; }
    TMP3IdPicturesDesc& Infos() { return FInfos; }
    const TMP3IdPicturesDesc& Infos() const { return FInfos; }

private:
    TMP3IdPictures FPictures;
    TMP3IdPicturesDesc FInfos;
};
