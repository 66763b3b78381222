#pragma once

#include <QLoggingCategory>

#include <string>
#include <string_view>

namespace platform {

// The debug log that the command-line switch "DEBUG" turns on: the logging
// category "Corvane Jukebox", written to standard error and to a log file.
// Off until EnableDebugLog is called; then every DebugLog line goes out, to
// the file the latest EnableDebugLog named (lines are appended).
Q_DECLARE_LOGGING_CATEGORY(lcCorvane)

void EnableDebugLog(const std::string& logFilePath);
bool DebugLogEnabled();
void DebugLog(std::string_view line);

} // namespace platform
