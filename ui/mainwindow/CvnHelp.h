#pragma once

#include <string>

// The program's help: HTML pages shipped in the program folder's help/,
// opened in the desktop's browser (no viewer for compiled help exists here).

// The first page of the help below programFolder.
std::string HelpFileName(const std::string& programFolder);

// Opens the help page; false when it is missing or the desktop refuses it.
bool ShowHelp(const std::string& helpFileName);
