#include "platform/gst/GstAudioPipeline.h"

#include "platform/DebugLog.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// Buffers handed to the device and not yet heard: enough to ride over a busy
// user-interface thread, few enough that a pause falls silent quickly.
constexpr size_t kMaxQueued = 4;
// Samples the appsink holds before the streaming thread waits for us.
constexpr guint kMaxSinkBuffers = 4;
// How long loading or seeking may take before the file counts as unplayable.
constexpr GstClockTime kStateTimeout = 3 * GST_SECOND;

constexpr const char* kPcmCaps = "audio/x-raw,format=S16LE,layout=interleaved,channels=(int)[1,2]";

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

} // namespace

// The entry points GStreamer calls on its own threads: they only count, flag
// and post.
struct GstCallbacks {
    static void PadAdded(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<GstAudioPipeline*>(data);
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (caps == nullptr)
            caps = gst_pad_query_caps(pad, nullptr);
        const bool audio =
            caps != nullptr && gst_caps_get_size(caps) > 0 &&
            g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
        if (caps != nullptr)
            gst_caps_unref(caps);
        if (!audio)
            return;
        GstPad* sinkPad = gst_element_get_static_pad(self->FConvert, "sink");
        if (!gst_pad_is_linked(sinkPad))
            gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }

    static GstBusSyncReply BusMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<GstAudioPipeline*>(data);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            DebugLog(std::string("GStreamer: ") + (error != nullptr ? error->message : "error"));
            g_clear_error(&error);
            self->FFailed.store(true, std::memory_order_release);
            self->SchedulePump();
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            self->SchedulePump();
        }
        // A dropped message is ours to free; it holds its source, and with it
        // the whole pipeline, until then.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    static GstFlowReturn NewSample(GstAppSink*, gpointer data) {
        static_cast<GstAudioPipeline*>(data)->SchedulePump();
        return GST_FLOW_OK;
    }

    static void EndOfStream(GstAppSink*, gpointer data) {
        static_cast<GstAudioPipeline*>(data)->SchedulePump();
    }
};

GstAudioPipeline::GstAudioPipeline(const PlaybackClock* clock) : FOutput(clock) {}

GstAudioPipeline::~GstAudioPipeline() {
    Unload();
}

bool GstAudioPipeline::CanMake(const std::vector<std::string>& factories) {
    InitialiseOnce();
    return std::all_of(factories.begin(), factories.end(), [](const std::string& name) {
        GstElementFactory* factory = gst_element_factory_find(name.c_str());
        if (factory == nullptr)
            return false;
        // Loading the plugin here, once, keeps that out of the bounded wait of
        // the first Load: on a busy machine it can take seconds.
        GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory));
        gst_object_unref(factory);
        if (loaded == nullptr)
            return false;
        gst_object_unref(loaded);
        return true;
    });
}

bool GstAudioPipeline::Load(const std::string& path) {
    Unload();
    FPath = path;
    FBroken = !Start();
    FStandsAtNs = FBroken ? -1 : 0;
    return !FBroken;
}

// Builds the pipeline for FPath and waits (bounded) until it plays. It stays
// playing until it is dropped: the appsink is unsynced, so the streaming
// thread only decodes ahead until the sink is full and then waits for a pull
// or a flush. Changing its state later could wait on that thread while it
// waits for us.
bool GstAudioPipeline::Start() {
    if (!FPath.empty() && Build(FPath)) {
        gst_element_set_state(FPipeline, GST_STATE_PLAYING);
        if (WaitForState() && !FFailed.load(std::memory_order_acquire))
            return true;
    }
    DropPipeline();
    return false;
}

bool GstAudioPipeline::Build(const std::string& path) {
    InitialiseOnce();
    FPipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    FConvert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    FSink = gst_element_factory_make("appsink", nullptr);
    GstElement* elements[] = {source, decoder, FConvert, resample, filter, FSink};
    bool made = FPipeline != nullptr;
    for (GstElement* element : elements) {
        if (element == nullptr)
            made = false;
        else if (FPipeline != nullptr)
            gst_bin_add(GST_BIN(FPipeline), element);
        else
            gst_object_unref(element);
    }
    if (!made)
        return false;
    g_object_set(source, "location", path.c_str(), nullptr);
    GstCaps* caps = gst_caps_from_string(kPcmCaps);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(FSink, "sync", FALSE, "max-buffers", kMaxSinkBuffers, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.eos = &GstCallbacks::EndOfStream;
    callbacks.new_sample = &GstCallbacks::NewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(FSink), &callbacks, this, nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(&GstCallbacks::PadAdded), this);
    GstBus* bus = gst_element_get_bus(FPipeline);
    gst_bus_set_sync_handler(bus, &GstCallbacks::BusMessage, this, nullptr);
    gst_object_unref(bus);
    return gst_element_link(source, decoder) &&
           gst_element_link_many(FConvert, resample, filter, FSink, nullptr);
}

bool GstAudioPipeline::WaitForState() {
    const GstStateChangeReturn result = gst_element_get_state(FPipeline, nullptr, nullptr, kStateTimeout);
    return result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL;
}

void GstAudioPipeline::Unload() {
    FGeneration.Next();
    FRunning = false;
    FEnded = false;
    SilenceOutput();
    DropPipeline();
    FBroken = false;
    FPath.clear();
    FHeardNs = FWrittenNs = FDurationNs = FSkipUntilNs = 0;
    FStandsAtNs = -1;
}

void GstAudioPipeline::DropPipeline() {
    if (FPipeline != nullptr) {
        // Stops and joins the streaming threads: nothing calls back after this.
        gst_element_set_state(FPipeline, GST_STATE_NULL);
        gst_object_unref(FPipeline);
    }
    FPipeline = FConvert = FSink = nullptr;
    FFailed.store(false, std::memory_order_release);
}

void GstAudioPipeline::Play() {
    if (FPipeline != nullptr && !FRunning && FEnded)
        Seek(0); // may find that the file cannot be read again
    if (FBroken) {
        Raise(OnEnded);
        return;
    }
    if (FPipeline == nullptr || FRunning)
        return;
    FRunning = true;
    FOutput.Restart();
    SchedulePump();
}

// Pulling stops and the device holds its sound where it is.
void GstAudioPipeline::Pause() {
    if (FPipeline == nullptr)
        return;
    FRunning = false;
    FOutput.Pause();
}

void GstAudioPipeline::Stop() {
    if (FPipeline == nullptr)
        return;
    FGeneration.Next(); // a stopped play-through has no end to report
    FRunning = false;
    SilenceOutput();
    if (!FEnded)
        Seek(FHeardNs); // drops what was decoded ahead of what was heard
}

void GstAudioPipeline::Seek(int64_t positionNs) {
    if (FPipeline == nullptr)
        return;
    const int64_t duration = DurationNs();
    positionNs = std::max<int64_t>(positionNs, 0);
    if (duration > 0)
        positionNs = std::min(positionNs, duration);
    FGeneration.Next(); // an end reported before the seek is stale
    DropQueued();
    if (positionNs == FStandsAtNs) {
        // Nothing was taken from the pipeline since it came there: a flush
        // would only restart its decoders, and some of them (WMA) carry sound
        // over a flush into the first frame after it.
        FHeardNs = FWrittenNs = positionNs;
        FEnded = false;
        return;
    }
    FSkipUntilNs = 0;
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if ((!gst_element_seek_simple(FPipeline, GST_FORMAT_TIME, flags, positionNs) || !WaitForState()) &&
        !RestartAt(positionNs))
        return;
    FStandsAtNs = positionNs;
    FHeardNs = FWrittenNs = positionNs;
    FEnded = false;
    if (FRunning)
        SchedulePump();
}

// Some files cannot seek (a RealMedia file without an index leaves its
// demuxer stalled): they start again from the beginning, and what decodes
// before the position is dropped unheard.
// A file that cannot be read again is broken from here on.
bool GstAudioPipeline::RestartAt(int64_t positionNs) {
    DropPipeline();
    if (!Start()) {
        FBroken = true;
        if (std::exchange(FRunning, false))
            Raise(OnEnded);
        return false;
    }
    FSkipUntilNs = positionNs;
    return true;
}

int64_t GstAudioPipeline::DurationNs() const {
    gint64 duration = 0;
    if (FDurationNs <= 0 && FPipeline != nullptr &&
        gst_element_query_duration(FPipeline, GST_FORMAT_TIME, &duration))
        FDurationNs = std::max<gint64>(duration, 0);
    return FDurationNs;
}

void GstAudioPipeline::SchedulePump() {
    if (FPumpPosted.exchange(true, std::memory_order_acq_rel))
        return;
    Ui().Post(FLife.Guard([this] { Pump(); }));
}

void GstAudioPipeline::Pump() {
    FPumpPosted.store(false, std::memory_order_release);
    if (FPipeline == nullptr)
        return;
    const int64_t heardBefore = FHeardNs;
    CollectHeard();
    if (FRunning && FFailed.load(std::memory_order_acquire)) {
        Finish();
        return;
    }
    while (FRunning && FQueued.size() < kMaxQueued && WriteNextSample()) {
    }
    if (FRunning && FQueued.empty() && gst_app_sink_is_eos(GST_APP_SINK(FSink))) {
        Finish();
        return;
    }
    if (FHeardNs != heardBefore)
        Raise(OnPositionChanged);
}

void GstAudioPipeline::CollectHeard() {
    for (int done = FDoneBuffers.exchange(0, std::memory_order_acq_rel); done > 0 && !FQueued.empty();
         --done) {
        const int64_t duration = DurationNs();
        FHeardNs = duration > 0 ? std::min(FQueued.front().endNs, duration) : FQueued.front().endNs;
        FQueued.pop_front();
    }
}

bool GstAudioPipeline::WriteNextSample() {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(FSink), 0);
    if (sample == nullptr)
        return false;
    FStandsAtNs = -1;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && EnsureOutput(sample) && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const int64_t start = GST_BUFFER_PTS_IS_VALID(buffer) ? int64_t(GST_BUFFER_PTS(buffer)) : FWrittenNs;
        Queue(map.data, map.size, start);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return true;
}

// Hands whole frames to the device, less those before a position that a
// restarted file has to reach.
void GstAudioPipeline::Queue(const uint8_t* data, size_t size, int64_t startNs) {
    const size_t frame = static_cast<size_t>(FFormat.BlockAlign());
    const guint64 rate = guint64(FFormat.sampleRate);
    size_t frames = size / frame;
    size_t skipped = 0;
    if (FSkipUntilNs > startNs) {
        skipped = std::min<size_t>(frames,
                                   gst_util_uint64_scale(guint64(FSkipUntilNs - startNs), rate, GST_SECOND));
        if (skipped == frames)
            return;
        FSkipUntilNs = 0;
    }
    frames -= skipped;
    if (frames == 0)
        return;
    FWrittenNs = startNs + int64_t(gst_util_uint64_scale(skipped + frames, GST_SECOND, rate));
    const uint8_t* first = data + skipped * frame;
    FQueued.push_back({std::vector<uint8_t>(first, first + frames * frame), FWrittenNs});
    if (!FOutput.Write(FQueued.back().bytes.data(), frames * frame))
        FQueued.pop_back();
}

bool GstAudioPipeline::EnsureOutput(GstSample* sample) {
    GstAudioInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    if (caps == nullptr || !gst_audio_info_from_caps(&info, caps))
        return false;
    const PcmFormat format{GST_AUDIO_INFO_CHANNELS(&info), GST_AUDIO_INFO_RATE(&info), 16};
    if (FOutput.IsOpen() && format.channels == FFormat.channels && format.sampleRate == FFormat.sampleRate)
        return true;
    SilenceOutput();
    FFormat = format;
    return FOutput.Open(format, [this](WaveOut::Event event, const void*) {
        if (event != WaveOut::Event::BufferDone)
            return;
        FDoneBuffers.fetch_add(1, std::memory_order_acq_rel);
        SchedulePump();
    });
}

// Forgets what the device still holds, unheard: every buffer comes back
// before Reset returns, so none is counted later.
void GstAudioPipeline::DropQueued() {
    CollectHeard();
    FOutput.Reset();
    FQueued.clear();
    FDoneBuffers.store(0, std::memory_order_release);
}

void GstAudioPipeline::SilenceOutput() {
    DropQueued();
    FOutput.Close();
}

void GstAudioPipeline::Finish() {
    FRunning = false;
    FEnded = true;
    SilenceOutput();
    if (!FFailed.load(std::memory_order_acquire) && DurationNs() > 0)
        FHeardNs = DurationNs(); // the decoder's last frame may run past the stated length
    Raise(OnEnded);
}

void GstAudioPipeline::Raise(const Event& event) {
    Ui().Post(FLife.Guard(FGeneration.Guard([&event] {
        if (event)
            event();
    })));
}

} // namespace platform
