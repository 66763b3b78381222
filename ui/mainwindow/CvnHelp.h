#pragma once

#include <string>

// The program's help: HTML pages shipped in the program folder's help/,
// opened in the desktop's browser (no viewer for compiled help exists here).

// The first page of the help below programFolder.
std::string HelpFileName(const std::string& programFolder);

// Opens the help page; false when it is missing or the desktop refuses it.
bool ShowHelp(const std::string& helpFileName);

// The page an address setting (Product Support, the About box's link) opens:
// the address when it is an http or https address, otherwise (empty, or
// anything else) the help's first page, so no setting leads to a dead page.
std::string PageOfSetting(const std::string& address, const std::string& programFolder);
// A web address in the browser, a help page by the desktop's handler; false
// when the desktop could not show it (no browser installed, say).
bool OpenPage(const std::string& page);
// What the user is told when OpenPage could not show the page.
std::string CannotOpenText(const std::string& page);
