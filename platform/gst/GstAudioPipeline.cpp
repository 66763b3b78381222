#include "platform/gst/GstAudioPipeline.h"

#include "platform/ByteStream.h"
#include "platform/DebugLog.h"
#include "platform/ReadAheadByteStream.h"
#include "platform/gst/RealMediaLayout.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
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

// How far a decoder's input stamps may stray from its sample count before it
// follows them: the ASF container stamps whole milliseconds.
constexpr GstClockTime kStampTolerance = 5 * GST_MSECOND;

// How much of a file a restarted RealMedia pipeline is handed at a time.
constexpr uint64_t kSpliceBlockBytes = 64 * 1024;

constexpr const char* kPcmCaps = "audio/x-raw,format=S16LE,layout=interleaved,channels=(int)[1,2]";

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// The one thread that makes GStreamer calls which can wait: initialising,
// building and prerolling, seeking, dropping. Jobs run one at a time in the
// order handed over, so a pipeline is dropped before the next one is built.
class Loader {
public:
    static Loader& Instance() {
        static Loader loader;
        return loader;
    }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    void Run(std::function<void()> job) {
        {
            const std::lock_guard lock(FLock);
            FJobs.push_back(std::move(job));
        }
        FChanged.notify_all();
    }

    bool Idle() {
        const std::lock_guard lock(FLock);
        return FJobs.empty() && !FBusy;
    }

    void WaitUntilIdle() {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return FJobs.empty() && !FBusy; });
    }

private:
    Loader() : FThread([this] { Work(); }) {}
    ~Loader() {
        {
            const std::lock_guard lock(FLock);
            FStopping = true;
        }
        FChanged.notify_all();
        FThread.join();
    }

    void Work() {
        std::unique_lock lock(FLock);
        while (true) {
            FChanged.wait(lock, [this] { return FStopping || !FJobs.empty(); });
            if (FJobs.empty())
                return;
            std::function<void()> job = std::move(FJobs.front());
            FJobs.pop_front();
            FBusy = true;
            lock.unlock();
            job();
            job = nullptr; // what it holds goes here, off the user-interface thread
            lock.lock();
            FBusy = false;
            FChanged.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::function<void()>> FJobs;
    bool FBusy = false;
    bool FStopping = false;
    std::thread FThread;
};

// What the checks so far found of each factory, for questions that must not wait.
class FactoryAnswers {
public:
    static FactoryAnswers& Instance() {
        static FactoryAnswers answers;
        return answers;
    }
    void Record(const std::string& name, bool present) {
        const std::lock_guard lock(FLock);
        FPresent[name] = present;
    }
    bool AnyMissing(const std::vector<std::string>& names) {
        const std::lock_guard lock(FLock);
        return std::any_of(names.begin(), names.end(), [this](const std::string& name) {
            const auto found = FPresent.find(name);
            return found != FPresent.end() && !found->second;
        });
    }

private:
    std::mutex FLock;
    std::map<std::string, bool> FPresent;
};

bool FactoryLoads(const std::string& name) {
    GstElementFactory* factory = gst_element_factory_find(name.c_str());
    if (factory == nullptr)
        return false;
    // Loading the plugin here, once, keeps that out of the bounded wait of
    // the first load: on a busy machine it can take seconds.
    GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory));
    gst_object_unref(factory);
    if (loaded == nullptr)
        return false;
    gst_object_unref(loaded);
    return true;
}

bool CanMakeNow(const std::vector<std::string>& factories) {
    InitialiseOnce();
    return std::all_of(factories.begin(), factories.end(), [](const std::string& name) {
        const bool present = FactoryLoads(name);
        FactoryAnswers::Instance().Record(name, present);
        return present;
    });
}

} // namespace

struct GstAudioPipeline::Session {
    GstElement* pipeline = nullptr;
    GstElement* convert = nullptr;
    GstElement* sink = nullptr;
    std::atomic<bool> failed{false};
    std::atomic<bool> pumpPosted{false};
    std::atomic<bool> unloaded{false};
    // The file's RealMedia layout, read after its load (none for other files
    // and for RealMedia files with an index).
    bool layoutRead = false;
    std::unique_ptr<RealMediaLayout> layout;
    // Set before the first job and never changed: runs the owner's pump on the
    // user-interface thread while the owner lives.
    Closure pump;
};

namespace {

using Session = GstAudioPipeline::Session;
using Outcome = GstAudioPipeline::Outcome;

void PostPump(Session& session) {
    if (!session.pumpPosted.exchange(true, std::memory_order_acq_rel))
        Ui().Post(session.pump);
}

// The entry points GStreamer calls on its own threads: they only flag and post.
void PadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* session = static_cast<Session*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool audio = caps != nullptr && gst_caps_get_size(caps) > 0 &&
                       g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps != nullptr)
        gst_caps_unref(caps);
    if (!audio)
        return;
    GstPad* sinkPad = gst_element_get_static_pad(session->convert, "sink");
    if (!gst_pad_is_linked(sinkPad))
        gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

GstBusSyncReply BusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* session = static_cast<Session*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        DebugLog(std::string("GStreamer: ") + (error != nullptr ? error->message : "error"));
        g_clear_error(&error);
        session->failed.store(true, std::memory_order_release);
        PostPump(*session);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        PostPump(*session);
    }
    // A dropped message is ours to free; it holds its source, and with it
    // the whole pipeline, until then.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

GstFlowReturn NewSample(GstAppSink*, gpointer data) {
    PostPump(*static_cast<Session*>(data));
    return GST_FLOW_OK;
}

void EndOfStream(GstAppSink*, gpointer data) {
    PostPump(*static_cast<Session*>(data));
}

// Stops and joins the streaming threads: nothing calls back after this.
void Drop(Session& session) {
    if (session.pipeline != nullptr) {
        gst_element_set_state(session.pipeline, GST_STATE_NULL);
        gst_object_unref(session.pipeline);
    }
    session.pipeline = session.convert = session.sink = nullptr;
    session.failed.store(false, std::memory_order_release);
}

// What the probes on an audio decoder's pads know of its stream.
struct DecoderStream {
    int64_t leadInNs = 0;
    // Bytes per packet of a WMA 1 or 2 stream, whose decoder must be helped
    // to its last frame; 0 for other formats.
    int wmaPacketBytes = 0;
    // Whether a WMA frame may run on from one packet into the next.
    bool wmaBitReservoir = false;
    // Packets the decoder has taken since the last segment began (none after
    // a flush, until the next segment).
    std::atomic<unsigned> packets{0};
    // Buffers the decoder has put out.
    std::atomic<unsigned> decoded{0};
};

// A WMA decoder's first two frames come before any sound of the file (the
// codec's lead-in), and other players drop them; GStreamer's libav decoder
// hands them on, so a song would start late by that much and the container's
// stated length would cut into its last frame. A frame is 512, 1,024 or 2,048
// samples by version and rate, the codec's own rule. Other formats, WMA Pro
// included, have no such lead-in here: 0.
int64_t WmaLeadInNs(const GstStructure* format) {
    int version = 0;
    int rate = 0;
    if (!gst_structure_has_name(format, "audio/x-wma") ||
        !gst_structure_get_int(format, "wmaversion", &version) || (version != 1 && version != 2) ||
        !gst_structure_get_int(format, "rate", &rate) || rate <= 0)
        return 0;
    int frameSamples = 2048;
    if (rate <= 16000)
        frameSamples = 512;
    else if (rate <= 22050 || (version == 1 && rate <= 32000))
        frameSamples = 1024;
    // Rounded up: the decoder stamps the first sample after the lead-in no
    // earlier than this, and clipping at it then keeps that sample.
    return int64_t(gst_util_uint64_scale_int_ceil(2 * guint64(frameSamples), GST_SECOND, rate));
}

// The codec's flags sit in its setup data: at byte 2 for version 1, at byte 4
// for version 2, little-endian; the bit reservoir is their second bit.
bool WmaUsesBitReservoir(const GstStructure* format, int version) {
    const GValue* value = gst_structure_get_value(format, "codec_data");
    if (value == nullptr || !GST_VALUE_HOLDS_BUFFER(value))
        return false;
    const gsize at = version == 1 ? 2 : 4;
    guint8 flags = 0;
    return gst_buffer_extract(gst_value_get_buffer(value), at, &flags, 1) == 1 && (flags & 0x02) != 0;
}

void ReadStreamFormat(const GstCaps* caps, DecoderStream& stream) {
    stream.leadInNs = 0;
    stream.wmaPacketBytes = 0;
    stream.wmaBitReservoir = false;
    if (caps == nullptr || gst_caps_get_size(caps) == 0)
        return;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    stream.leadInNs = WmaLeadInNs(format);
    int version = 0;
    int packetBytes = 0;
    if (stream.leadInNs > 0 && gst_structure_get_int(format, "wmaversion", &version) &&
        gst_structure_get_int(format, "block_align", &packetBytes) && packetBytes > 0) {
        stream.wmaPacketBytes = packetBytes;
        stream.wmaBitReservoir = WmaUsesBitReservoir(format, version);
    }
}

// A packet whose one frame is silence: every block length full, no channel
// coded. Where frames may run on across packets, its first byte counts two
// frames, the first of them the run-on from the packet before (none, after a
// discontinuity), and its frame starts straight after its header.
GstBuffer* SilentWmaPacket(const DecoderStream& stream) {
    const gsize size = gsize(stream.wmaPacketBytes);
    GstBuffer* packet = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_memset(packet, 0, 0, size);
    if (stream.wmaBitReservoir)
        gst_buffer_memset(packet, 0, 2, 1);
    return packet;
}

// A WMA frame's second half overlaps the next frame, so the last frame's
// second half (a frame's length of the song's end) comes out of the codec
// only when it is told that the stream has ended. GStreamer's libav decoder
// tells it but throws away what it gives back. A discontinuity first drains
// the decoder and empties the codec's run-on store (the encoder's padding
// after the last frame); if that brought the end out, nothing more is needed.
// Otherwise one silent frame adds nothing to the overlap and brings it out.
// Neither carries a timestamp, so the decoder stamps on from its sample count.
// A segment without packets (a damaged file, a seek to the very end) has no
// end of its own to bring out.
void FinishWmaStream(GstPad* decoderInput, DecoderStream& stream) {
    if (stream.packets.load(std::memory_order_acquire) == 0)
        return;
    const unsigned decodedBefore = stream.decoded.load(std::memory_order_acquire);
    GstBuffer* discontinuity = gst_buffer_new();
    GST_BUFFER_FLAG_SET(discontinuity, GST_BUFFER_FLAG_DISCONT);
    if (gst_pad_chain(decoderInput, discontinuity) != GST_FLOW_OK ||
        stream.decoded.load(std::memory_order_acquire) != decodedBefore)
        return;
    gst_pad_chain(decoderInput, SilentWmaPacket(stream));
}

// Lets an audio decoder drop its lead-in: its segment, at the start and after
// each seek, begins (and ends) that much later in its own timestamps while
// the file's time stays, so the decoder clips the lead-in away, keeps its
// last frame past the stated length, and a seek to a position plays the sound
// of that position. The file's time of a buffer is what the segment maps its
// timestamp to. At the end of a WMA stream it brings out the last frame.
GstPadProbeReturn WatchDecoderInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& stream = **static_cast<std::shared_ptr<DecoderStream>*>(data);
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
        stream.packets.fetch_add(1, std::memory_order_acq_rel);
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        ReadStreamFormat(caps, stream);
        // Timestamps counted in samples from the first packet, not the
        // container's whole milliseconds, so that the clip falls on the
        // exact sample.
        if (stream.leadInNs > 0)
            g_object_set(GST_PAD_PARENT(pad), "tolerance", gint64(kStampTolerance), nullptr);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        stream.packets.store(0, std::memory_order_release);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        stream.packets.store(0, std::memory_order_release);
        if (stream.leadInNs == 0)
            return GST_PAD_PROBE_OK;
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format != GST_FORMAT_TIME)
            return GST_PAD_PROBE_OK;
        GstSegment moved = *segment;
        moved.start += guint64(stream.leadInNs);
        if (GST_CLOCK_TIME_IS_VALID(moved.stop))
            moved.stop += guint64(stream.leadInNs);
        moved.position = std::max(moved.position, moved.start);
        GstEvent* replacement = gst_event_new_segment(&moved);
        gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = replacement;
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_EOS && stream.wmaPacketBytes > 0) {
        FinishWmaStream(pad, stream);
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn CountDecoded(GstPad*, GstPadProbeInfo*, gpointer data) {
    (*static_cast<std::shared_ptr<DecoderStream>*>(data))->decoded.fetch_add(1, std::memory_order_acq_rel);
    return GST_PAD_PROBE_OK;
}

void AddProbe(GstElement* element, const char* padName, GstPadProbeType type, GstPadProbeCallback probe,
              const std::shared_ptr<DecoderStream>& stream) {
    GstPad* pad = gst_element_get_static_pad(element, padName);
    if (pad == nullptr)
        return;
    gst_pad_add_probe(pad, type, probe, new std::shared_ptr<DecoderStream>(stream),
                      [](gpointer data) { delete static_cast<std::shared_ptr<DecoderStream>*>(data); });
    gst_object_unref(pad);
}

void DecoderAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (!GST_IS_AUDIO_DECODER(element))
        return;
    const auto stream = std::make_shared<DecoderStream>();
    AddProbe(element, "sink",
             GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                             GST_PAD_PROBE_TYPE_EVENT_FLUSH),
             &WatchDecoderInput, stream);
    AddProbe(element, "src", GST_PAD_PROBE_TYPE_BUFFER, &CountDecoded, stream);
}

// Takes the source element (none when it could not be made).
bool Build(Session& session, GstElement* source) {
    InitialiseOnce();
    session.pipeline = gst_pipeline_new(nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    session.convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    session.sink = gst_element_factory_make("appsink", nullptr);
    GstElement* elements[] = {source, decoder, session.convert, resample, filter, session.sink};
    bool made = session.pipeline != nullptr;
    for (GstElement* element : elements) {
        if (element == nullptr)
            made = false;
        else if (session.pipeline != nullptr)
            gst_bin_add(GST_BIN(session.pipeline), element);
        else
            gst_object_unref(element);
    }
    if (!made)
        return false;
    GstCaps* caps = gst_caps_from_string(kPcmCaps);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(session.sink, "sync", FALSE, "max-buffers", kMaxSinkBuffers, "enable-last-sample", FALSE,
                 nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.eos = &EndOfStream;
    callbacks.new_sample = &NewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(session.sink), &callbacks, &session, nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(&PadAdded), &session);
    g_signal_connect(decoder, "deep-element-added", G_CALLBACK(&DecoderAdded), nullptr);
    GstBus* bus = gst_element_get_bus(session.pipeline);
    gst_bus_set_sync_handler(bus, &BusMessage, &session, nullptr);
    gst_object_unref(bus);
    return gst_element_link(source, decoder) &&
           gst_element_link_many(session.convert, resample, filter, session.sink, nullptr);
}

bool WaitForState(Session& session) {
    const GstStateChangeReturn result =
        gst_element_get_state(session.pipeline, nullptr, nullptr, kStateTimeout);
    return result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL;
}

GstElement* FileSource(const std::string& path) {
    InitialiseOnce();
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    if (source != nullptr)
        g_object_set(source, "location", path.c_str(), nullptr);
    return source;
}

// What a restarted RealMedia pipeline reads: the file's headers, then the
// file from a packet on, so that its demuxer starts there.
struct SplicedFile {
    std::unique_ptr<ByteStream> file;
    uint64_t headerBytes = 0;
    uint64_t resumeAt = 0;
    uint64_t next = 0; // where in the file the next bytes come from
};

// The source's streaming thread asks for the next block; after the last one
// the stream ends (also when the file can no longer be read).
void FeedSplice(GstAppSrc* source, guint, gpointer data) {
    auto& splice = *static_cast<SplicedFile*>(data);
    if (splice.next == splice.headerBytes)
        splice.next = std::max(splice.resumeAt, splice.headerBytes);
    const uint64_t stop = splice.next < splice.headerBytes ? splice.headerBytes : splice.file->Size();
    const auto count = static_cast<size_t>(std::min(kSpliceBlockBytes, stop - std::min(stop, splice.next)));
    GstBuffer* buffer = count > 0 ? gst_buffer_new_allocate(nullptr, count, nullptr) : nullptr;
    GstMapInfo map;
    bool read = false;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        read = splice.file->Seek(splice.next) && splice.file->Read(map.data, count) == count;
        gst_buffer_unmap(buffer, &map);
    }
    if (!read) {
        if (buffer != nullptr)
            gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(source);
        return;
    }
    splice.next += count;
    gst_app_src_push_buffer(source, buffer);
}

GstElement* SplicedSource(const std::string& path, uint64_t headerBytes, uint64_t resumeAt) {
    std::unique_ptr<FileByteStream> file = FileByteStream::Open(path);
    GstElement* source = file != nullptr ? gst_element_factory_make("appsrc", nullptr) : nullptr;
    if (source == nullptr)
        return nullptr;
    auto* splice = new SplicedFile{std::move(file), headerBytes, resumeAt};
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &FeedSplice;
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, splice,
                              [](gpointer data) { delete static_cast<SplicedFile*>(data); });
    return source;
}

// Builds the pipeline from a source and waits (bounded) until it plays. It
// stays playing until it is dropped: the appsink is unsynced, so the
// streaming thread only decodes ahead until the sink is full and then waits
// for a pull or a flush.
Outcome StartFrom(Session& session, GstElement* source) {
    if (Build(session, source)) {
        gst_element_set_state(session.pipeline, GST_STATE_PLAYING);
        if (WaitForState(session) && !session.failed.load(std::memory_order_acquire))
            return {};
    }
    Drop(session);
    return {Outcome::Kind::Broken};
}

Outcome Start(Session& session, const std::string& path) {
    if (path.empty())
        return {Outcome::Kind::Broken};
    return StartFrom(session, FileSource(path));
}

// A file that gives no more bytes once its session is unloaded: a walk
// through a song the user has left ends at its next block instead of holding
// up the next song's load.
class ReadWhileLoaded : public ByteStream {
public:
    ReadWhileLoaded(std::unique_ptr<ByteStream> file, const std::atomic<bool>& unloaded)
        : FFile(std::move(file)), FUnloaded(unloaded) {}

    uint64_t Size() const override { return FFile->Size(); }
    uint64_t Position() const override { return FFile->Position(); }
    bool Seek(uint64_t pos) override { return FFile->Seek(pos); }
    size_t Read(void* buffer, size_t count) override {
        return FUnloaded.load(std::memory_order_acquire) ? 0 : FFile->Read(buffer, count);
    }

private:
    std::unique_ptr<ByteStream> FFile;
    const std::atomic<bool>& FUnloaded;
};

const RealMediaLayout* LayoutOf(Session& session, const std::string& path) {
    if (std::exchange(session.layoutRead, true))
        return session.layout.get();
    if (std::unique_ptr<FileByteStream> file = FileByteStream::Open(path)) {
        ReadAheadByteStream stream(std::make_unique<ReadWhileLoaded>(std::move(file), session.unloaded));
        if (std::optional<RealMediaLayout> layout = ReadRealMediaLayout(stream))
            session.layout = std::make_unique<RealMediaLayout>(std::move(*layout));
    }
    return session.layout.get();
}

// A RealMedia file without an index cannot seek (its demuxer stalls): it
// starts again from its headers and the last keyframe before the position,
// found once by walking its packets. Other files that cannot seek start again
// from the beginning. Either way what decodes before the position is dropped
// unheard. A file that cannot be read again is broken from here on.
Outcome MoveTo(Session& session, const std::string& path, int64_t positionNs) {
    if (session.pipeline == nullptr)
        return {Outcome::Kind::Broken};
    const RealMediaLayout* layout = LayoutOf(session, path);
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (layout == nullptr && gst_element_seek_simple(session.pipeline, GST_FORMAT_TIME, flags, positionNs) &&
        WaitForState(session))
        return {};
    Drop(session);
    if (layout == nullptr) {
        Outcome restarted = Start(session, path);
        if (restarted.kind == Outcome::Kind::Ready)
            restarted = {Outcome::Kind::Restarted, positionNs};
        return restarted;
    }
    const auto timeMs =
        static_cast<uint32_t>(std::min<int64_t>(positionNs / int64_t(GST_MSECOND), UINT32_MAX));
    const RealMediaLayout::Resume resume = layout->ResumeFor(timeMs);
    Outcome resumed = StartFrom(session, SplicedSource(path, layout->headerBytes, resume.offset));
    if (resumed.kind == Outcome::Kind::Ready)
        resumed = {Outcome::Kind::Restarted, positionNs, int64_t(resume.timeMs) * int64_t(GST_MSECOND)};
    return resumed;
}

// Where a buffer's sound sits in the file: its timestamp as its segment maps
// it (a decoder's segment may be moved past its lead-in), or, unstamped,
// straight after what came before.
int64_t FileTimeOf(GstSample* sample, GstBuffer* buffer, int64_t following) {
    if (!GST_BUFFER_PTS_IS_VALID(buffer))
        return following;
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (segment == nullptr || segment->format != GST_FORMAT_TIME)
        return int64_t(GST_BUFFER_PTS(buffer));
    const guint64 time = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    return GST_CLOCK_TIME_IS_VALID(time) ? int64_t(time) : following;
}

} // namespace

GstAudioPipeline::GstAudioPipeline(const PlaybackClock* clock, std::vector<std::string> required)
    : FOutput(clock), FRequired(std::move(required)) {}

GstAudioPipeline::~GstAudioPipeline() {
    Unload();
    Loader::Instance().WaitUntilIdle();
}

void GstAudioPipeline::WarmUp(std::vector<std::string> factories) {
    Loader::Instance().Run([factories = std::move(factories)] { CanMakeNow(factories); });
}

bool GstAudioPipeline::CanMake(const std::vector<std::string>& factories) {
    return CanMakeNow(factories);
}

bool GstAudioPipeline::KnownMissing(const std::vector<std::string>& factories) {
    return FactoryAnswers::Instance().AnyMissing(factories);
}

bool GstAudioPipeline::LoaderIdle() {
    return Loader::Instance().Idle();
}

void GstAudioPipeline::Load(const std::string& path) {
    Unload();
    FPath = path;
    FSession = std::make_shared<Session>();
    FSession->pump = FLife.Guard([this] { Pump(); });
    FStandsAtNs = 0;
    Hand([path, required = FRequired](Session& session) {
        if (!CanMakeNow(required))
            return Outcome{Outcome::Kind::Broken};
        return Start(session, path);
    });
    // After the load has come back, so that the first sound does not wait for
    // the walk through the file, and before any seek, which then finds it
    // done. A file unloaded before its walk began is not walked.
    Loader::Instance().Run([session = FSession, path] {
        if (session->pipeline != nullptr && !session->unloaded.load(std::memory_order_acquire))
            LayoutOf(*session, path);
    });
}

// The job's outcome comes back through a closure made here, on the
// user-interface thread, so the loading thread never touches this object.
void GstAudioPipeline::Hand(std::function<Outcome(Session&)> job) {
    ++FPendingJobs;
    auto outcome = std::make_shared<Outcome>();
    Closure back = FLife.Guard([this, session = std::weak_ptr(FSession), outcome] {
        const std::shared_ptr<Session> current = session.lock();
        if (current != nullptr && current == FSession) // else unloaded meanwhile
            Settled(*outcome);
    });
    Loader::Instance().Run([session = FSession, job = std::move(job), outcome, back = std::move(back)] {
        *outcome = job(*session);
        Ui().Post(back);
    });
}

void GstAudioPipeline::Settled(Outcome outcome) {
    --FPendingJobs;
    if (outcome.kind == Outcome::Kind::Restarted) {
        FSkipUntilNs = outcome.skipUntilNs;
        FResumedAtNs = outcome.resumedAtNs;
    }
    if (outcome.kind == Outcome::Kind::Broken && !FBroken) {
        FBroken = true;
        if (std::exchange(FRunning, false))
            Raise(OnEnded);
    }
    if (FRunning && FPendingJobs == 0)
        SchedulePump();
}

GstElement* GstAudioPipeline::Element() const {
    return FSession != nullptr && FPendingJobs == 0 ? FSession->pipeline : nullptr;
}

GstElement* GstAudioPipeline::Sink() const {
    return FSession != nullptr && FPendingJobs == 0 ? FSession->sink : nullptr;
}

bool GstAudioPipeline::Failed() const {
    return FSession != nullptr && FSession->failed.load(std::memory_order_acquire);
}

// Returns at once: the loading thread drops the elements after whatever it
// was doing with them.
void GstAudioPipeline::Unload() {
    FGeneration.Next();
    FRunning = false;
    FEnded = false;
    SilenceOutput();
    if (FSession != nullptr) {
        FSession->unloaded.store(true, std::memory_order_release);
        Loader::Instance().Run([session = std::move(FSession)] { Drop(*session); });
    }
    FSession = nullptr;
    FPendingJobs = 0;
    FBroken = false;
    FPath.clear();
    FHeardNs = FWrittenNs = FDurationNs = FSkipUntilNs = FTimeBaseNs = 0;
    FResumedAtNs = -1;
    FStandsAtNs = -1;
}

void GstAudioPipeline::Play() {
    if (FSession != nullptr && !FRunning && FEnded)
        Seek(0); // may find that the file cannot be read again
    if (FBroken) {
        Raise(OnEnded);
        return;
    }
    if (FSession == nullptr || FRunning)
        return;
    FRunning = true;
    FOutput.Restart();
    SchedulePump();
}

// Pulling stops and the device holds its sound where it is.
void GstAudioPipeline::Pause() {
    if (FSession == nullptr)
        return;
    FRunning = false;
    FOutput.Pause();
}

void GstAudioPipeline::Stop() {
    // A stopped play-through has no end to report, also when the file broke
    // and its end is already on its way.
    FGeneration.Next();
    if (FSession == nullptr)
        return;
    FRunning = false;
    SilenceOutput();
    if (!FEnded)
        Seek(FHeardNs); // drops what was decoded ahead of what was heard
}

void GstAudioPipeline::Seek(int64_t positionNs) {
    if (FSession == nullptr || FBroken)
        return;
    const int64_t duration = DurationNs();
    positionNs = std::max<int64_t>(positionNs, 0);
    if (duration > 0)
        positionNs = std::min(positionNs, duration);
    FGeneration.Next(); // an end reported before the seek is stale
    DropQueued();
    FHeardNs = FWrittenNs = positionNs;
    FEnded = false;
    // Nothing was taken from the pipeline since it came there: a flush would
    // only restart its decoders, and some of them (WMA) carry sound over a
    // flush into the first frame after it.
    if (positionNs == FStandsAtNs)
        return;
    FSkipUntilNs = FTimeBaseNs = 0;
    FResumedAtNs = -1;
    FStandsAtNs = positionNs;
    Hand([path = FPath, positionNs](Session& session) { return MoveTo(session, path, positionNs); });
}

int64_t GstAudioPipeline::DurationNs() const {
    gint64 duration = 0;
    if (FDurationNs <= 0 && Element() != nullptr &&
        gst_element_query_duration(Element(), GST_FORMAT_TIME, &duration))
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
    if (FSession != nullptr)
        FSession->pumpPosted.store(false, std::memory_order_release);
    if (Sink() == nullptr)
        return;
    const int64_t heardBefore = FHeardNs;
    CollectHeard();
    if (FRunning && Failed()) {
        Finish();
        return;
    }
    while (FRunning && FQueued.size() < kMaxQueued && WriteNextSample()) {
    }
    if (FRunning && FQueued.empty() && gst_app_sink_is_eos(GST_APP_SINK(Sink()))) {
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
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(Sink()), 0);
    if (sample == nullptr)
        return false;
    FStandsAtNs = -1;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer != nullptr && FResumedAtNs >= 0) {
        // A demuxer may count a resumed file's times from its first packet or
        // from the file's start: its first sample tells which.
        FTimeBaseNs = FResumedAtNs - FileTimeOf(sample, buffer, 0);
        FResumedAtNs = -1;
    }
    GstMapInfo map;
    if (buffer != nullptr && EnsureOutput(sample) && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        Queue(map.data, map.size, FileTimeOf(sample, buffer, FWrittenNs - FTimeBaseNs) + FTimeBaseNs);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return true;
}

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
    if (!Failed() && DurationNs() > 0)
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
