/*
 * Gives C callers MPEG audio decoding through integer handles, with libmpg123 doing the work
 * behind them. Opening configures a decoder and registers it in a map, decoding and flushing look
 * it up there, and closing takes it out and frees it. One mutex guards the map and the handle
 * counter, while the last bit rate is a single atomic shared by all streams.
 */
#include "platform/mpglib/MpgLib.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr int32_t kDecoded = 0;
constexpr int32_t kNeedMore = 1;
constexpr int32_t kError = 2;
constexpr char kVersionText[] = "1.0 mpg123";

std::mutex gLock;
std::map<int32_t, mpg123_handle*> gStreams;
// Guarded by gLock like the map. Numbers go up with each open, so a late call with a closed handle
// finds nothing instead of the next stream.
int32_t gNextHandle = 1;
std::atomic<int32_t> gLastBitRate{0};

// The lock covers the lookup only, not the use of the result, so a handle must not be closed while
// another call still works with it.
mpg123_handle* StreamOf(int32_t handle) {
    std::lock_guard lock(gLock);
    const auto it = gStreams.find(handle);
    return it == gStreams.end() ? nullptr : it->second;
}

// Every rate and channel count, always as 16-bit signed samples.
bool SetUpStream(mpg123_handle* stream) {
    mpg123_param(stream, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // A new mpg123 handle accepts its default formats; they are cleared first so that only the
    // 16-bit ones added below remain.
    mpg123_format_none(stream);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(stream, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return mpg123_open_feed(stream) == MPG123_OK;
}

void RememberBitRate(mpg123_handle* stream) {
    mpg123_frameinfo info{};
    // mpg123 reports kilobits, so 128 is stored as 128000. A frame without a known rate leaves the
    // previous value standing.
    if (mpg123_info(stream, &info) == MPG123_OK && info.bitrate > 0)
        gLastBitRate.store(info.bitrate * 1000, std::memory_order_relaxed);
}

} // namespace

extern "C" {

int32_t MpgLib_OpenStream(int32_t* handle) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    mpg123_handle* stream = mpg123_new(nullptr, nullptr);
    if (stream == nullptr || handle == nullptr || !SetUpStream(stream)) {
        // Deleting a null stream does nothing, so this one branch serves all three failures.
        mpg123_delete(stream);
        return -1;
    }
    std::lock_guard lock(gLock);
    *handle = gNextHandle++;
    gStreams[*handle] = stream;
    return 0;
}

int32_t MpgLib_DecodeChunk(int32_t handle, const uint8_t* input, int32_t inputLength, uint8_t* output,
                           int32_t outputCapacity, int32_t* outputLength) {
    mpg123_handle* stream = StreamOf(handle);
    if (outputLength != nullptr)
        *outputLength = 0;
    if (stream == nullptr || outputLength == nullptr || output == nullptr || inputLength < 0 ||
        outputCapacity <= 0 || (input == nullptr && inputLength > 0))
        return kError;
    size_t done = 0;
    int result = mpg123_decode(stream, input, static_cast<size_t>(inputLength), output,
                               static_cast<size_t>(outputCapacity), &done);
    // The first frame only announces its format; decode it from what is buffered.
    while (result == MPG123_NEW_FORMAT && done == 0)
        result = mpg123_decode(stream, nullptr, 0, output, static_cast<size_t>(outputCapacity), &done);
    // Output outranks the status: if mpg123 delivers 4608 bytes and also asks for more input, the
    // caller gets kDecoded now and kNeedMore from a later call that yields nothing.
    if (done > 0) {
        *outputLength = static_cast<int32_t>(done);
        RememberBitRate(stream);
        return kDecoded;
    }
    return result == MPG123_NEED_MORE || result == MPG123_OK || result == MPG123_DONE ? kNeedMore : kError;
}

int32_t MpgLib_GetBitRate() {
    return gLastBitRate.load(std::memory_order_relaxed);
}

void MpgLib_CloseStream(int32_t handle) {
    mpg123_handle* stream = nullptr;
    {
        std::lock_guard lock(gLock);
        const auto it = gStreams.find(handle);
        if (it == gStreams.end())
            return;
        stream = it->second;
        // Once erased, the handle can't be looked up again, so the decoder is freed outside the
        // lock.
        gStreams.erase(it);
    }
    mpg123_delete(stream);
}

void MpgLib_Version(char* text, int32_t size) {
    if (text == nullptr || size <= 0)
        return;
    // One byte is kept for the NUL: size 5 copies the four characters "1.0 " and ends them.
    const size_t length = std::min(std::strlen(kVersionText), static_cast<size_t>(size - 1));
    std::memcpy(text, kVersionText, length);
    text[length] = '\0';
}

int32_t MpgLib_Flush(int32_t handle) {
    mpg123_handle* stream = StreamOf(handle);
    // Reopening the feed drops the old input but keeps the handle and its format settings.
    return stream != nullptr && mpg123_open_feed(stream) == MPG123_OK ? 0 : kError;
}
}
