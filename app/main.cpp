// The program's entry: one running instance, the main window (whose creation
// runs the whole start-up behind the splash), the message loop, and the end.

#include "audio/FilterGraph.h"
#include "audio/RealAudio.h"
#include "platform/ProgramPaths.h"
#include "platform/gst/GstAudioPipeline.h"
#include "platform/QtExecutor.h"
#include "platform/TerminationSignals.h"
#include "ui/mainwindow/ProgramEntry.h"
#include "ui/mainwindow/fmCorvaneJukebox.h"

#include <QApplication>
#include <QScreen>
#include <QSessionManager>

#include <memory>
#include <string>
#include <vector>

namespace {

// The arguments after the program's name, once Qt has taken its own.
std::vector<std::string> ProgramArguments() {
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toStdString());
    return arguments;
}

// GStreamer's start and its plugin registry take seconds on a cold cache:
// they happen behind the start-up, not when the first WMA or RealMedia song
// is chosen.
void WarmUpGStreamer() {
    std::vector<std::string> elements = TFilterGraph::RequiredElements();
    const std::vector<std::string> real = TRealAudio::RequiredElements();
    elements.insert(elements.end(), real.begin(), real.end());
    platform::GstAudioPipeline::WarmUp(std::move(elements));
}

std::unique_ptr<TfmCorvaneJukebox> CreateMainWindow(const std::string& workPath) {
    TfmCorvaneJukeboxSetup setup;
    setup.ProgramFolder = platform::ProgramFolder();
    setup.WorkPath = workPath;
    setup.Arguments = ProgramArguments();
    auto window = std::make_unique<TfmCorvaneJukebox>(std::move(setup));
    window->FormCreate();
    // The normal place is what restoring from maximised returns to.
    window->setGeometry(NormalWindowGeometry(window->screen()->availableGeometry(), window->minimumSize()));
    window->showMaximized();
    QCoreApplication::processEvents();
    return window;
}

// A failed save at exit says so in the exit status (its lines are on standard error).
constexpr int ExitSaveFailed = 1;

int RunProgram(int argc, char** argv) {
    const std::string workPath = platform::WorkPath();
    if (IsAnotherInstanceRunning(workPath))
        return 0;
    bool saved = true;
    {
        QApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("CorvaneJukebox"));
        platform::QtExecutor executor;
        platform::SetUi(&executor);
        {
            // The end of the desktop session and the termination signals exit as
            // the menu does. The start-up runs the event loop before the window
            // exists (behind the splash): a request then waits for the window.
            std::unique_ptr<TfmCorvaneJukebox> window;
            bool exitAsked = false;
            const auto exitToSystem = [&window, &exitAsked] {
                if (window)
                    window->ExitToSystem();
                else
                    exitAsked = true;
            };
            const platform::TerminationSignals termination([&exitToSystem](int) { exitToSystem(); });
            const QObject sessionEnd; // the connection ends with this scope
            QObject::connect(&application, &QGuiApplication::commitDataRequest, &sessionEnd,
                             [&exitToSystem](QSessionManager&) { exitToSystem(); });
            WarmUpGStreamer();
            window = CreateMainWindow(workPath);
            window->OnClosed = [] { QCoreApplication::quit(); };
            // Inside the loop, so that its quit ends it.
            if (exitAsked)
                QMetaObject::invokeMethod(window.get(), exitToSystem, Qt::QueuedConnection);
            QApplication::exec();
            saved = window->SavedAtExit();
        }
        platform::SetUi(nullptr);
    }
    ReleaseInstanceMutex();
    return saved ? 0 : ExitSaveFailed;
}

} // namespace

int main(int argc, char** argv) {
    return RunProgram(argc, argv);
}
