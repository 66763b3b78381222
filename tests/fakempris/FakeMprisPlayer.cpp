// A small MPRIS 2 player for the outside-player bridge's tests. It plays
// nothing: it keeps a track list and a playback state, answers the MPRIS
// methods and properties the bridge uses, and appends every call it takes to
// the file named by FAKE_MPRIS_LOG, one line each ("AddTrack <uri>",
// "GoTo <index>", "Play", "argv <arguments>"...).
//
// It registers "org.mpris.MediaPlayer2." + the base name of its program. A
// second start while the name is taken logs its arguments and ends, the way a
// single-instance player forwards them. FAKE_MPRIS_NO_TRACKLIST=1 makes a
// player without a track list. It ends on Quit, when its bus goes away, or
// after a minute at the latest, so no test leaves it behind.
//
// "--hold-bus" prints DBUS_SESSION_BUS_ADDRESS and waits for standing input
// to end: run under dbus-run-session, it keeps a private bus up for a test.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Turns incoming D-Bus calls into changes of a small in-memory player state, which the tests then
// read back as properties or as log lines. main puts one FakePlayer on the session bus and runs
// the event loop. Each call enters at handleMessage, which passes it to Handle for its effect and
// its return values. A failure travels in FError rather than in a return value, so Handle and
// Property set it and handleMessage turns it into the error reply. Positions and lengths are in
// microseconds, the unit of MPRIS.
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// 245 seconds, or 4 min 5 s; Metadata reports it for whichever track is current.
constexpr qlonglong TrackLengthMicroseconds = 245'000'000;

// Opens and closes the file on each call, so a line is in the file as soon as Log returns and a
// test can read it while the player runs. Appending also lets a second start add its line without
// wiping those of the first. With the variable unset or empty, nothing is written.
void Log(const QString& line) {
    const QByteArray path = qgetenv("FAKE_MPRIS_LOG");
    if (path.isEmpty())
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + "\n");
}

struct Track {
    QString Id;
    QString Uri;
};

class FakePlayer : public QDBusVirtualObject {
public:
    explicit FakePlayer(bool hasTrackList) : FHasTrackList(hasTrackList) {}

    QString introspect(const QString&) const override { return {}; }

    // Handle must run before the reply is built, since it decides whether FError is set. FError is
    // cleared afterwards, or the next good call would be answered with the old error. Returning
    // true tells Qt the message was answered; on false it would send an error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantList reply = Handle(message);
        connection.send(FError.isEmpty() ? message.createReply(reply)
                                         : message.createErrorReply(
                                               QStringLiteral("org.freedesktop.DBus.Error.Failed"), FError));
        FError.clear();
        return true;
    }

private:
    QVariantList Handle(const QDBusMessage& message) {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (message.interface() == PropertiesInterface && member == QLatin1String("Get"))
            return {QVariant::fromValue(
                QDBusVariant(Property(args.value(0).toString(), args.value(1).toString())))};
        if (message.interface() == PropertiesInterface && member == QLatin1String("GetAll"))
            return {QVariantMap{}};
        // Refuses the whole interface up front, because the branches below compare only the member
        // name. The Tracks property comes in through the Properties interface instead, so Property
        // checks FHasTrackList itself.
        if (message.interface() == TrackListInterface && !FHasTrackList) {
            FError = QStringLiteral("no track list");
            return {};
        }
        if (member == QLatin1String("Quit")) {
            Log(QStringLiteral("Quit"));
            // Quitting is left to the next turn of the event loop, so that handleMessage can still
            // send the reply to this call.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        } else if (member == QLatin1String("Play")) {
            Log(QStringLiteral("Play"));
            FStatus = QStringLiteral("Playing");
        } else if (member == QLatin1String("Stop")) {
            Log(QStringLiteral("Stop"));
            FStatus = QStringLiteral("Stopped");
            FPosition = 0;
        } else if (member == QLatin1String("Pause")) {
            FStatus = QStringLiteral("Paused");
        } else if (member == QLatin1String("SetPosition")) {
            FPosition = args.value(1).toLongLong();
            Log(QStringLiteral("SetPosition %1 %2")
                    .arg(args.value(0).value<QDBusObjectPath>().path())
                    .arg(FPosition));
        } else if (member == QLatin1String("AddTrack")) {
            AddTrack(args.value(0).toString(), args.value(1).value<QDBusObjectPath>().path());
        } else if (member == QLatin1String("RemoveTrack")) {
            // The log gives the track's index before the removal, or -1 for an unknown id, which
            // leaves the list as it was.
            const int index = IndexOf(args.value(0).value<QDBusObjectPath>().path());
            Log(QStringLiteral("RemoveTrack %1").arg(index));
            if (index >= 0)
                FTracks.removeAt(index);
        } else if (member == QLatin1String("GoTo")) {
            // An unknown id makes the current index -1, and Metadata is then empty. The playback
            // status stays as it is.
            FCurrent = IndexOf(args.value(0).value<QDBusObjectPath>().path());
            Log(QStringLiteral("GoTo %1").arg(FCurrent));
        }
        // A member that matched no branch also ends here and gets an empty successful reply.
        return {};
    }

    void AddTrack(const QString& uri, const QString& after) {
        Log(QStringLiteral("AddTrack ") + uri);
        // NoTrack means the front of the list. Otherwise the track goes right behind the named
        // one: after the track at index 1 it lands at 2. An unknown id gives -1 + 1 = 0, the front
        // again.
        const int at = after == NoTrack ? 0 : IndexOf(after) + 1;
        // The counter only grows, so the id of a removed track is not given out again.
        FTracks.insert(at, Track{QStringLiteral("/org/corvane/fake/track%1").arg(++FTrackCount), uri});
    }

    int IndexOf(const QString& id) const {
        for (int i = 0; i < FTracks.size(); ++i)
            if (FTracks[i].Id == id)
                return i;
        return -1;
    }

    // Not const because an unknown name is reported through FError; the invalid value returned
    // with it is then dropped in favour of the error reply.
    QVariant Property(const QString& interface, const QString& name) {
        if (interface == RootInterface && name == QLatin1String("HasTrackList"))
            return FHasTrackList;
        if (interface == PlayerInterface && name == QLatin1String("PlaybackStatus"))
            return FStatus;
        if (interface == PlayerInterface && name == QLatin1String("Position"))
            return FPosition;
        if (interface == PlayerInterface && name == QLatin1String("Metadata"))
            return Metadata();
        if (interface == TrackListInterface && name == QLatin1String("Tracks") && FHasTrackList) {
            QList<QDBusObjectPath> ids;
            for (const Track& track : FTracks)
                ids << QDBusObjectPath(track.Id);
            return QVariant::fromValue(ids);
        }
        FError = QStringLiteral("no such property");
        return {};
    }

    QVariantMap Metadata() const {
        // Covers both no current track (-1) and an index left past the end after removals.
        if (FCurrent < 0 || FCurrent >= FTracks.size())
            return {};
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(FTracks[FCurrent].Id))},
                {QStringLiteral("mpris:length"), TrackLengthMicroseconds},
                {QStringLiteral("xesam:url"), FTracks[FCurrent].Uri}};
    }

    bool FHasTrackList;
    QList<Track> FTracks;
    int FTrackCount = 0;
    int FCurrent = -1;
    QString FStatus = QStringLiteral("Stopped");
    qlonglong FPosition = 0;
    QString FError;
};

int HoldBus() {
    std::printf("%s\n", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData());
    // Output to a pipe is buffered in blocks, so without the flush the test would wait for an
    // address that is still in this process.
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && QByteArray(argv[1]) == "--hold-bus")
        return HoldBus();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // Logged before the service name is claimed, so that a second start, which ends below, still
    // leaves its arguments in the log.
    Log(QStringLiteral("argv ") + arguments.join(QLatin1Char(' ')));

    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePlayer player(qgetenv("FAKE_MPRIS_NO_TRACKLIST") != "1");
    const QString service = RootInterface + "." + QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    // The object is registered before the name, so a client that sees the name appear finds the
    // player already answering. registerService fails when another process owns the name, and the
    // program then ends with status 0.
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player) ||
        !bus.registerService(service))
        return 0;

    // Polls the connection, so the player ends within about 200 ms of its bus going away.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::quit();
    });
    watch.start(200);
    QTimer::singleShot(60'000, &app, &QCoreApplication::quit);
    return app.exec();
}
