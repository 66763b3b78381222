/*
 * Drives the decoder kit through its C messages and compares what it posts and plays with known
 * values. The player tests send commands through an Inbox, which gathers notifications arriving on
 * the kit's thread and lets the test thread wait for them, while a WavSinkScope keeps the sound of
 * each play as a numbered file. The filter and feedback callbacks are plain functions, so they
 * report through globals that a test sets before it sends the module. The analyzer tests need no
 * player and call their functions directly.
 */
#include "platform/decoderkit/DecoderKit.h"

#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

using namespace corvane_test;
using namespace std::chrono_literals;

namespace {

// A notification target that keeps every message the kit posts.
class Inbox {
public:
    // The kit may post before player_new returns. That works because every member, the lock and
    // the message list included, is initialized before this body runs.
    Inbox() { EXPECT_EQ(player_new(&FPlayer, &FTarget), 0); }
    // The player goes before the members do, so the kit's thread cannot post into a destroyed lock
    // or list.
    ~Inbox() { DeletePlayer(); }
    void DeletePlayer() {
        // A test may call this early to watch the deletion; clearing the pointer makes the
        // destructor's later call pass null instead of a deleted player.
        player_delete(FPlayer);
        FPlayer = nullptr;
    }

    XA_Player* Player() const { return FPlayer; }
    // Waits for a message with this code (and this first value, when given).
    bool WaitFor(int code, std::optional<uint32_t> first = {}, std::chrono::milliseconds bound = kHangGuard) {
        // The search covers everything received since construction, so a message that came before
        // this call satisfies it at once. For the same reason it cannot tell a second end from the
        // first; PlayToEnd counts ends instead.
        std::unique_lock lock(FLock);
        return FArrived.wait_for(lock, bound, [&] { return Find(code, first) != nullptr; });
    }
    // Returns copies, so the caller can read them without the lock while the kit's thread goes on
    // adding messages.
    std::vector<XA_Message> All(int code) {
        std::lock_guard lock(FLock);
        std::vector<XA_Message> found;
        std::copy_if(FMessages.begin(), FMessages.end(), std::back_inserter(found),
                     [code](const XA_Message& m) { return m.code == code; });
        return found;
    }
    size_t Count() {
        std::lock_guard lock(FLock);
        return FMessages.size();
    }
    void Open(const std::string& path) {
        control_message_send_S(FPlayer, XA_MSG_COMMAND_INPUT_OPEN, path.c_str());
    }
    // Plays (again) and waits for this play's end.
    void PlayToEnd() {
        // Counted before the command goes out, so an end that arrives before the wait begins still
        // counts: with one end on record, the wait is over at two. Ends() has released the lock by
        // then, which leaves Post free to take it.
        const size_t ends = Ends();
        control_message_send_N(FPlayer, XA_MSG_COMMAND_PLAY);
        std::unique_lock lock(FLock);
        EXPECT_TRUE(FArrived.wait_for(lock, kHangGuard, [&] { return CountEnds() > ends; }));
    }
    size_t Ends() {
        std::lock_guard lock(FLock);
        return CountEnds();
    }

private:
    // Runs on the kit's thread. The context is the Inbox that FTarget was built with, since a C
    // callback cannot carry an object itself.
    static void Post(void* context, uint32_t id, uintptr_t wParam, intptr_t lParam) {
        auto* inbox = static_cast<Inbox*>(context);
        XA_Message message{};
        // Not inbox->FPlayer: the kit's thread posts before player_new has stored it.
        ASSERT_EQ(control_win32_params_to_message(nullptr, &message, id, wParam, lParam), 0);
        {
            // Held only for the append, so a waiter woken by the notification below does not find
            // the lock still taken.
            std::lock_guard lock(inbox->FLock);
            inbox->FMessages.push_back(message);
        }
        inbox->FArrived.notify_all();
    }
    // The caller must hold FLock. Ends() takes it first, and the wait in PlayToEnd already holds
    // it when its condition runs; calling Ends() there would lock the same mutex twice.
    size_t CountEnds() const {
        return size_t(std::count_if(FMessages.begin(), FMessages.end(), [](const XA_Message& m) {
            return m.code == XA_MSG_NOTIFY_PLAYER_STATE && m.data.state == XA_PLAYER_STATE_EOS;
        }));
    }
    // The caller must hold FLock, also while it uses the result: the pointer leads into FMessages,
    // and the next append may move the elements. Without a first value, the code alone decides.
    const XA_Message* Find(int code, std::optional<uint32_t> first) const {
        for (const XA_Message& m : FMessages) {
            if (m.code == code && (!first || m.data.values.a == *first))
                return &m;
        }
        return nullptr;
    }

    XA_NotificationTarget FTarget{&Inbox::Post, this};
    XA_Player* FPlayer = nullptr;
    std::mutex FLock;
    std::condition_variable FArrived;
    std::vector<XA_Message> FMessages;
};

// A whole number of cycles in 128 samples keeps the tone's energy in one band of the analyzer. The
// default amplitude stays within the 127 an int8_t can hold: one cycle peaks at sample 32 with
// 120.
std::vector<int8_t> Sine(int cyclesPer128, int count, double amplitude = 120) {
    std::vector<int8_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] =
            int8_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * cyclesPer128 * i / 128)));
    return samples;
}

// ---- A test output filter: halves every sample, counts its instances and writes.
int gFilterInstances = 0;
int gFilterWrites = 0;
// Makes NewFilter fail. It outlives a test, so a test that sets it has to clear it again.
bool gFilterRefuses = false;

// The size is in bytes, two to a sample. Halving happens in place and the same buffer goes on to
// the next stage; without that call nothing would reach the output.
int HalvingWrite(XA_OutputStage* stage, void* buffer, uint32_t size, intptr_t a, intptr_t b, intptr_t c) {
    ++gFilterWrites;
    auto* samples = static_cast<int16_t*>(buffer);
    for (uint32_t i = 0; i < size / 2; ++i)
        samples[i] = int16_t(samples[i] / 2);
    return stage->next->write(stage->next, buffer, size, a, b, c);
}
// Only a successful creation is counted. The instance stays null because this filter keeps its
// counts in globals.
int NewFilter(void** instance) {
    if (gFilterRefuses)
        return -1;
    ++gFilterInstances;
    *instance = nullptr;
    return 0;
}
int RegisterHalvingFilter(void* table) {
    auto* module = static_cast<XA_OutputFilterModule*>(table);
    module->api_version = XA_OUTPUT_FILTER_API_VERSION;
    module->filter_new = &NewFilter;
    module->write = &HalvingWrite;
    return 0;
}

// ---- A test feedback handler: records what the kit gives it.
struct FeedbackLog {
    // Guards the fields below while the callbacks run; the test reads them without it once the
    // player is gone.
    std::mutex lock;
    std::vector<std::string> calls;
    intptr_t window = 0;
    int events = 0;
    uint32_t channels = 0, samples = 0;
};
// The callbacks use this without a null check, so it must point to a live log from before the
// module is sent until the player has been deleted.
FeedbackLog* gFeedback = nullptr;

// The comparison is case-sensitive: "Recorder" is accepted and "recorder" refused. Nothing is
// logged here, so probing leaves no entry among the calls.
int Probe(const char* name) {
    return std::string(name) == "Recorder" ? 0 : -1;
}
int NewHandler(void** instance, const XA_FeedbackEnvironment* environment) {
    std::lock_guard lock(gFeedback->lock);
    gFeedback->calls.push_back("new");
    // Asks for the integer by name, which only works if the test has set it before starting the
    // handler.
    environment->get_integer(environment->context, "CLIENT.MAIN-WINDOW", &gFeedback->window);
    *instance = gFeedback;
    return 0;
}
int DeleteHandler(void*) {
    std::lock_guard lock(gFeedback->lock);
    gFeedback->calls.push_back("delete");
    return 0;
}
int HandleMessage(void*, int code, const void*) {
    std::lock_guard lock(gFeedback->lock);
    // Codes go into the same list as "new" and "delete", so one comparison checks both the
    // messages and their order.
    gFeedback->calls.push_back(std::to_string(code));
    return 0;
}
int AudioEvent(void*, const XA_FeedbackAudioEvent* event) {
    std::lock_guard lock(gFeedback->lock);
    ++gFeedback->events;
    // Each event overwrites the format of the one before; only the number of events adds up.
    gFeedback->channels = event->nb_channels;
    gFeedback->samples = event->nb_samples;
    return 0;
}
int RegisterRecorder(void* table) {
    auto* module = static_cast<XA_FeedbackHandlerModule*>(table);
    *module = XA_FeedbackHandlerModule{XA_FEEDBACK_HANDLER_API_VERSION,
                                       &Probe,
                                       nullptr,
                                       &NewHandler,
                                       &DeleteHandler,
                                       nullptr,
                                       nullptr,
                                       &HandleMessage,
                                       &AudioEvent};
    return 0;
}

} // namespace

TEST(DecoderKit, TheBandHoldingASineIsTheHighest) {
    XA_FftAnalyzer* analyzer = nullptr;
    ASSERT_EQ(fft_analyzer_new(&analyzer), 0);
    // All of these lie below 64 cycles, half of the 128 samples, above which a tone would fold
    // back onto a lower band.
    for (int cycles : {1, 5, 17, 40, 63}) {
        const auto sine = Sine(cycles, 128);
        fft_analyzer_set_samples(analyzer, sine.data(), 128);
        uint8_t bands[64];
        ASSERT_EQ(fft_analyzer_get_spectrum(analyzer, bands, 64), 0);
        const auto top = std::max_element(std::begin(bands), std::end(bands)) - std::begin(bands);
        // Band 0 holds one cycle, not the constant part, so the index is one less than the cycles:
        // 5 cycles peak in band 4 and 63 in band 62.
        EXPECT_EQ(top, cycles - 1) << cycles;
        EXPECT_GT(bands[cycles - 1], 240) << cycles;
    }
    const std::vector<int8_t> silence(128, 0);
    fft_analyzer_set_samples(analyzer, silence.data(), 200); // more than it takes: the first 128
    uint8_t bands[64];
    fft_analyzer_get_spectrum(analyzer, bands, 64);
    EXPECT_EQ(*std::max_element(std::begin(bands), std::end(bands)), 0);
    ASSERT_EQ(fft_analyzer_delete(&analyzer), 0);
    EXPECT_EQ(analyzer, nullptr);
}

TEST(DecoderKit, InterpolationStretchesSignedAndUnsignedSamplesAlike) {
    const int8_t signedSamples[] = {0, 100};
    // The same two values around a midpoint of 128: 128 stands for 0 and 228 for 100, so both
    // calls must give the same output.
    const uint8_t unsignedSamples[] = {128, 228};
    int8_t fromSigned[251], fromUnsigned[251];
    ASSERT_EQ(fft_analyzer_interpolate_samples_signed(signedSamples, 2, fromSigned, 251), 0);
    ASSERT_EQ(fft_analyzer_interpolate_samples_unsigned(unsignedSamples, 2, fromUnsigned, 251), 0);
    EXPECT_EQ(fromSigned[0], 0);
    // The 251 outputs make 250 steps from the first input to the last, so output 125 is halfway
    // between 0 and 100, and output 250 is the last input itself.
    EXPECT_EQ(fromSigned[125], 50);
    EXPECT_EQ(fromSigned[250], 100);
    EXPECT_TRUE(std::equal(std::begin(fromSigned), std::end(fromSigned), std::begin(fromUnsigned)));
    EXPECT_EQ(fft_analyzer_interpolate_samples_signed(nullptr, 5, fromSigned, 251), -1);
}

TEST(DecoderKit, OpensWithTheExactRangeAndEndsWithALastPosition) {
    WavSinkScope sink;
    Inbox inbox;
    inbox.Open(DataPath("audio/tone.mp3"));
    ASSERT_TRUE(inbox.WaitFor(XA_MSG_NOTIFY_INPUT_POSITION));
    // Posted on opening, before any play, so the range has to be right without having decoded the
    // sound for the output.
    const auto first = inbox.All(XA_MSG_NOTIFY_INPUT_POSITION).front().data.input_position;
    EXPECT_EQ(first.offset, 0u);
    inbox.PlayToEnd();
    const auto positions = inbox.All(XA_MSG_NOTIFY_INPUT_POSITION);
    for (const XA_Message& m : positions)
        EXPECT_EQ(m.data.input_position.range, first.range);
    EXPECT_EQ(positions.back().data.input_position.offset, first.range);
    // Positions are in milliseconds: the frames written at 32000 Hz, converted and rounded down,
    // must give the range announced at the start.
    EXPECT_EQ(sink.File(1).Frames() * 1000 / 32000, first.range);
}

// The one-second tone behind an ID3v2 tag and an encoder's "Info" header
// that counts its 29 frames: the decoder takes the length from the header
// (less its delay) instead of reading the file through.
std::string WithFrameCountHeader(const std::string& mp3) {
    // Most significant byte first, whatever the machine's own order: 4176, the size of 29 frames,
    // becomes 00 00 10 50.
    const auto bigEndian = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = static_cast<char>(value >> (24 - 8 * i));
        return bytes;
    };
    // 1152 samples at 32000 Hz last 36 ms, which at 32 kbit/s is 1152 bits, or 144 bytes.
    constexpr size_t kFrameBytes = 144; // 32 kbit/s at 32000 Hz
    // Borrows the tone's own frame header, so the added frame has the same format and length as
    // those after it.
    std::string info = mp3.substr(0, 4);
    info.resize(36, '\0'); // after the side information of a joint-stereo MPEG-1 frame
    // The 3 announces two fields, the frame count and the byte count. The bytes include this added
    // frame, the frame count does not: 29 frames, but 4176 + 144 = 4320 bytes.
    info += "Info" + bigEndian(3) + bigEndian(uint32_t(mp3.size() / kFrameBytes)) +
            bigEndian(uint32_t(mp3.size() + kFrameBytes));
    info.resize(kFrameBytes, '\0');
    // The explicit length of 10 is needed because the literal contains zero bytes. Its last byte,
    // 0x14, is the size of the 20 bytes that follow.
    const std::string tag = std::string("ID3\3\0\0\0\0\0\x14", 10) + std::string(20, '\0');
    return tag + info + mp3;
}

TEST(DecoderKit, AFrameCountHeaderGivesTheLengthAndSeeksStayExact) {
    constexpr uint64_t kRate = 32000;
    // 33408 - 529 = 32879 samples, which makes a range of 1027 ms after rounding down.
    constexpr uint64_t kSamples = 29 * 1152 - 529; // the frames less the decoder's delay
    const std::string path = MakeTempFolder() + "counted.mp3";
    WriteFile(path, WithFrameCountHeader(ReadFile(DataPath("audio/tone.mp3"))));
    {
        WavSinkScope sink;
        Inbox inbox;
        inbox.Open(path);
        ASSERT_TRUE(inbox.WaitFor(XA_MSG_NOTIFY_INPUT_POSITION));
        EXPECT_EQ(inbox.All(XA_MSG_NOTIFY_INPUT_POSITION).front().data.input_position.range,
                  kSamples * 1000 / kRate);
        inbox.PlayToEnd();
        // Gives a surplus end time to arrive, since the count below must be exactly one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // nothing more comes
        const auto states = inbox.All(XA_MSG_NOTIFY_PLAYER_STATE);
        EXPECT_EQ(std::count_if(states.begin(), states.end(),
                                [](const XA_Message& m) { return m.data.state == XA_PLAYER_STATE_EOS; }),
                  1);
        EXPECT_EQ(sink.File(1).Frames(), kSamples);
    }
    WavSinkScope sink;
    Inbox inbox;
    inbox.Open(path);
    ASSERT_TRUE(inbox.WaitFor(XA_MSG_NOTIFY_INPUT_POSITION));
    // Position 1 of 2, the middle of the file, asked for before playing starts.
    control_message_send_II(inbox.Player(), XA_MSG_COMMAND_SEEK, 1, 2);
    inbox.PlayToEnd();
    // Evaluated left to right, rounding down as the seek does: 1027 ms, half is 513 ms, which is
    // sample 16416. That leaves 32879 - 16416 = 16463 samples to play.
    const uint64_t from = kSamples * 1000 / kRate / 2 * kRate / 1000;
    EXPECT_EQ(sink.File(1).Frames(), kSamples - from);
}

// The file as libmpg123 decodes it from its first frame, in 16-bit samples.
std::vector<int16_t> DecodedByLibmpg123(const std::string& path) {
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    std::vector<int16_t> samples;
    if (decoder == nullptr || mpg123_open(decoder, path.c_str()) != MPG123_OK) {
        mpg123_delete(decoder);
        return samples;
    }
    std::vector<int16_t> block(8192);
    int result = MPG123_OK;
    // A new format is news rather than a failure, so reading goes on. The bytes are kept whatever
    // the result, because the last read may deliver some too. A failure to open gives an empty
    // list, which the caller checks for.
    while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
        size_t bytes = 0;
        result = mpg123_read(decoder, block.data(), block.size() * sizeof(int16_t), &bytes);
        samples.insert(samples.end(), block.begin(), block.begin() + std::ptrdiff_t(bytes / sizeof(int16_t)));
    }
    mpg123_delete(decoder);
    return samples;
}

// Every sample as libmpg123 decodes the file, on the first play and on a play
// after the end. The MPEG-2 (22,050 Hz stereo) and MPEG-2.5 (11,025 Hz mono)
// files are lame 3.100's VBR with its header, whose encoder's delay spans more
// than one of their frames.
TEST(DecoderKit, PlaysEverySampleAsLibmpg123DecodesIt) {
    for (const char* name : {"tone.mp3", "vbr-mpeg2.mp3", "vbr-mpeg25.mp3"}) {
        const std::string path = DataPath(std::string("audio/") + name);
        const std::vector<int16_t> reference = DecodedByLibmpg123(path);
        ASSERT_FALSE(reference.empty()) << name;
        WavSinkScope sink;
        Inbox inbox;
        inbox.Open(path);
        inbox.PlayToEnd();
        inbox.PlayToEnd();
        for (int play = 1; play <= 2; ++play) {
            const std::vector<int16_t> played = sink.File(play).Samples();
            // Must stop the test on a difference, because std::mismatch below takes its length
            // from the played samples and would run past a shorter reference.
            ASSERT_EQ(played.size(), reference.size()) << name << ", play " << play;
            const auto mismatch = std::mismatch(played.begin(), played.end(), reference.begin());
            // The details are only evaluated on a failure, when both iterators point at a real
            // sample; on success they stand at the end and must not be read.
            EXPECT_TRUE(mismatch.first == played.end())
                << name << ", play " << play << ": sample " << (mismatch.first - played.begin()) << " is "
                << *mismatch.first << ", not " << *mismatch.second;
        }
    }
}

TEST(DecoderKit, FiltersRunInTheOutputChainOnceEach) {
    WavSinkScope sink;
    // Plays first and without a filter, so File(1) is the yardstick for the filtered File(2).
    Inbox plain;
    plain.Open(DataPath("audio/tone.mp3"));
    plain.PlayToEnd();
    gFilterInstances = gFilterWrites = 0;
    gFilterRefuses = false;
    Inbox filtered;
    const std::string module = platform::XAudioModuleText(&RegisterHalvingFilter);
    control_message_send_SI(filtered.Player(), XA_MSG_COMMAND_OUTPUT_ADD_FILTER, module.c_str(), 0);
    // The same module again: it must not get a second instance, which would leave a quarter of the
    // sound instead of half.
    control_message_send_SI(filtered.Player(), XA_MSG_COMMAND_OUTPUT_ADD_FILTER, module.c_str(), 0);
    filtered.Open(DataPath("audio/tone.mp3"));
    filtered.PlayToEnd();
    EXPECT_EQ(gFilterInstances, 1);
    EXPECT_GE(gFilterWrites, 7); // every buffer of the second, once
    EXPECT_NEAR(double(sink.File(2).Peak()), sink.File(1).Peak() / 2.0, 1);
}

TEST(DecoderKit, ARefusedOrUnknownModuleIsReportedAndLeavesTheSoundAlone) {
    WavSinkScope sink;
    gFilterRefuses = true;
    gFilterWrites = 0;
    Inbox inbox;
    // The first text names a real function whose filter then refuses to start. The others never
    // get that far: no address, letters after the digits, and another kind of module.
    for (const std::string& module :
         {platform::XAudioModuleText(&RegisterHalvingFilter), std::string("function@"),
          std::string("function@12zz"), std::string("library.so")})
        control_message_send_SI(inbox.Player(), XA_MSG_COMMAND_OUTPUT_ADD_FILTER, module.c_str(), 0);
    inbox.Open(DataPath("audio/tone.mp3"));
    inbox.PlayToEnd();
    gFilterRefuses = false;
    // One error for each of the four texts, so one failure neither hides nor stops the next.
    EXPECT_EQ(inbox.All(XA_MSG_NOTIFY_ERROR).size(), 4u);
    EXPECT_EQ(gFilterWrites, 0);
    EXPECT_GT(sink.File(1).Peak(), 1000);
}

TEST(DecoderKit, FeedbackHandlerGetsItsEnvironmentAndTheAudioAtItsRate) {
    WavSinkScope sink;
    // Declared outside the player's block, because deleting the player still calls the handler,
    // which logs "delete".
    FeedbackLog log;
    gFeedback = &log;
    {
        Inbox inbox;
        XA_Player* player = inbox.Player();
        control_message_send_SI(player, XA_MSG_SET_FEEDBACK_HANDLER_ENVIRONMENT_INTEGER, "CLIENT.MAIN-WINDOW",
                                77);
        control_message_send_S(player, XA_MSG_SET_FEEDBACK_HANDLER_MODULE,
                               platform::XAudioModuleText(&RegisterRecorder).c_str());
        control_message_send_S(player, XA_MSG_SET_FEEDBACK_HANDLER_NAME, "recorder"); // probed: refused
        // The refused name leaves nothing to start, which accounts for the single error expected
        // below.
        control_message_send_N(player, XA_MSG_COMMAND_FEEDBACK_HANDLER_START);
        control_message_send_S(player, XA_MSG_SET_FEEDBACK_HANDLER_NAME, "Recorder");
        control_message_send_I(player, XA_MSG_SET_FEEDBACK_AUDIO_EVENT_RATE, 40);
        control_message_send_N(player, XA_MSG_COMMAND_FEEDBACK_HANDLER_START);
        inbox.Open(DataPath("audio/tone.mp3"));
        inbox.PlayToEnd();
        EXPECT_EQ(inbox.All(XA_MSG_NOTIFY_ERROR).size(), 1u);
    }
    gFeedback = nullptr;
    // Compared after the player is gone, so "delete" is in the list. The refused first start shows
    // up nowhere.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"new", "3072", "3073", "delete"}));
    EXPECT_EQ(log.window, 77);
    EXPECT_NEAR(log.events, 40, 3); // a second of audio
    EXPECT_EQ(log.channels, 2u);
    EXPECT_GT(log.samples, 0u);
}

TEST(DecoderKit, DamagedOrMissingInputIsRefusedCleanly) {
    const std::string junk = MakeTempFolder() + "junk.mp3";
    WriteFile(junk, std::string(5000, '\x5A'));
    const std::string truncated = MakeTempFolder() + "cut.mp3";
    // Four whole frames of 144 bytes and 124 bytes of a fifth.
    WriteFile(truncated, ReadFile(DataPath("audio/tone.mp3")).substr(0, 700));
    for (const std::string& path : {junk, std::string("/nonexistent/x.mp3")}) {
        Inbox inbox;
        inbox.Open(path);
        ASSERT_TRUE(inbox.WaitFor(XA_MSG_NOTIFY_INPUT_STATE)) << path;
        EXPECT_EQ(inbox.All(XA_MSG_NOTIFY_INPUT_STATE).front().data.state, XA_INPUT_STATE_CLOSED) << path;
        EXPECT_EQ(inbox.All(XA_MSG_NOTIFY_ERROR).size(), 1u) << path;
        // No answer is checked: a player without an input only has to survive these commands and
        // its deletion.
        control_message_send_N(inbox.Player(), XA_MSG_COMMAND_PLAY);
        control_message_send_II(inbox.Player(), XA_MSG_COMMAND_SEEK, 5, 10);
    }
    WavSinkScope sink;
    Inbox cut;
    cut.Open(truncated);
    cut.PlayToEnd(); // what is there plays, then the end comes
    EXPECT_TRUE(sink.File(1).valid);
}

TEST(DecoderKit, DeletingAPlayingPlayerWaitsForItsThread) {
    Inbox inbox; // the null sink: plays in real time
    inbox.Open(DataPath("audio/tone.mp3"));
    control_message_send_N(inbox.Player(), XA_MSG_COMMAND_PLAY);
    // Without this wait the deletion could come before playing began, and the test would prove
    // nothing about a running thread.
    ASSERT_TRUE(inbox.WaitFor(XA_MSG_NOTIFY_PLAYER_STATE, XA_PLAYER_STATE_PLAYING));
    inbox.DeletePlayer();
    const size_t count = inbox.Count();
    // The tone lasts a second, so a thread still alive would have more to post in this time.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(inbox.Count(), count);
}
