/*
 * Chooses between a web address and the shipped help page, and opens the result with the matching
 * platform call.
 */
#include "ui/mainwindow/CvnHelp.h"

#include "platform/Opener.h"
#include "platform/ProgramPaths.h"

std::string HelpFileName(const std::string& programFolder) {
    return platform::WithTrailingSlash(programFolder) + "help/index.html";
}

bool ShowHelp(const std::string& helpFileName) {
    return platform::OpenFile(helpFileName);
}

std::string PageOfSetting(const std::string& address, const std::string& programFolder) {
    return platform::IsWebAddress(address) ? address : HelpFileName(programFolder);
}

// Takes what PageOfSetting returned and tests it again, since the string alone tells a web address
// from a help file path.
bool OpenPage(const std::string& page) {
    return platform::IsWebAddress(page) ? platform::OpenWebPage(page) : ShowHelp(page);
}

std::string CannotOpenText(const std::string& page) {
    return "No web browser could show " + page + ". Install a web browser, or open the page in one yourself.";
}
