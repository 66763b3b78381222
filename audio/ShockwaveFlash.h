#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the Flash engine asks of a Shockwave Flash control. Frames are counted
// from 0.
class TShockwaveFlash {
public:
    virtual ~TShockwaveFlash() = default;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void StopPlay() = 0;
    virtual void GotoFrame(int32_t frame) = 0;
    virtual int32_t CurrentFrame() = 0;
    virtual void LoadMovie(int32_t layer, const std::string& url) = 0;
    virtual void SetLoop(bool value) = 0;
    virtual int32_t TotalFrames() = 0;
    virtual void SetVisible(bool value) = 0;
};

// The installed Shockwave Flash control. Linux has no runtime for Flash
// movies, so there is never one.
inline std::unique_ptr<TShockwaveFlash> CreateShockwaveFlash() {
    return nullptr;
}
