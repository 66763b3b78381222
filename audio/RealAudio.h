#pragma once

#include "platform/gst/GstAudioPipeline.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The RealAudio control: plays the clip named by Source (a RealMedia file, or
// a .RAM metafile naming one) through a GStreamer pipeline (RealMedia demuxer,
// Cook, Sipr, ATRAC3, RealAudio 1.0/2.0 and AC-3 decoders). Positions and
// lengths are milliseconds; volume is 0..100 percent of full scale.
//
// A metafile's entries that name network addresses are skipped: the control
// plays only local files and never fetches anything.
//
// A QObject so that the window that owns it frees it.
//
// Threads: user-interface thread only; OnPositionChange is raised there.
class TRealAudio : public QObject {
public:
    using TPositionChangeEvent = std::function<void(TRealAudio* sender, int32_t lPos, int32_t lLen)>;

    static constexpr int16_t kMaxVolume = 100;

    // A clip loaded while a required element is missing turns out broken.
    explicit TRealAudio(QObject* owner, const platform::PlaybackClock* clock = nullptr,
                        std::vector<std::string> required = RequiredElements());

    // The GStreamer elements the control is made of.
    static std::vector<std::string> RequiredElements();

    const std::string& Source() const { return FSource; }
    // Loads the clip (empty: none).
    void SetSource(const std::string& value);

    void DoPlay();
    void DoPause();
    void DoResume();
    void DoStop();
    int32_t GetPosition() const;
    int32_t GetLength() const;
    void SetPosition(int32_t position);
    int16_t GetVolume() const { return FVolume; }
    void SetVolume(int16_t volume);
    // The clip could not be decoded: it plays nothing and ends at once.
    bool Broken() const { return FPipeline.Broken(); }

    // The clip a metafile names: its first entry that is an existing local
    // file (a path, relative to the metafile's folder or absolute, or a file:
    // address); empty when there is none.
    static std::string LocalClipOfMetafile(const std::string& metafile);
    // The same from the metafile's text, its entries relative to folder.
    static std::string LocalClipOfMetafileText(std::string_view text, const std::filesystem::path& folder);

    // While playing, after the position moved; once more at the end of the
    // clip (or when it broke), then with lPos = lLen.
    TPositionChangeEvent OnPositionChange;

private:
    void RaisePositionChange(int32_t position, int32_t length);
    void Ended();

    platform::GstAudioPipeline FPipeline;
    std::string FSource;
    int16_t FVolume = kMaxVolume;
};
