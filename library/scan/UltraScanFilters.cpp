/*
 * Puts a path through the filters chosen at construction: the set hands it to items of the current
 * type in turn, each item's Check decides, and the outcome is kept until the next SetParam.
 */
#include "library/scan/UltraScanFilters.h"

#include <filesystem>
#include <system_error>

void TUltraScanFilterItem::SetParam(const std::string& param) {
    FParam = param;
    // A Check that returns false sets nothing, so without this reset the previous path's skip and
    // result would linger.
    FMatched = false;
    FNeedSkip = false;
    FFilterResult.clear();
    FMatched = Check();
}

bool TUltraScanFileSizeFilter::Check() {
    std::error_code error;
    // The error overload reports failure without throwing. With the default minimum, 1048575 bytes
    // matches and 1048576 does not.
    const auto size = std::filesystem::file_size(Param(), error);
    // A file whose size cannot be read (it vanished) is left to the walk.
    if (error || static_cast<int64_t>(size) >= FMinSize)
        return false;
    SetFilterResult(Param());
    SetNeedSkip(true);
    return true;
}

TUltraScanFilters::TUltraScanFilters(TUltraScanIncludeFilterTypes includeFilterTypes)
    : FIncludeFilterTypes(includeFilterTypes) {
    // With the default empty set no filter is made, so nothing ever matches.
    if (FIncludeFilterTypes.Contains(TUltraScanIncludeFilterType::iftLimitFileSize))
        FItems.push_back(std::make_unique<TUltraScanFileSizeFilter>());
}

void TUltraScanFilters::SetParam(const std::string& param) {
    FParam = param;
    FMatched = false;
    FNeedSkip = false;
    FFilterResult.clear();
    for (const auto& item : FItems) {
        // An item passed over here still holds its outcome from an earlier path.
        if (!item->FilterTypes().Contains(FFilterType))
            continue;
        item->SetParam(param);
        if (!item->Matched())
            continue;
        if (!FMatched) {
            FMatched = true;
            FNeedSkip = item->NeedSkip();
            if (FNeedSkip)
                return;
        }
        FFilterResult = item->FilterResult();
    }
}
