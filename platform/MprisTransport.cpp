/*
 * Carries out Winamp-style messages as blocking D-Bus calls to a media player. FindPlayer sets the
 * service name that those calls are addressed to, so it has to run first. Property is built on
 * Call, and the message handlers on these two and the readers Tracks, HasTrackList and Metadata.
 * An empty optional reports a failed call or start, though some handlers fold a failed read into 0
 * or -1. For a player without a track list, SendCopyData gathers files in FPendingFiles until Play
 * starts the program with them.
 */
#include "platform/MprisTransport.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
// AddTrack after this puts a track first.
const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// MPRIS counts time in microseconds; the messages take positions in milliseconds and lengths in
// seconds.
constexpr int64_t MicrosecondsPerMillisecond = 1000;
constexpr int64_t MicrosecondsPerSecond = 1000000;

// Inside a variant a D-Bus container arrives still marshalled.
template <typename T> T FromVariant(const QVariant& value) {
    // An invalid value, as a failed call leaves it, takes the second return and gives a default T.
    // That is how Metadata turns a failed read into an empty map.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

// Accepts the id as an object path or as a plain string, so that ListPosition can compare it with
// the paths from Tracks. A missing id gives an empty string.
QString TrackIdOf(const QVariantMap& metadata) {
    const QVariant id = metadata.value(QStringLiteral("mpris:trackid"));
    if (id.canConvert<QDBusObjectPath>())
        return id.value<QDBusObjectPath>().path();
    return id.toString();
}

// A path argument for a new start: the name as the player's own command
// line would give it, or its file URL when its bytes are not text.
QString StartArgument(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    // Decoding and encoding again shows whether the name survives as text. A byte that cannot be
    // decoded comes back as different bytes, so the comparison fails and the URL form carries it
    // instead, 0xFF as %FF.
    const QString name = QFile::decodeName(bytes);
    return QFile::encodeName(name) == bytes ? name : MprisTransport::FileUrl(path);
}

} // namespace

MprisTransport::MprisTransport(QDBusConnection bus, std::function<std::string()> programOfPlayer,
                               std::chrono::milliseconds timeout)
    : FBus(std::move(bus)), FProgramOfPlayer(std::move(programOfPlayer)),
      FTimeoutMs(static_cast<int>(timeout.count())) {}

std::unique_ptr<MprisTransport>
MprisTransport::OnOwnSessionConnection(std::function<std::string()> programOfPlayer) {
    // Qt keeps connections by name, and connecting under a name in use returns the existing
    // connection. The counter keeps the names apart, so one transport's destructor cannot close
    // another's connection.
    static std::atomic<int> count{0};
    const QString name = QStringLiteral("corvane-mpris-%1").arg(++count);
    auto transport = std::make_unique<MprisTransport>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, name), std::move(programOfPlayer));
    // Set only here: a connection passed to the constructor directly stays open when the transport
    // is destroyed.
    transport->FOwnConnection = name;
    return transport;
}

MprisTransport::~MprisTransport() {
    if (!FOwnConnection.isEmpty())
        QDBusConnection::disconnectFromBus(FOwnConnection);
}

// The directory is dropped and an extension would stay: "/usr/bin/player" gives
// "org.mpris.MediaPlayer2.player".
QString MprisTransport::ServiceOf(const std::string& program) {
    return RootInterface + "." +
           QFile::decodeName(QByteArray::fromStdString(std::filesystem::path(program).filename().string()));
}

QString MprisTransport::FileUrl(const std::string& path) {
    return QStringLiteral("file://") +
           QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/"));
}

bool MprisTransport::FindPlayer() {
    const std::string program = FProgramOfPlayer();
    FService = program.empty() ? QString() : ServiceOf(program);
    if (FService.isEmpty() || !FBus.isConnected())
        return false;
    // The question goes to the bus itself, not to the player, so a player that is not running is
    // neither started nor waited for.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask.setArguments({FService});
    const QDBusMessage reply = FBus.call(ask, QDBus::Block, FTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

MprisTransport::Reply MprisTransport::Call(const QString& interface, const QString& method,
                                           const QVariantList& arguments) {
    if (FService.isEmpty())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(FService, ObjectPath, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = FBus.call(call, QDBus::Block, FTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    // Only the first return value is kept. A method that returns nothing gives Ok with an invalid
    // Value, so success has to be read from Ok.
    return {true, reply.arguments().value(0)};
}

MprisTransport::Reply MprisTransport::Property(const QString& interface, const QString& name) {
    Reply reply =
        Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
    // Get wraps its result in a D-Bus variant. One layer comes off here; a container inside may
    // still be marshalled, which FromVariant deals with.
    if (reply.Ok)
        reply.Value = reply.Value.value<QDBusVariant>().variant();
    return reply;
}

std::optional<bool> MprisTransport::HasTrackList() {
    const Reply reply = Property(RootInterface, QStringLiteral("HasTrackList"));
    if (!reply.Ok)
        return std::nullopt;
    return reply.Value.toBool();
}

std::optional<std::vector<QString>> MprisTransport::Tracks() {
    const Reply reply = Property(TrackListInterface, QStringLiteral("Tracks"));
    if (!reply.Ok)
        return std::nullopt;
    std::vector<QString> tracks;
    for (const QDBusObjectPath& track : FromVariant<QList<QDBusObjectPath>>(reply.Value))
        tracks.push_back(track.path());
    return tracks;
}

QVariantMap MprisTransport::Metadata() {
    return FromVariant<QVariantMap>(Property(PlayerInterface, QStringLiteral("Metadata")).Value);
}

std::optional<int64_t> MprisTransport::SendUserMessage(int64_t wParam, int64_t lParam) {
    switch (lParam) {
    case ucVersion:
        return VersionAnswer;
    case ucClearList:
        return ClearList();
    case ucPlay:
        return Play();
    case ucStatus:
        return Status();
    case ucPositionOrLength:
        // The two answers differ in unit: seconds for the length, milliseconds for the position.
        return wParam == 1 ? LengthSeconds() : PositionMilliseconds();
    case ucJumpTo:
        return JumpTo(wParam);
    case ucSetListPos:
        return GoTo(wParam);
    case ucListLength:
        return ListLength();
    case ucListPos:
        return ListPosition();
    case ucStreamInfo:
    default:
        return 0;
    }
}

std::optional<int64_t> MprisTransport::ClearList() {
    const auto hasTrackList = HasTrackList();
    if (!hasTrackList)
        return std::nullopt;
    // Dropped only once the player has answered, so a clear that fails at the first question keeps
    // the collected files. Without a track list this is the whole clear.
    FPendingFiles.clear();
    if (!*hasTrackList)
        return 0;
    const auto tracks = Tracks();
    if (!tracks)
        return std::nullopt;
    // The ids come from one reading of the list. A failed removal ends the loop, and the tracks
    // before it stay removed.
    for (const QString& track : *tracks)
        if (!Call(TrackListInterface, QStringLiteral("RemoveTrack"),
                  {QVariant::fromValue(QDBusObjectPath(track))})
                 .Ok)
            return std::nullopt;
    return 0;
}

std::optional<int64_t> MprisTransport::Play() {
    if (FPendingFiles.empty())
        return Call(PlayerInterface, QStringLiteral("Play"), {}).Ok ? std::optional<int64_t>(0)
                                                                    : std::nullopt;
    QStringList arguments;
    for (const std::string& path : FPendingFiles)
        arguments << StartArgument(path);
    // The files are handed over once; the next Play with nothing newly added goes to the player as
    // a plain Play call.
    FPendingFiles.clear();
    const std::string program = FProgramOfPlayer();
    if (program.empty() ||
        !QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(program)), arguments))
        return std::nullopt;
    return 0;
}

std::optional<int64_t> MprisTransport::Status() {
    const Reply reply = Property(PlayerInterface, QStringLiteral("PlaybackStatus"));
    if (!reply.Ok)
        return std::nullopt;
    const QString status = reply.Value.toString();
    if (status == QLatin1String("Stopped"))
        return 0;
    if (status == QLatin1String("Playing"))
        return 1;
    if (status == QLatin1String("Paused"))
        return 3;
    return -1;
}

std::optional<int64_t> MprisTransport::PositionMilliseconds() {
    const Reply reply = Property(PlayerInterface, QStringLiteral("Position"));
    if (!reply.Ok)
        return std::nullopt;
    return reply.Value.toLongLong() / MicrosecondsPerMillisecond;
}

std::optional<int64_t> MprisTransport::LengthSeconds() {
    const QVariant length = Metadata().value(QStringLiteral("mpris:length"));
    if (!length.isValid())
        return -1;
    // Whole seconds, the rest cut off: 215600000 microseconds give 215.
    return length.toLongLong() / MicrosecondsPerSecond;
}

std::optional<int64_t> MprisTransport::JumpTo(int64_t milliseconds) {
    const QString track = TrackIdOf(Metadata());
    // An empty string is no valid object path, so without a current track nothing is sent.
    if (track.isEmpty())
        return 0;
    // SetPosition names the track it is meant for, and a player ignores it if another track has
    // become current meanwhile. 90000 milliseconds are sent as 90000000, as a qlonglong to match
    // the 64-bit integer type of the D-Bus signature.
    const bool ok =
        Call(PlayerInterface, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(track)),
              QVariant::fromValue(static_cast<qlonglong>(milliseconds * MicrosecondsPerMillisecond))})
            .Ok;
    return ok ? std::optional<int64_t>(0) : std::nullopt;
}

std::optional<int64_t> MprisTransport::GoTo(int64_t index) {
    if (!HasTrackList().value_or(false))
        return 0;
    const auto tracks = Tracks();
    if (!tracks)
        return std::nullopt;
    // Checked while still signed, since a negative index would turn into a huge std::size_t. With
    // three tracks, 0 to 2 are sent on; other values do nothing and answer 0.
    if (index < 0 || index >= static_cast<int64_t>(tracks->size()))
        return 0;
    const QString& track = (*tracks)[static_cast<std::size_t>(index)];
    return Call(TrackListInterface, QStringLiteral("GoTo"), {QVariant::fromValue(QDBusObjectPath(track))}).Ok
               ? std::optional<int64_t>(0)
               : std::nullopt;
}

std::optional<int64_t> MprisTransport::ListLength() {
    // The collected files stand in for the list, so a caller sees its additions counted before
    // Play.
    if (!HasTrackList().value_or(false))
        return static_cast<int64_t>(FPendingFiles.size());
    const auto tracks = Tracks();
    return tracks ? std::optional<int64_t>(static_cast<int64_t>(tracks->size())) : std::nullopt;
}

std::optional<int64_t> MprisTransport::ListPosition() {
    const auto tracks = Tracks();
    if (!tracks)
        return -1;
    const QString current = TrackIdOf(Metadata());
    for (std::size_t i = 0; i < tracks->size(); ++i)
        if ((*tracks)[i] == current)
            return static_cast<int64_t>(i);
    return -1;
}

bool MprisTransport::SendCommand(int commandId) {
    // Stop is the one command sent on; for others the result only tells whether FindPlayer has set
    // a service name.
    if (commandId != CommandStop)
        return !FService.isEmpty();
    return Call(PlayerInterface, QStringLiteral("Stop"), {}).Ok;
}

bool MprisTransport::SendCopyData(int kind, const void* data, std::size_t length) {
    if (kind != CopyDataEnqueueFile)
        return !FService.isEmpty();
    const auto* bytes = static_cast<const char*>(data);
    // Ends at the first NUL or at length, whichever comes first, so the data may come with or
    // without a terminator.
    const std::string path(bytes, ::strnlen(bytes, length));
    const auto hasTrackList = HasTrackList();
    if (!hasTrackList)
        return false;
    if (!*hasTrackList) {
        FPendingFiles.push_back(path);
        return true;
    }
    // Read again for each file, so that each goes behind the one added before it. The final false
    // in AddTrack keeps the new track from becoming the current one.
    const auto tracks = Tracks();
    if (!tracks)
        return false;
    const QString after = tracks->empty() ? NoTrack : tracks->back();
    return Call(TrackListInterface, QStringLiteral("AddTrack"),
                {FileUrl(path), QVariant::fromValue(QDBusObjectPath(after)), false})
        .Ok;
}

// True means that the process was started, not that it is on the bus yet; FindPlayer tells that.
bool MprisTransport::StartPlayer(const std::string& program) {
    return QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(program)), {});
}

} // namespace platform
