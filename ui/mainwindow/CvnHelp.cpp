#include "ui/CvnHelp.h"

#include "platform/Opener.h"
#include "platform/ProgramPaths.h"

std::string HelpFileName(const std::string& programFolder) {
    return platform::WithTrailingSlash(programFolder) + "help/index.html";
}

bool ShowHelp(const std::string& helpFileName) {
    return platform::OpenFile(helpFileName);
}
