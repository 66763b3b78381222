// Telling the user what the layers below could not keep as it was: files set
// aside, a library read-only until the program ends, saves that failed.

#include "ui/mainwindow/fmCorvaneJukebox.h"

#include "platform/LegacyText.h"
#include "platform/UserNotices.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// Changes only a leading ASCII letter from a to z. An empty text, a capital, a digit or the first
// byte of a longer UTF-8 character stays as it is.
std::string Capitalised(std::string_view text) {
    std::string result(text);
    if (!result.empty() && result.front() >= 'a' && result.front() <= 'z')
        result.front() = static_cast<char>(result.front() - 'a' + 'A');
    return result;
}

// Puts the blank line before each paragraph but the first, so callers need not know which one
// comes first.
void Paragraph(std::string& text, const std::string& paragraph) {
    if (!text.empty())
        text += "\n\n";
    text += paragraph;
}

// A copy beside its file is named by its name alone: the lines stay short
// enough for the message not to break the paths.
std::string CopyName(const platform::SetAsideFile& file) {
    // One past the last slash: 7 for "/music/a.dat". Without a slash, npos plus one wraps to 0 and
    // the whole text counts as the name.
    const size_t folderEnd = file.Original.rfind('/') + 1;
    // Beside means the same folder and no further slash. For "/music/a.dat", the copy
    // "/music/a.bak" is shown as "a.bak", but "/music/old/a.dat" keeps its full path.
    const bool beside = file.Copy.compare(0, folderEnd, file.Original, 0, folderEnd) == 0 &&
                        file.Copy.find('/', folderEnd) == std::string::npos;
    return platform::LegacyToUtf8(beside ? file.Copy.substr(folderEnd) : file.Copy);
}

// A message names this many files at most; the log names them all.
constexpr size_t kFilesNamed = 10;

// Adds one line for each file to the heading, up to the limit. With 13 files it names 10 and ends
// with "and 3 more"; with exactly 10 there is no such ending.
template <typename File, typename Line>
std::string FileList(std::string heading, const std::vector<File>& files, Line line) {
    for (size_t i = 0; i < files.size() && i < kFilesNamed; ++i)
        heading += "\n" + line(files[i]);
    if (files.size() > kFilesNamed)
        heading += "\n… and " + std::to_string(files.size() - kFilesNamed) + " more";
    return heading;
}

// Adds a paragraph only for what did happen, but the one on the log file comes in any case. The
// caller therefore checks for an empty set first.
std::string NoticeText(const platform::UntoldNotices& untold, const std::string& logFile) {
    std::string text;
    if (!untold.SetAside.empty())
        Paragraph(
            text,
            FileList("These files could not be used as they were and were set aside; their copies are kept:",
                     untold.SetAside, [](const platform::SetAsideFile& file) {
                         return platform::LegacyToUtf8(file.Original) + "\n    kept as " + CopyName(file);
                     }));
    if (!untold.LeftOut.empty())
        Paragraph(text, FileList("These files were left out of the library, as their names cannot be stored "
                                 "(a line break in a name, for one):",
                                 untold.LeftOut,
                                 [](const std::string& path) { return platform::LegacyToUtf8(path); }));
    if (untold.LibraryReadOnly)
        Paragraph(text, "The library could not be read in full. It is read-only until the program ends: "
                        "nothing that changes in it now is saved.");
    for (platform::SaveKind kind : untold.FailedSaves)
        Paragraph(text, Capitalised(platform::SaveKindText(kind)) +
                            " could not be saved (is the disk full?). The program tries again with the next "
                            "change and at exit.");
    Paragraph(text, "This is noted in " + platform::LegacyToUtf8(logFile) + ".");
    return text;
}

} // namespace

// The listener only posts the guarded call to the UI executor, so the message box never opens
// inside the code that raised the notice.
void TfmCorvaneJukebox::ListenToNotices() {
    platform::Notices().SetLogFile(FWorkPath + ProblemsLogFileName);
    platform::Closure tell = FLife.Guard([this] { TellNotices(); });
    platform::Notices().SetListener([tell] { platform::Ui().Post(tell); });
}

// While notices are not due, it returns before taking them, so they are not lost to a message
// nobody sees. A queued call that finds nothing untold shows no box.
void TfmCorvaneJukebox::TellNotices() {
    if (!FNoticesDue)
        return;
    const platform::UntoldNotices untold = platform::Notices().TakeUntold();
    if (untold.Empty())
        return;
    FPrompts->Tell(NoticeText(untold, FWorkPath + ProblemsLogFileName));
}
