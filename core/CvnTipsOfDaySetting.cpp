/*
 * Copies the tip dialog's three values between this object's fields and the options file, through
 * an ini file opened afresh for each call.
 */
#include "core/CvnTipsOfDaySetting.h"

#include "platform/IniFile.h"

void TCvnTipsOfDaySetting::Load() {
    if (OptionsFileName().empty())
        return;
    platform::IniFile file(OptionsFileName());
    SetIniFile(&file);
    FFirstShow = ReadBool("FirstShow", true);
    FShowOnStartup = ReadBool("ShowOnStartup", true);
    FLastShowIndex = ReadInteger("LastShowIndex", -1);
    // The ini file is local to this call, so the base class must not keep its address afterwards.
    SetIniFile(nullptr);
}

void TCvnTipsOfDaySetting::Save() {
    if (OptionsFileName().empty())
        return;
    // Opening reads the file as it is now, so only these three keys change.
    platform::IniFile file(OptionsFileName());
    SetIniFile(&file);
    WriteBool("FirstShow", FFirstShow);
    WriteBool("ShowOnStartup", FShowOnStartup);
    WriteInteger("LastShowIndex", FLastShowIndex);
    SetIniFile(nullptr);
    file.Close();
}
