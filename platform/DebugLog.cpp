#include "platform/DebugLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform {

Q_LOGGING_CATEGORY(lcCorvane, "Corvane Jukebox", QtWarningMsg)

namespace {

std::atomic<bool> gEnabled{false};
std::mutex gFileLock;
std::FILE* gFile = nullptr;
std::string gFilePath;

} // namespace

// Each window that switches the log on names its own work path's file; a
// later call with another file moves the log there, so no line of the
// newer window lands in a file it never named.
void EnableDebugLog(const std::string& logFilePath) {
    {
        std::lock_guard lock(gFileLock);
        if (!logFilePath.empty() && logFilePath != gFilePath) {
            if (gFile != nullptr)
                std::fclose(gFile);
            gFile = std::fopen(logFilePath.c_str(), "ae");
            gFilePath = gFile != nullptr ? logFilePath : std::string();
        }
    }
    QLoggingCategory::setFilterRules(QStringLiteral("Corvane Jukebox.debug=true"));
    gEnabled.store(true, std::memory_order_release);
}

bool DebugLogEnabled() {
    return gEnabled.load(std::memory_order_acquire);
}

void DebugLog(std::string_view line) {
    if (!DebugLogEnabled())
        return;
    qCDebug(lcCorvane).noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    std::lock_guard lock(gFileLock);
    if (gFile != nullptr) {
        std::fwrite(line.data(), 1, line.size(), gFile);
        std::fputc('\n', gFile);
        std::fflush(gFile);
    }
}

} // namespace platform
