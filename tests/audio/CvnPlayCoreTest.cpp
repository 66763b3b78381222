/*
 * Checks how the play core picks an engine for a file, hands its settings over and carries volume
 * and balance from one engine to the next. The first test uses a bare core, and the last plays
 * real sound files through the program's own engines. The tests between them build a
 * RecordingCore, whose factory gives the core RecordingEngine objects that write the calls they
 * get into one shared log. A test drives the core and then compares that log, or the core's own
 * values, with what it expects. TakeLog empties the log as it reads it, so call it just before a
 * step to keep earlier calls out of the comparison.
 */
#include "audio/CvnPlayCore.h"

#include "GstFixtures.h"
#include "KitFixtures.h"
#include "audio/CvnMediaPlayerPlayKernel.h"
#include "audio/CvnRealPlayerPlayKernel.h"
#include "audio/CvnFormat.h"
#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <typeinfo>
#include <utility>
#include <string>
#include <vector>

using namespace corvane_test;
using namespace gst_fixtures;

namespace {

using Log = std::vector<std::string>;

// An engine of one kind with that kind's ranges, writing what it is told
// into a shared log.
class RecordingEngine : public TCvnPlayKernelObject {
public:
    RecordingEngine(TCvnPlayCore* core, uint8_t kind, Log& log)
        : TCvnPlayKernelObject(core), FKind(kind), FLog(log) {
        // The tests' expected volumes follow from these numbers: lowest and highest volume, then
        // lowest and highest balance. A kind without an entry makes at() throw, so a new engine
        // kind needs a row here first.
        static const std::map<uint8_t, std::array<int32_t, 4>> ranges = {
            {EngineDecoderKit, {0, 100, 0, 100}},
            {EngineDirectShow, {7000, 10000, -1000, 1000}},
            {EngineRealAudio, {0, 99, 0, 100}},
            {EngineFlash, {0, 99, 0, 100}},
            {EngineOggPlayer, {0, 65535, 0, 100}}};
        const auto& range = ranges.at(kind);
        SetMinVolume(range[0]);
        SetMaxVolume(range[1]);
        SetMinBalance(range[2]);
        SetMaxBalance(range[3]);
    }
    // Destruction is logged too, so the log has to outlive the engines.
    ~RecordingEngine() override { Write("freed"); }

    void SetWorkPath(const std::string& value) override {
        TCvnPlayKernelObject::SetWorkPath(value);
        Write("WorkPath " + value);
    }
    void SetMainForm(QWidget* value) override {
        TCvnPlayKernelObject::SetMainForm(value);
        Write(std::string("MainForm ") + (value ? "set" : "none"));
    }
    // Logs the bare file name, which keeps the random temporary folder out of the expected text.
    // An empty path leaves "FileName " with its trailing space.
    void SetFileName(const std::string& value) override {
        TCvnPlayKernelObject::SetFileName(value);
        Write("FileName " + std::filesystem::path(value).filename().string());
    }
    void SetPlayDisplayControl(QWidget* value) override {
        TCvnPlayKernelObject::SetPlayDisplayControl(value);
        Write(std::string("PlayDisplayControl ") + (value ? "set" : "none"));
    }
    // Keeps the value exactly as given, without clamping, so a test sees what the core worked out
    // and not a corrected figure.
    void SetVolume(int32_t value) override {
        FVolume = value;
        Write("Volume " + std::to_string(value));
    }
    void SetBalance(int32_t value) override {
        FBalance = value;
        Write("Balance " + std::to_string(value));
    }
    // The base class still does its own opening; the log line is added after it.
    void Open() override {
        TCvnPlayKernelObject::Open();
        Write("Open");
    }
    void Close() override {
        TCvnPlayKernelObject::Close();
        Write("Close");
    }
    // Lets a test raise the event by hand, as nothing else in this class does. An engine without a
    // handler stays silent.
    void RaiseSetMaxValue() {
        if (OnSetMaxValue)
            OnSetMaxValue(this);
    }

protected:
    int32_t GetVolume() const override { return FVolume; }
    int32_t GetBalance() const override { return FBalance; }

private:
    // The kind number in front tells engines apart in the shared log, as in "1: Close" for the
    // DirectShow kind.
    void Write(const std::string& what) { FLog.push_back(std::to_string(FKind) + ": " + what); }

    uint8_t FKind;
    Log& FLog;
    int32_t FVolume = 0;
    int32_t FBalance = 0;
};

// A core over recording engines, with one small file of every type.
struct RecordingCore {
    // The files must exist, because the core treats a missing one differently from one it can
    // find. Their content is a single letter, as no engine here decodes it. The upper-case endings
    // check that the type is matched without regard to case.
    RecordingCore() {
        for (const char* name : {"a.mp3", "b.mp3", "c.wma", "d.rm", "e.ram", "f.swf", "g.ogg", "h.wpl",
                                 "i.m3u", "j.RMP", "k.txt", "l.MNS", "m.ra", "noext"})
            WriteFile(folder + name, "x");
    }
    // Null when there is no engine yet, and also when the core made its plain do-nothing engine,
    // which is not a RecordingEngine.
    RecordingEngine* Engine() { return dynamic_cast<RecordingEngine*>(core.Engine()); }
    Log TakeLog() { return std::exchange(log, {}); }

    std::string folder = MakeTempFolder();
    // Declared before the core so that it is destroyed after it: the engines still write "freed"
    // here while the core goes away.
    Log log;
    std::vector<uint8_t> made;
    std::unique_ptr<TCvnPlayCore> owned =
        std::make_unique<TCvnPlayCore>([this](uint8_t kind, TCvnPlayCore* owner) {
            // Notes each call of the factory, so a test can tell a newly made engine from one used
            // again.
            made.push_back(kind);
            return std::make_unique<RecordingEngine>(owner, kind, log);
        });
    TCvnPlayCore& core = *owned;
};

} // namespace

TEST(CvnPlayCore, BeforeAnyFileTheDefaultsHoldAndEverythingIsANoOp) {
    TCvnPlayCore core;
    EXPECT_EQ(core.Engine(), nullptr);
    EXPECT_EQ(core.MaxVolume(), 100);
    EXPECT_EQ(core.MinVolume(), 0);
    EXPECT_EQ(core.CurrVolume(), 80);
    EXPECT_EQ(core.MaxBalance(), 100);
    EXPECT_EQ(core.MinBalance(), 0);
    EXPECT_EQ(core.CurrBalance(), 50);
    EXPECT_TRUE(core.Repeated());
    EXPECT_FALSE(core.Shuffled());
    core.Open();
    core.Play();
    core.SetAudioPosition(10);
    // No engine is there to take the value, so Balance still reads 0 below.
    core.SetBalance(5);
    core.SetTimerRunning(true);
    core.Pause();
    core.Resume();
    core.Stop();
    core.Close();
    EXPECT_EQ(core.AudioLength(), 0);
    EXPECT_EQ(core.AudioPosition(), 0);
    EXPECT_EQ(core.Balance(), 0);
    EXPECT_FALSE(core.Playing());
    EXPECT_FALSE(core.TimerRunning());
    EXPECT_EQ(core.KnlMaxVolume(), 0);
    EXPECT_EQ(core.PlayTickCount(), 0u);
    EXPECT_EQ(core.FileName(), "");
}

TEST(CvnPlayCore, ChoosesTheEngineByFileTypeAndKeepsEachOne) {
    RecordingCore rc;
    struct Case {
        const char* file;
        int kind; // -1: a fresh do-nothing engine
    } cases[] = {{"a.mp3", EngineDecoderKit}, {"c.wma", EngineDirectShow}, {"d.rm", EngineRealAudio},
                 {"e.ram", EngineRealAudio},  {"j.RMP", EngineRealAudio},  {"l.MNS", EngineRealAudio},
                 {"m.ra", EngineRealAudio},   {"f.swf", EngineFlash},      {"g.ogg", EngineOggPlayer},
                 {"i.m3u", EngineDecoderKit}, {"b.mp3", EngineDecoderKit}, {"h.wpl", -1}};
    std::map<int, TCvnPlayKernelObject*> engines;
    std::vector<TCvnPlayKernelObject*> plain;
    for (const Case& c : cases) {
        rc.core.SetFileName(rc.folder + c.file);
        ASSERT_NE(rc.core.Engine(), nullptr) << c.file;
        EXPECT_EQ(rc.core.FileName(), rc.folder + c.file);
        if (c.kind < 0) {
            EXPECT_EQ(typeid(*rc.core.Engine()), typeid(TCvnPlayKernelObject)) << c.file;
            EXPECT_EQ(rc.core.MaxVolume(), 99);
            plain.push_back(rc.core.Engine());
            continue;
        }
        // emplace stores the engine the first time a kind turns up and otherwise leaves the stored
        // one in place, so the next line compares against the first engine of that kind.
        auto [slot, fresh] = engines.emplace(c.kind, rc.core.Engine());
        EXPECT_EQ(slot->second, rc.core.Engine()) << c.file; // the same engine again
        EXPECT_EQ(rc.core.MaxVolume(), rc.core.Engine()->MaxVolume()) << c.file;
    }
    // One factory call per kind, in order of first use, although the decoder kit was chosen three
    // times and RealAudio five. The plain engine for h.wpl does not come from the factory.
    EXPECT_EQ(rc.made, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    rc.core.SetFileName(rc.folder + "h.wpl");
    EXPECT_NE(rc.core.Engine(), plain.front()); // a new one every time
}

TEST(CvnPlayCore, HandsTheFileOverInOrderAfterClosingTheLastEngine) {
    RecordingCore rc;
    rc.core.SetWorkPath("/opt/corvane/");
    rc.core.SetFileName(rc.folder + "a.mp3");
    // Volume and balance follow the file name and are sent twice. There is no Close at the front,
    // as no engine came before this one.
    EXPECT_EQ(rc.TakeLog(), (Log{"0: WorkPath /opt/corvane/", "0: MainForm none", "0: FileName a.mp3",
                                 "0: PlayDisplayControl none", "0: Volume 80", "0: Balance 50",
                                 "0: Volume 80", "0: Balance 50"}));
    rc.core.Open();
    rc.core.SetFileName(rc.folder + "c.wma");
    // The old engine is closed before the new one hears anything. Volume 80 of 0..100 becomes 7000
    // + 0.8 * 3000 = 9400, and balance 50 of 0..100 is the middle of -1000..1000, which is 0.
    EXPECT_EQ(rc.TakeLog(), (Log{"0: Open", "0: Close", "1: WorkPath /opt/corvane/", "1: MainForm none",
                                 "1: FileName c.wma", "1: PlayDisplayControl none", "1: Volume 9400",
                                 "1: Balance 0", "1: Volume 9400", "1: Balance 0"}));
}

// Volume and balance keep their place in the range from engine to engine.
TEST(CvnPlayCore, VolumeAndBalanceAreCarriedIntoEachEnginesRange) {
    RecordingCore rc;
    struct Step {
        const char* file;
        // Each row starts from the value the row before left behind, so the order matters. From
        // g.ogg to d.rm, 52428 * 99 / 65535 is about 79.2 and gives 79; h.wpl has the same range
        // and keeps 79.
        int32_t min, max, volume, balance;
    } steps[] = {{"a.mp3", 0, 100, 80, 50},      {"c.wma", 7000, 10000, 9400, 0}, {"b.mp3", 0, 100, 80, 50},
                 {"g.ogg", 0, 65535, 52428, 50}, {"d.rm", 0, 99, 79, 50},         {"h.wpl", 0, 99, 79, 50}};
    for (const Step& s : steps) {
        rc.core.SetFileName(rc.folder + s.file);
        EXPECT_EQ(rc.core.MinVolume(), s.min) << s.file;
        EXPECT_EQ(rc.core.MaxVolume(), s.max) << s.file;
        EXPECT_EQ(rc.core.CurrVolume(), s.volume) << s.file;
        EXPECT_EQ(rc.core.CurrBalance(), s.balance) << s.file;
        if (rc.Engine() != nullptr) {
            EXPECT_EQ(rc.core.Engine()->Volume(), s.volume) << s.file;
            EXPECT_EQ(rc.core.Balance(), s.balance) << s.file;
        }
    }
    rc.core.SetCurrVolume(33);
    rc.core.SetKnlMaxVolume(500);
    EXPECT_EQ(rc.core.KnlMaxVolume(), 500);
    EXPECT_EQ(rc.core.MaxVolume(), 99); // the core's own range is the one it took
}

// The halves show the rounding: 1 of 0..4 mapped to 0..2 is 0.5 and gives 0, while 3 gives 1.5 and
// becomes 2. With an empty range such as 10..10, a value at or below it gives the lower end of the
// target and 11 gives the upper end, with no division by zero.
TEST(CvnPlayCore, RescalingRoundsHalfToEvenAndSurvivesAnEmptyRange) {
    struct Case {
        // The last two rows overflow 32 bits when scaled and must stop at the integer limits
        // instead of wrapping round. The result is not clamped to the target range there.
        int32_t value, min, max, eMin, eMax, expected;
    } cases[] = {{80, 0, 100, 7000, 10000, 9400},
                 {80, 0, 100, 0, 65535, 52428},
                 {9400, 7000, 10000, 0, 100, 80},
                 {50, 0, 100, -1000, 1000, 0},
                 {1, 0, 4, 0, 2, 0},
                 {3, 0, 4, 0, 2, 2},
                 {5, 10, 10, 0, 100, 0},
                 {10, 10, 10, 0, 100, 0},
                 {11, 10, 10, 0, 100, 100},
                 {0, 0, 0, 7000, 10000, 7000},
                 {INT32_MAX, 0, 100, 0, 65535, INT32_MAX},
                 {INT32_MIN, 0, 100, 0, 65535, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(TCvnPlayCore::Rescale(c.value, c.min, c.max, c.eMin, c.eMax), c.expected)
            << c.value << " of " << c.min << ".." << c.max;

    RecordingCore rc;
    // The core's own range is now 100..100 with the volume still at 80, so the value lands on the
    // engine's minimum.
    rc.core.SetMinVolume(100);
    rc.core.SetFileName(rc.folder + "c.wma");
    EXPECT_EQ(rc.core.CurrVolume(), 7000);
}

TEST(CvnPlayCore, UnknownTypesAndMissingFilesLeaveTheEngineAlone) {
    RecordingCore rc;
    rc.core.SetFileName(rc.folder + "c.wma");
    rc.core.Open();
    RecordingEngine* engine = rc.Engine();
    rc.TakeLog();
    // A type the core does not know changes nothing: engine, file name and volume stay, and no
    // call reaches the engine.
    rc.core.SetFileName(rc.folder + "k.txt");
    rc.core.SetFileName(rc.folder + "noext");
    EXPECT_EQ(rc.Engine(), engine);
    EXPECT_EQ(rc.core.FileName(), rc.folder + "c.wma");
    EXPECT_EQ(rc.core.CurrVolume(), 9400);
    EXPECT_TRUE(rc.TakeLog().empty());
    // One path has a known type but no file, the other is empty. Both keep the engine and clear
    // the file name.
    for (const std::string& missing : {rc.folder + "gone.mp3", std::string()}) {
        // Loads a real file again, so that the second path also starts from a non-empty name.
        rc.core.SetFileName(rc.folder + "c.wma");
        rc.TakeLog();
        rc.core.SetFileName(missing);
        EXPECT_EQ(rc.Engine(), engine);
        EXPECT_EQ(rc.core.FileName(), "");
        EXPECT_EQ(rc.TakeLog(), (Log{"1: FileName "})); // not closed
    }
}

TEST(CvnPlayCore, EventsSetBeforeAnEngineReachEveryEngine) {
    RecordingCore rc;
    std::vector<std::string> raised;
    rc.core.SetOnStreamMoved([&](TCvnPlayKernelObject*) { raised.push_back("moved"); });
    rc.core.SetOnPlayComplete([&](TCvnPlayKernelObject*) { raised.push_back("complete"); });
    // The engine raises this event with itself as sender, while the core's handler receives the
    // core.
    rc.core.OnSetMaxValue = [&](TCvnPlayCore* sender) {
        EXPECT_EQ(sender, &rc.core);
        raised.push_back("max");
    };
    for (const char* file : {"a.mp3", "g.ogg"}) {
        rc.core.SetFileName(rc.folder + file);
        rc.core.Open();
        rc.core.Play();
        // A second of test time makes the playing engine report one move. The expected list has a
        // single "moved" per file, so the engine left behind must stay quiet.
        TestUi().AdvanceBy(1000);
        rc.Engine()->RaiseSetMaxValue();
        ASSERT_TRUE(rc.core.OnPlayComplete());
        // Nothing really plays to an end here, so the test calls the handler itself.
        rc.core.OnPlayComplete()(rc.core.Engine());
    }
    EXPECT_EQ(raised, (Log{"moved", "max", "complete", "moved", "max", "complete"}));
    // A handler changed later reaches the engine already in use as well.
    rc.core.SetOnStreamMoved(nullptr);
    EXPECT_FALSE(rc.core.Engine()->OnStreamMoved);
}

// The kinds are made in the order 4, 0, 3, 2, 1 but freed as 1, 2, 3, 0, 4, so the order is fixed
// and does not depend on use. The plain engines for h.wpl write no log line.
TEST(CvnPlayCore, FreesItsEnginesInOrder) {
    RecordingCore rc;
    for (const char* file : {"h.wpl", "g.ogg", "a.mp3", "f.swf", "d.rm", "c.wma", "h.wpl"})
        rc.core.SetFileName(rc.folder + file);
    rc.TakeLog();
    // Destroys the core while the log lives on; rc.core refers to a dead object from here.
    rc.owned.reset();
    Log freed;
    for (const std::string& line : rc.TakeLog())
        if (line.ends_with("freed"))
            freed.push_back(line);
    EXPECT_EQ(freed, (Log{"1: freed", "2: freed", "3: freed", "0: freed", "4: freed"}));
}

// Every format through the one facade, one after another, as the media
// center drives it.
TEST(CvnPlayCore, PlaysMp3OggWmaAndRealMediaOneAfterAnother) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    WavSinkScope sink;
    fixtures::StaticKitScope kit;
    // Declared before the core, which gets a bare pointer to it, so the form is destroyed after
    // the core.
    auto form = NewMainForm();
    TCvnPlayCore core;
    int completions = 0;
    core.SetOnPlayComplete([&](TCvnPlayKernelObject*) { ++completions; });
    core.SetWorkPath(platform::ProgramFolder());
    core.SetMainForm(form.get());
    struct Song {
        const char* file;
        int rate;
    } songs[] = {
        {"tone.mp3", 32000}, {"tone-stereo.ogg", 22050}, {"tone.wma", 22050}, {"tone-ac3.rm", 32000}};
    int n = 0;
    for (const Song& song : songs) {
        core.SetFileName(DataPath(std::string("audio/") + song.file));
        core.Close();
        core.Open();
        core.Play();
        ASSERT_TRUE(TestUi().RunUntil([&] { return completions > n; }, kHangGuard)) << song.file;
        // Counts the finished songs and, from 1, also numbers the output file that song wrote.
        ++n;
        EXPECT_GT(core.AudioLength(), 0) << song.file;
        const WavFile wav = sink.File(n);
        EXPECT_TRUE(wav.valid) << song.file;
        EXPECT_EQ(wav.sampleRate, song.rate) << song.file;
        // At least nine tenths of a second of sound, such as 19845 frames at 22050 Hz, which
        // leaves room for frames lost at the edges.
        EXPECT_GT(wav.Frames(), size_t(song.rate) * 9 / 10) << song.file;
    }
    // Keeps the queue running a little longer, so that a completion raised twice would show in the
    // count.
    TestUi().RunUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(completions, 4);
    core.Stop();
    core.Close();
    core.SetFileName("");
}
