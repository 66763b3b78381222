/*
 * Alters interleaved 16-bit stereo samples in place as they pass through a chain of output stages.
 * Write applies the effects that are switched on, in the fixed order rotate, echo, flanger,
 * difference, and then hands the same buffer to the next stage. The effects keep their ring
 * buffers and positions in the single global gFx, so they run on from one buffer to the next.
 * FXFilterSetEffect prepares that state before raising an effect's flag, and
 * FXFilterModuleRegister fills the table through which the host reaches Write.
 */
#include "audio/xaudio/FXFilterModule.h"

#include "platform/decoderkit/DecoderKit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr char kName[] = "FXFilter";
constexpr char kDescription[] = "Sample effects filter module";
constexpr size_t kEchoFrames = 2500;
constexpr size_t kFlangerFrames = 350;
constexpr float kRotateStep = 0.00001f;
constexpr float kFlangerSweepStart = 175.0f;
constexpr float kFlangerStepStart = 0.002f;

struct Frame {
    int16_t left = 0;
    int16_t right = 0;
};

struct FlangerEntry {
    int16_t left = 0;
    int16_t right = 0;
    int16_t spare = 0;
};

struct EffectState {
    // Only the flags are atomic. The plain members are reset before a flag is stored with release
    // order, so a Write that loads it with acquire order sees the reset values.
    std::atomic<bool> rotateOn{false}, echoOn{false}, flangerOn{false}, differenceOn{false};
    float angle = 0;
    std::array<Frame, kEchoFrames> echo{};
    size_t echoPosition = 0;
    std::array<FlangerEntry, kFlangerFrames> flanger{};
    size_t flangerPosition = 0;
    float sweep = 0;
    float step = 0;
};
EffectState gFx;

int16_t Saturate(double value) {
    // Clamping must precede the cast, because converting an out-of-range double to int16_t is
    // undefined. 40000 becomes 32767.
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

int16_t Saturate(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

void Rotate(Frame& f) {
    // At the starting angle of pi/4 sine and cosine are equal, so a sample of 10000 becomes 7071
    // on both sides. As the angle grows, the two gains drift apart.
    f.left = Saturate(std::trunc(f.left * std::sin(gFx.angle)));
    f.right = Saturate(std::trunc(f.right * std::cos(gFx.angle)));
    gFx.angle += kRotateStep;
}

// Each channel hears half of the other one 2500 frames ago.
void Echo(Frame& f) {
    // This slot was written exactly one ring length ago and is read before being overwritten.
    // Storing the unprocessed input gives a single echo instead of a repeating one. With left at
    // 1000 and an old right of -301, the new left is 850.
    Frame& old = gFx.echo[gFx.echoPosition];
    const Frame input = f;
    f.left = Saturate(f.left + old.right / 2);
    f.right = Saturate(f.right + old.left / 2); // the halves truncate toward zero
    old = input;
    gFx.echoPosition = (gFx.echoPosition + 1) % kEchoFrames;
}

// Adds a copy delayed by the sweep, read between two ring entries, while the
// sweep moves back and forth over the ring.
void Flanger(Frame& f) {
    const int delay = static_cast<int>(std::trunc(gFx.sweep));
    // The entry at this offset from the write position is 350 minus delay frames old, so a larger
    // sweep means a shorter delay.
    const size_t e = static_cast<size_t>(delay + static_cast<int>(gFx.flangerPosition)) % kFlangerFrames;
    const size_t e1 = (e + 1) % kFlangerFrames;
    // The fraction blends neighbouring entries so the delay glides without jumps: a sweep of
    // 175.25 takes 0.75 of entry e and 0.25 of e1.
    const float frac = gFx.sweep - std::trunc(gFx.sweep);
    const Frame input = f;
    f.left = Saturate(f.left + std::trunc((1 - frac) * gFx.flanger[e].left + frac * gFx.flanger[e1].left));
    f.right =
        Saturate(f.right + std::trunc((1 - frac) * gFx.flanger[e].right + frac * gFx.flanger[e1].right));
    gFx.flanger[gFx.flangerPosition] = FlangerEntry{input.left, input.right, 0};
    gFx.flangerPosition = (gFx.flangerPosition + 1) % kFlangerFrames;
    gFx.sweep += gFx.step;
    // Turns the sweep round once it has passed either end. From the start at 175 it takes roughly
    // 87,000 frames to reach the upper one.
    if (gFx.sweep < 0 || gFx.sweep > kFlangerFrames)
        gFx.step = -gFx.step;
}

// Wraps around as 16-bit arithmetic does; not saturated.
void Difference(Frame& f) {
    const Frame input = f;
    // With left 30000 and right -10000 the difference 40000 wraps to -25536. Sound that is equal
    // in both channels cancels to 0.
    f.left = static_cast<int16_t>(static_cast<uint16_t>(input.left - input.right));
    f.right = static_cast<int16_t>(static_cast<uint16_t>(input.right - input.left));
}

template <typename Effect> void ForEachFrame(uint8_t* bytes, uint32_t size, Effect effect) {
    // size counts bytes and a frame has 4, so a size of 10 handles two frames and leaves the last
    // 2 bytes unchanged. memcpy is used because the buffer need not be aligned for int16_t.
    for (uint32_t at = 0; at + 4 <= size; at += 4) {
        Frame frame;
        std::memcpy(&frame.left, bytes + at, 2);
        std::memcpy(&frame.right, bytes + at + 2, 2);
        effect(frame);
        std::memcpy(bytes + at, &frame.left, 2);
        std::memcpy(bytes + at + 2, &frame.right, 2);
    }
}

int Write(XA_OutputStage* stage, void* buffer, uint32_t size, intptr_t bytesPerSample, intptr_t channels,
          intptr_t frequency) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (bytes != nullptr) {
        // Each effect runs over the whole buffer before the next one starts, so later effects work
        // on the output of earlier ones.
        if (gFx.rotateOn.load(std::memory_order_acquire))
            ForEachFrame(bytes, size, Rotate);
        if (gFx.echoOn.load(std::memory_order_acquire))
            ForEachFrame(bytes, size, Echo);
        if (gFx.flangerOn.load(std::memory_order_acquire))
            ForEachFrame(bytes, size, Flanger);
        if (gFx.differenceOn.load(std::memory_order_acquire))
            ForEachFrame(bytes, size, Difference);
    }
    XA_OutputStage* next = stage != nullptr ? stage->next : nullptr;
    // The next stage's result is returned as it is; at the end of the chain the result is 0.
    return next != nullptr && next->write != nullptr
               ? next->write(next, buffer, size, bytesPerSample, channels, frequency)
               : 0;
}

int GetInfo(XA_ModuleInfo* info, unsigned flags) {
    if (info != nullptr && (flags & 1) != 0) {
        info->id = 0;
        std::snprintf(info->name, sizeof info->name, "%s", kName);
        std::snprintf(info->description, sizeof info->description, "%s", kDescription);
    }
    return 0;
}

// The instance is the module's dialog, made from a template named "FXDIALOG"
// among the program's resources; the program has none, so there is no instance.
int NewInstance(void**) {
    return -1;
}

int DeleteInstance(void*) {
    return 0;
}

std::atomic<bool>& Flag(TFXEffect effect) {
    switch (effect) {
    case TFXEffect::Rotate:
        return gFx.rotateOn;
    case TFXEffect::Echo:
        return gFx.echoOn;
    case TFXEffect::Flanger:
        return gFx.flangerOn;
    // Leaves the switch for the final return, so the function returns a flag on every path.
    case TFXEffect::Difference:
        break;
    }
    return gFx.differenceOn;
}

// Called just when an effect goes from off to on, so no samples from an earlier run are heard.
// Difference keeps no state.
void ResetState(TFXEffect effect) {
    switch (effect) {
    case TFXEffect::Rotate:
        gFx.angle = std::numbers::pi_v<float> / 4;
        break;
    case TFXEffect::Echo:
        gFx.echo.fill(Frame{});
        gFx.echoPosition = 0;
        break;
    case TFXEffect::Flanger:
        gFx.flanger.fill(FlangerEntry{});
        gFx.flangerPosition = 0;
        gFx.sweep = kFlangerSweepStart;
        gFx.step = kFlangerStepStart;
        break;
    case TFXEffect::Difference:
        break;
    }
}

} // namespace

int FXFilterModuleRegister(void* table) {
    if (table == nullptr)
        return -1;
    // The table arrives untyped and must point to a whole XA_OutputFilterModule. Resetting it
    // first gives the members not set below their default values.
    auto* module = static_cast<XA_OutputFilterModule*>(table);
    *module = XA_OutputFilterModule{};
    module->api_version = XA_OUTPUT_FILTER_API_VERSION;
    module->get_info = &GetInfo;
    module->filter_new = &NewInstance;
    module->filter_delete = &DeleteInstance;
    module->write = &Write;
    return 0;
}

void FXFilterSetEffect(TFXEffect effect, bool checked) {
    std::atomic<bool>& flag = Flag(effect);
    // Switching on an effect that is already on does not restart it. The reset has to precede the
    // store, which makes the effect visible to Write.
    if (checked && !flag.load(std::memory_order_acquire))
        ResetState(effect);
    flag.store(checked, std::memory_order_release);
}

bool FXFilterEffectOn(TFXEffect effect) {
    return Flag(effect).load(std::memory_order_acquire);
}
