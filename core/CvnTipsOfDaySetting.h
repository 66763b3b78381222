#pragma once

#include "core/CvnMainSetting.h"

#include <cstdint>

// Section "TipsOfDay" of the options file. It is not one of the main settings'
// sections: the Tip of the Day dialog reads it when it opens and writes it when
// it closes, straight into the file, and the main settings' own save (which
// reopens the file and writes only its sections) keeps what it wrote.
class TCvnTipsOfDaySetting : public TCvnSettingObject {
public:
    TCvnTipsOfDaySetting() : TCvnSettingObject("TipsOfDay") {}

    // Read from and write to the options file named by OptionsFileName; without
    // a name nothing is read or written.
    void Load() override;
    void Save() override;

    // The next showing presents tip 0 instead of a random one.
    bool FirstShow() const { return FFirstShow; }
    void SetFirstShow(bool value) { FFirstShow = value; }
    bool ShowOnStartup() const { return FShowOnStartup; }
    void SetShowOnStartup(bool value) { FShowOnStartup = value; }
    // The tip chosen at random last; -1 for none yet.
    int32_t LastShowIndex() const { return FLastShowIndex; }
    void SetLastShowIndex(int32_t value) { FLastShowIndex = value; }

private:
    bool FFirstShow = false;
    bool FShowOnStartup = true;
    int32_t FLastShowIndex = -1;
};
