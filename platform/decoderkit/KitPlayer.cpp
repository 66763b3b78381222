#include "platform/decoderkit/KitPlayer.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::decoderkit {

namespace {

static_assert(sizeof(uintptr_t) == 8, "notifications pack two 32-bit fields into each parameter");

constexpr size_t kBufferCount = 8;
constexpr size_t kFramesPerBuffer = 4 * 1152; // about 0.1 s at 44100 Hz
constexpr size_t kReadBlockBytes = 64 * 1024;
constexpr uint32_t kPositionIntervalMs = 200;
constexpr uint32_t kMaxFeedbackSamples = 576;
constexpr int kMaxLevel = 100;

XA_ModuleRegisterFunction ModuleFunction(const std::string& text) {
    const std::string prefix = kXAudioModulePrefix;
    if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size())
        return nullptr;
    char* end = nullptr;
    const uintptr_t address = std::strtoull(text.c_str() + prefix.size(), &end, 16);
    if (end == nullptr || *end != '\0' || address == 0)
        return nullptr;
    return reinterpret_cast<XA_ModuleRegisterFunction>(address);
}

int LevelOrUnchanged(intptr_t value, int current) {
    if (value == XA_LEVEL_UNCHANGED)
        return current;
    return static_cast<int>(std::clamp<intptr_t>(value, 0, kMaxLevel));
}

// The decoder reads a frame at a time: through a buffered stream that is one
// system call per block instead of one per frame.
mpg123_ssize_t ReadStream(void* stream, void* buffer, size_t bytes) {
    auto* file = static_cast<std::FILE*>(stream);
    const size_t got = std::fread(buffer, 1, bytes, file);
    return got == 0 && std::ferror(file) != 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t SeekStream(void* stream, off_t offset, int whence) {
    auto* file = static_cast<std::FILE*>(stream);
    return ::fseeko(file, offset, whence) == 0 ? ::ftello(file) : -1;
}

// Where the first frame may start: after an ID3v2 tag (and its footer), else 0.
off_t AfterId3v2Tag(std::FILE* file) {
    constexpr size_t kHeaderBytes = 10;
    constexpr unsigned char kFooterFlag = 0x10;
    std::array<unsigned char, kHeaderBytes> header{};
    if (std::fread(header.data(), 1, header.size(), file) != header.size() ||
        std::memcmp(header.data(), "ID3", 3) != 0)
        return 0;
    const off_t size = off_t{header[6] & 0x7F} << 21 | off_t{header[7] & 0x7F} << 14 |
                       off_t{header[8] & 0x7F} << 7 | off_t{header[9] & 0x7F};
    return off_t{kHeaderBytes} + size + ((header[5] & kFooterFlag) != 0 ? off_t{kHeaderBytes} : 0);
}

// Whether the first frame is an encoder's header that counts the stream's
// frames: "Xing" or "Info" with its frame-count flag, after the frame's side
// information, whose size depends on the MPEG version and the channels.
// (libmpg123 reads no other such header; a VBRI file is scanned.) Leaves the
// file at its start.
bool HasFrameCountHeader(std::FILE* file) {
    constexpr std::array<size_t, 3> kXingOffsets{13, 21, 36};
    constexpr size_t kFieldBytes = 4;
    constexpr unsigned char kFramesFlag = 0x01;
    std::array<unsigned char, kXingOffsets.back() + 2 * kFieldBytes> frame{};
    const off_t start = AfterId3v2Tag(file);
    const bool read = ::fseeko(file, start, SEEK_SET) == 0 &&
                      std::fread(frame.data(), 1, frame.size(), file) == frame.size();
    std::rewind(file);
    if (!read || frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0)
        return false;
    return std::any_of(kXingOffsets.begin(), kXingOffsets.end(), [&frame](size_t offset) {
        const unsigned char* tag = frame.data() + offset;
        return (std::memcmp(tag, "Xing", kFieldBytes) == 0 || std::memcmp(tag, "Info", kFieldBytes) == 0) &&
               (tag[2 * kFieldBytes - 1] & kFramesFlag) != 0;
    });
}

// The decoder takes the exact length from an encoder's header that counts the
// frames (frames times samples per frame, less the encoder's delay and
// padding); without one it has to read the whole file to know it.
bool MeasureLength(mpg123_handle* input, bool hasFrameCount) {
    return hasFrameCount || mpg123_scan(input) == MPG123_OK;
}

int EnvironmentInteger(void* context, const char* name, intptr_t* value) {
    const auto& environment = *static_cast<const std::map<std::string, intptr_t>*>(context);
    const auto it = name != nullptr ? environment.find(name) : environment.end();
    if (it == environment.end() || value == nullptr)
        return -1;
    *value = it->second;
    return 0;
}

} // namespace

KitPlayer::KitPlayer(const XA_NotificationTarget& target) : FTarget(target) {
    FTerminal.write = &KitPlayer::WriteToOutput;
    FThread = std::thread([this] { Run(); });
}

KitPlayer::~KitPlayer() {
    {
        std::lock_guard lock(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
}

void KitPlayer::Send(Command command) {
    {
        std::lock_guard lock(FLock);
        FCommands.push_back(std::move(command));
    }
    FWake.notify_all();
}

bool KitPlayer::HasWork() const {
    const bool canDecode = FState == State::Playing && FInput != nullptr && !FEndOfInput && !FFree.empty();
    const bool playedOut = FState == State::Playing && FEndOfInput && FQueued.empty();
    return FQuit || !FCommands.empty() || FBuffersDone.load() > 0 || canDecode || playedOut;
}

void KitPlayer::Run() {
    Post(XA_MSG_NOTIFY_READY);
    while (true) {
        Command command;
        bool haveCommand = false;
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return HasWork(); });
            if (FQuit)
                break;
            if (!FCommands.empty()) {
                command = std::move(FCommands.front());
                FCommands.pop_front();
                haveCommand = true;
            }
        }
        CollectPlayed();
        if (haveCommand)
            Execute(command);
        Feed();
    }
    StopFeedback();
    ReleaseInput();
    for (Filter& filter : FFilters) {
        if (filter.module.filter_delete != nullptr)
            filter.module.filter_delete(filter.stage.instance);
    }
}

void KitPlayer::Execute(const Command& c) {
    switch (c.code) {
    case XA_MSG_COMMAND_PLAY:
        return Play();
    case XA_MSG_COMMAND_PAUSE:
        return Pause();
    case XA_MSG_COMMAND_STOP:
        return Stop();
    case XA_MSG_COMMAND_SEEK:
        return Seek(c.values[0], c.values[1]);
    case XA_MSG_COMMAND_INPUT_OPEN:
        return OpenInput(c.text);
    case XA_MSG_COMMAND_INPUT_CLOSE:
        ++FInputSerial;
        ReleaseInput();
        return Post(XA_MSG_NOTIFY_INPUT_STATE, XA_INPUT_STATE_CLOSED);
    case XA_MSG_COMMAND_OUTPUT_CLOSE:
        CloseOutput();
        if (FState == State::Playing || FState == State::Paused)
            SetState(State::Stopped);
        return;
    case XA_MSG_COMMAND_OUTPUT_ADD_FILTER:
        return AddOutputFilter(c.text);
    case XA_MSG_SET_PLAYER_MODE:
        return Post(XA_MSG_NOTIFY_PLAYER_MODE, static_cast<uint32_t>(c.values[0]));
    case XA_MSG_SET_OUTPUT_VOLUME:
        return SetVolume(c.values[0], c.values[1], c.values[2]);
    case XA_MSG_GET_OUTPUT_VOLUME:
        return Post(XA_MSG_NOTIFY_OUTPUT_VOLUME, FMasterLevel, FPcmLevel, FBalance);
    case XA_MSG_SET_FEEDBACK_HANDLER_MODULE:
        return SetFeedbackModule(c.text);
    case XA_MSG_COMMAND_FEEDBACK_HANDLER_START:
        return StartFeedback();
    case XA_MSG_COMMAND_FEEDBACK_HANDLER_STOP:
        return StopFeedback();
    case XA_MSG_SET_FEEDBACK_AUDIO_EVENT_RATE:
        FFeedback.eventRate = static_cast<uint32_t>(std::max<intptr_t>(0, c.values[0]));
        return;
    case XA_MSG_SET_FEEDBACK_HANDLER_NAME:
        FFeedback.name = c.text;
        return;
    case XA_MSG_SET_FEEDBACK_HANDLER_ENVIRONMENT_INTEGER:
        FFeedback.environment[c.text] = c.values[0];
        return;
    default:
        return; // codes this kit does not know are ignored
    }
}

// ---- Input ----

void KitPlayer::OpenInput(const std::string& path) {
    ++FInputSerial;
    ReleaseInput();
    mpg123_handle* input = mpg123_new(nullptr, nullptr);
    FInputFile = std::fopen(path.c_str(), "rb");
    long rate = 0;
    int channels = 0, encoding = 0;
    bool ok = input != nullptr && FInputFile != nullptr &&
              std::setvbuf(FInputFile, nullptr, _IOFBF, kReadBlockBytes) == 0;
    if (ok) {
        const bool hasFrameCount = HasFrameCountHeader(FInputFile);
        mpg123_param(input, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        ok = mpg123_replace_reader_handle(input, &ReadStream, &SeekStream, nullptr) == MPG123_OK &&
             mpg123_open_handle(input, FInputFile) == MPG123_OK && MeasureLength(input, hasFrameCount) &&
             mpg123_getformat(input, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
             (channels == 1 || channels == 2);
    }
    // One output format for the whole file: 16-bit signed at the first frame's rate.
    ok = ok && mpg123_format_none(input) == MPG123_OK &&
         mpg123_format(input, rate, channels, MPG123_ENC_SIGNED_16) == MPG123_OK;
    const off_t length = ok ? mpg123_length(input) : -1;
    if (!ok || length < 0) {
        if (input != nullptr)
            mpg123_delete(input);
        CloseInputFile();
        PostError(XA_ERROR_SOURCE_INPUT, XA_ERROR_INPUT_OPEN_FAILED);
        return Post(XA_MSG_NOTIFY_INPUT_STATE, XA_INPUT_STATE_CLOSED);
    }
    FInput = input;
    FRate = rate;
    FChannels = channels;
    FLengthSamples = static_cast<uint64_t>(length);
    FLengthMs = Milliseconds(FLengthSamples);
    FBuffers.assign(kBufferCount, Buffer{});
    FFree.clear();
    FQueued.clear();
    for (Buffer& buffer : FBuffers)
        FFree.push_back(&buffer);
    mpg123_frameinfo info{}; // of the first frame, read while finding the format
    mpg123_info(input, &info);
    RewindTo(0);
    FState = State::Stopped;
    Post(XA_MSG_NOTIFY_INPUT_STATE, XA_INPUT_STATE_OPEN);
    Post(XA_MSG_NOTIFY_STREAM_PARAMETERS, static_cast<uint32_t>(rate), static_cast<uint32_t>(info.bitrate),
         static_cast<uint32_t>(channels));
    Post(XA_MSG_NOTIFY_STREAM_DURATION, FLengthMs);
    PostPosition(0); // the exact range is known before the first position
}

void KitPlayer::ReleaseInput() {
    CloseOutput();
    if (FInput != nullptr) {
        mpg123_close(FInput);
        mpg123_delete(FInput);
        FInput = nullptr;
    }
    CloseInputFile();
    FState = State::Stopped;
    FLengthSamples = 0;
    FLengthMs = 0;
}

void KitPlayer::CloseInputFile() {
    if (FInputFile != nullptr)
        std::fclose(FInputFile);
    FInputFile = nullptr;
}

void KitPlayer::RewindTo(uint64_t sample) {
    if (FInput == nullptr)
        return;
    const off_t at =
        sample == 0 ? Reopen()
                    : mpg123_seek(FInput, static_cast<off_t>(std::min(sample, FLengthSamples)), SEEK_SET);
    FDecodedSample = FPlayedSample = at >= 0 ? static_cast<uint64_t>(at) : 0;
    FEndOfInput = false;
    FLastPostedMs = Milliseconds(FPlayedSample);
    FFeedback.nextEventSample = FPlayedSample;
}

// The start is reached by opening the stream afresh, not by a seek: a stream
// whose encoder's delay spans more than a frame (MPEG-2 and 2.5 with an
// encoder's header) would be decoded from a frame just before its first kept
// sample, and a few of its samples would then differ by one step from the
// file decoded from its first frame. The output format stays set.
off_t KitPlayer::Reopen() {
    mpg123_close(FInput);
    const bool reopened =
        ::fseeko(FInputFile, 0, SEEK_SET) == 0 && mpg123_open_handle(FInput, FInputFile) == MPG123_OK;
    return reopened ? 0 : -1;
}

bool KitPlayer::DecodeInto(Buffer& buffer) {
    const size_t frameBytes = static_cast<size_t>(FChannels) * 2;
    buffer.bytes.resize(kFramesPerBuffer * frameBytes);
    for (int attempt = 0; attempt < 4; ++attempt) {
        size_t done = 0;
        const int result = mpg123_read(FInput, buffer.bytes.data(), buffer.bytes.size(), &done);
        done -= done % frameBytes;
        if (done > 0) {
            buffer.bytes.resize(done);
            FDecodedSample += done / frameBytes;
            buffer.endSample = FDecodedSample;
            return true;
        }
        if (result != MPG123_NEW_FORMAT && result != MPG123_OK)
            return false; // the end, or a stream damaged past what the decoder can skip
    }
    return false;
}

// ---- Playing ----

// Every free buffer is decoded before any is written: an output that takes
// buffers faster than they are decoded then wakes once for the lot, not once
// per buffer (each wake-up costs more than decoding a buffer).
void KitPlayer::Feed() {
    const size_t alreadyQueued = FQueued.size();
    while (FState == State::Playing && FInput != nullptr && !FEndOfInput && !FFree.empty()) {
        Buffer* buffer = FFree.front();
        if (!DecodeInto(*buffer)) {
            FEndOfInput = true;
            break;
        }
        RunFilters(*buffer);
        FFree.pop_front();
        FQueued.push_back(buffer);
    }
    for (size_t i = alreadyQueued; i < FQueued.size(); ++i)
        FOutput.Write(FQueued[i]->bytes.data(), FQueued[i]->bytes.size());
}

// Buffers come back in the order they were queued. The feedback handler sees
// each one as it has been heard, so a display keeps in step with the sound.
void KitPlayer::TakePlayed() {
    for (uint32_t done = FBuffersDone.exchange(0); done > 0 && !FQueued.empty(); --done) {
        Buffer* buffer = FQueued.front();
        const uint64_t frames = buffer->bytes.size() / (2 * static_cast<size_t>(FChannels));
        SendFeedback(*buffer, buffer->endSample - frames);
        FPlayedSample = buffer->endSample;
        FFree.push_back(buffer);
        FQueued.pop_front();
    }
}

void KitPlayer::CollectPlayed() {
    const uint64_t before = FPlayedSample;
    TakePlayed();
    if (FState == State::Playing && FEndOfInput && FQueued.empty()) {
        CloseOutput();
        PostPosition(FLengthMs); // the last one: the whole file has been heard
        SetState(State::EndOfStream);
        return;
    }
    const uint32_t ms = Milliseconds(FPlayedSample);
    if (FPlayedSample != before && ms + 1 < FLengthMs && ms >= FLastPostedMs + kPositionIntervalMs)
        PostPosition(ms);
}

void KitPlayer::Play() {
    if (FInput == nullptr || FState == State::Playing)
        return;
    if (FState == State::EndOfStream)
        RewindTo(0);
    if (!OpenOutput())
        return PostError(XA_ERROR_SOURCE_OUTPUT, XA_ERROR_OUTPUT_OPEN_FAILED);
    FOutput.Restart();
    SetState(State::Playing);
}

// The output holds its sound where it is, so playing on starts exactly there.
void KitPlayer::Pause() {
    if (FState != State::Playing)
        return;
    FOutput.Pause();
    SetState(State::Paused);
}

void KitPlayer::Stop() {
    if (FInput == nullptr)
        return;
    CloseOutput();
    RewindTo(0);
    SetState(State::Stopped);
}

void KitPlayer::Seek(intptr_t offset, intptr_t range) {
    if (FInput == nullptr || range <= 0 || offset < 0)
        return;
    const uint64_t ms =
        static_cast<uint64_t>(std::min(offset, range)) * FLengthMs / static_cast<uint64_t>(range);
    ResetOutput();
    RewindTo(ms * static_cast<uint64_t>(FRate) / 1000);
    if (FState == State::EndOfStream)
        SetState(State::Stopped);
    PostPosition(static_cast<uint32_t>(ms));
}

// Every queued buffer comes back unplayed; decoding goes on from what was heard.
void KitPlayer::ResetOutput() {
    TakePlayed();
    if (FOutput.IsOpen() && !FQueued.empty()) {
        FResetting.store(true);
        FOutput.Reset();
        FResetting.store(false);
        TakePlayed(); // those that ended before the reset began
    }
    for (Buffer* buffer : FQueued)
        FFree.push_back(buffer);
    FQueued.clear();
    FBuffersDone.store(0);
    RewindTo(FPlayedSample);
}

void KitPlayer::CloseOutput() {
    if (!FOutput.IsOpen())
        return;
    ResetOutput();
    FOutput.Close();
    Post(XA_MSG_NOTIFY_OUTPUT_STATE, XA_OUTPUT_STATE_CLOSED);
}

bool KitPlayer::OpenOutput() {
    if (FOutput.IsOpen())
        return true;
    const PcmFormat format{FChannels, static_cast<int>(FRate), 16};
    const bool opened = FOutput.Open(format, [this](WaveOut::Event event, const void*) {
        if (event != WaveOut::Event::BufferDone || FResetting.load())
            return;
        FBuffersDone.fetch_add(1);
        { std::lock_guard lock(FLock); } // the player's thread is waiting or will see the count
        FWake.notify_all();
    });
    if (opened) {
        ApplyVolume();
        Post(XA_MSG_NOTIFY_OUTPUT_STATE, XA_OUTPUT_STATE_OPEN);
    }
    return opened;
}

void KitPlayer::SetVolume(intptr_t balance, intptr_t pcm, intptr_t master) {
    FBalance = LevelOrUnchanged(balance, FBalance);
    FPcmLevel = LevelOrUnchanged(pcm, FPcmLevel);
    FMasterLevel = LevelOrUnchanged(master, FMasterLevel);
    ApplyVolume();
}

// PCM and master levels scale both channels; the balance turns one side down.
void KitPlayer::ApplyVolume() {
    const double level = FPcmLevel / double(kMaxLevel) * FMasterLevel / double(kMaxLevel);
    const double left = level * std::min(1.0, (kMaxLevel - FBalance) / (kMaxLevel / 2.0));
    const double right = level * std::min(1.0, FBalance / (kMaxLevel / 2.0));
    const auto scale = [](double gain) { return static_cast<uint32_t>(std::lround(gain * 0xFFFF)); };
    FOutput.SetVolume(scale(left) | scale(right) << 16);
}

// ---- Modules ----

void KitPlayer::AddOutputFilter(const std::string& moduleText) {
    const XA_ModuleRegisterFunction function = ModuleFunction(moduleText);
    if (function == nullptr)
        return PostError(XA_ERROR_SOURCE_MODULE, XA_ERROR_MODULE_REFUSED);
    for (const Filter& filter : FFilters) {
        if (filter.function == function)
            return; // a module is in the chain once
    }
    Filter filter;
    filter.function = function;
    void* instance = nullptr;
    if (function(&filter.module) != 0 || filter.module.api_version != XA_OUTPUT_FILTER_API_VERSION ||
        filter.module.write == nullptr ||
        (filter.module.filter_new != nullptr && filter.module.filter_new(&instance) != 0))
        return PostError(XA_ERROR_SOURCE_MODULE, XA_ERROR_MODULE_REFUSED);
    filter.stage.write = filter.module.write;
    filter.stage.instance = instance;
    FFilters.push_back(filter);
    for (size_t i = 0; i < FFilters.size(); ++i)
        FFilters[i].stage.next = i + 1 < FFilters.size() ? &FFilters[i + 1].stage : &FTerminal;
}

void KitPlayer::RunFilters(Buffer& buffer) {
    if (FFilters.empty())
        return;
    XA_OutputStage* head = &FFilters.front().stage;
    head->write(head, buffer.bytes.data(), static_cast<uint32_t>(buffer.bytes.size()), 2, FChannels, FRate);
}

// The end of the chain: the buffer is queued on the output by the caller.
int KitPlayer::WriteToOutput(XA_OutputStage*, void*, uint32_t, intptr_t, intptr_t, intptr_t) {
    return 0;
}

void KitPlayer::SetFeedbackModule(const std::string& moduleText) {
    StopFeedback();
    FFeedback.module = {};
    const XA_ModuleRegisterFunction function = ModuleFunction(moduleText);
    FFeedback.registered = function != nullptr && function(&FFeedback.module) == 0 &&
                           FFeedback.module.api_version == XA_FEEDBACK_HANDLER_API_VERSION &&
                           FFeedback.module.handler_new != nullptr &&
                           FFeedback.module.handler_delete != nullptr;
    if (!FFeedback.registered)
        PostError(XA_ERROR_SOURCE_MODULE, XA_ERROR_MODULE_REFUSED);
}

void KitPlayer::StartFeedback() {
    if (!FFeedback.registered || FFeedback.instance != nullptr)
        return;
    const XA_FeedbackHandlerModule& module = FFeedback.module;
    const XA_FeedbackEnvironment environment{&FFeedback.environment, &EnvironmentInteger};
    void* instance = nullptr;
    if ((module.probe != nullptr && module.probe(FFeedback.name.c_str()) != 0) ||
        module.handler_new(&instance, &environment) != 0)
        return PostError(XA_ERROR_SOURCE_MODULE, XA_ERROR_MODULE_REFUSED);
    FFeedback.instance = instance;
    if (module.handle_message != nullptr)
        module.handle_message(instance, XA_FEEDBACK_MESSAGE_START, nullptr);
    Post(XA_MSG_NOTIFY_FEEDBACK_HANDLER_STATE, 1);
}

void KitPlayer::StopFeedback() {
    if (FFeedback.instance == nullptr)
        return;
    if (FFeedback.module.handle_message != nullptr)
        FFeedback.module.handle_message(FFeedback.instance, XA_FEEDBACK_MESSAGE_STOP, nullptr);
    FFeedback.module.handler_delete(FFeedback.instance);
    FFeedback.instance = nullptr;
    Post(XA_MSG_NOTIFY_FEEDBACK_HANDLER_STATE, 0);
}

// eventRate events a second of audio, each with the samples from its moment
// on (within the buffer) as signed 8-bit samples, channel after channel.
void KitPlayer::SendFeedback(const Buffer& buffer, uint64_t startSample) {
    if (FFeedback.instance == nullptr || FFeedback.eventRate == 0 ||
        FFeedback.module.handle_audio_event == nullptr)
        return;
    const size_t channels = static_cast<size_t>(FChannels);
    const uint64_t interval = std::max<uint64_t>(1, static_cast<uint64_t>(FRate) / FFeedback.eventRate);
    FFeedback.nextEventSample = std::max(FFeedback.nextEventSample, startSample);
    for (; FFeedback.nextEventSample < buffer.endSample; FFeedback.nextEventSample += interval) {
        const size_t first = static_cast<size_t>(FFeedback.nextEventSample - startSample);
        const size_t count =
            std::min<size_t>(buffer.endSample - FFeedback.nextEventSample, kMaxFeedbackSamples);
        FFeedback.samples.resize(count * channels);
        for (size_t c = 0; c < channels; ++c) {
            for (size_t i = 0; i < count; ++i) {
                int16_t sample;
                std::memcpy(&sample, buffer.bytes.data() + 2 * ((first + i) * channels + c), 2);
                FFeedback.samples[c * count + i] = static_cast<int8_t>(sample >> 8);
            }
        }
        const XA_FeedbackAudioEvent event{Milliseconds(FFeedback.nextEventSample),
                                          static_cast<uint32_t>(FRate), static_cast<uint32_t>(channels),
                                          static_cast<uint32_t>(count), FFeedback.samples.data()};
        FFeedback.module.handle_audio_event(FFeedback.instance, &event);
    }
}

// ---- Notifications ----

void KitPlayer::SetState(State state) {
    FState = state;
    static constexpr int kStates[] = {XA_PLAYER_STATE_STOPPED, XA_PLAYER_STATE_PLAYING,
                                      XA_PLAYER_STATE_PAUSED, XA_PLAYER_STATE_EOS};
    Post(XA_MSG_NOTIFY_PLAYER_STATE, static_cast<uint32_t>(kStates[static_cast<int>(state)]));
}

uint32_t KitPlayer::Milliseconds(uint64_t sample) const {
    return FRate > 0 ? static_cast<uint32_t>(sample * 1000 / static_cast<uint64_t>(FRate)) : 0;
}

void KitPlayer::PostPosition(uint32_t offset) {
    FLastPostedMs = offset;
    Post(XA_MSG_NOTIFY_INPUT_POSITION, offset, FLengthMs);
}

void KitPlayer::PostError(int source, int code) {
    Post(XA_MSG_NOTIFY_ERROR, static_cast<uint32_t>(source), static_cast<uint32_t>(code));
}

void KitPlayer::Post(int code, uint32_t a, uint32_t b, uint32_t c) {
    if (FTarget.post == nullptr)
        return;
    const uintptr_t wParam = uintptr_t(a) | uintptr_t(b) << 32;
    const intptr_t lParam = static_cast<intptr_t>(uint64_t(c) | uint64_t(FInputSerial) << 32);
    FTarget.post(FTarget.context, XA_NOTIFICATION_BASE + static_cast<uint32_t>(code), wParam, lParam);
}

} // namespace platform::decoderkit
