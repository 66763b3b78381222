#pragma once

#include "core/CvnTipsOfDaySetting.h"
#include "core/TextEngine.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QPushButton;

// The Tip of the Day dialog: one tip of the tips file (one tip per line) at a
// time, the first one on the very first showing and a random other one after
// that. Its three values live in the options file's section "TipsOfDay", read
// when it opens and written when it closes. Created, executed and freed for
// each use. User-interface thread.
// One tip per line of the tips file's bytes, keyed by its line number, into
// an opened store.
void ReadTipLines(std::string_view bytes, TTextEngine& tips);

class TfmTipsOfDay : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize DesignSize{420, 260};
    // A larger file is not a tips file: it gives no tips.
    static constexpr uint64_t MaxTipsFileBytes = 1024 * 1024;

    // programFolder holds Images/Tips.bmp, the dialog's picture.
    explicit TfmTipsOfDay(const std::string& programFolder, QWidget* parent = nullptr);
    ~TfmTipsOfDay() override;

    const std::string& TipsFileName() const { return FTipsFileName; }
    void SetTipsFileName(const std::string& name) { FTipsFileName = name; }
    const std::string& OptionsFileName() const { return FSetting.OptionsFileName(); }
    void SetOptionsFileName(const std::string& name) { FSetting.SetOptionsFileName(name); }
    // Tests fix the random sequence; otherwise Execute seeds it from the clock.
    void SetRandomSeed(uint32_t seed) { FSeed = seed; }

    // atStartup: offered by the start-up timer, shown only when the user wants
    // tips on startup; false from the menu, always shown. True when shown.
    bool Execute(bool atStartup);

    // A random tip index, never LastShowIndex again while there are two or
    // more tips; becomes LastShowIndex.
    int PickRandomTip();
    // Shows tip index; an index outside the tips leaves the text as it is.
    void ShowTip(int index);
    int TipCount() const { return FTips.GetCount(); }
    const TCvnTipsOfDaySetting& Setting() const { return FSetting; }

    QLabel* image;
    QLabel* textTips;
    QCheckBox* cbShowOnStartup;
    QPushButton* btnNextTips;
    QPushButton* btnClose;

private:
    void LoadTips();
    void PlaceControls();

    std::string FTipsFileName;
    TTextEngine FTips;
    TCvnTipsOfDaySetting FSetting;
    std::optional<uint32_t> FSeed;
    std::mt19937 FRandom;
};
