#pragma once

#include "core/CvnComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Optional per-file filters of the folder scanner. The scanner runs the set on
// every candidate file; a filter that matches and asks to skip keeps the file
// out of the walk. Used only on the walking thread.

enum class TUltraScanFilterType : uint8_t { usftFile, usftPath };
enum class TUltraScanIncludeFilterType : uint8_t { iftLimitFileSize };

// One bit per value of the enumeration it holds.
template <typename E> class TUltraScanSet {
public:
    TUltraScanSet() = default;
    TUltraScanSet(std::initializer_list<E> values) {
        for (E value : values)
            Include(value);
    }
    bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
    void Include(E value) { FBits |= Bit(value); }
    void Exclude(E value) { FBits &= ~Bit(value); }
    bool operator==(const TUltraScanSet&) const = default;

private:
    static uint32_t Bit(E value) { return uint32_t{1} << static_cast<uint32_t>(value); }
    uint32_t FBits = 0;
};

using TULtraScanFilterTypes = TUltraScanSet<TUltraScanFilterType>;
using TUltraScanIncludeFilterTypes = TUltraScanSet<TUltraScanIncludeFilterType>;

class TUltraScanFilterItem : public TCvnComponent {
public:
    TULtraScanFilterTypes FilterTypes() const { return FFilterTypes; }
    const std::string& Param() const { return FParam; }
    // Clears the outcome, then runs Check on the new parameter.
    void SetParam(const std::string& param);
    bool Matched() const { return FMatched; }
    bool NeedSkip() const { return FNeedSkip; }
    const std::string& FilterResult() const { return FFilterResult; }

protected:
    explicit TUltraScanFilterItem(TULtraScanFilterTypes types = {}) : FFilterTypes(types) {}
    // True when the parameter matches; may set NeedSkip and FilterResult.
    virtual bool Check() { return false; }

    void SetNeedSkip(bool value) { FNeedSkip = value; }
    void SetFilterResult(const std::string& value) { FFilterResult = value; }

private:
    TULtraScanFilterTypes FFilterTypes;
    std::string FParam;
    bool FMatched = false;
    bool FNeedSkip = false;
    std::string FFilterResult;
};

// Matches (and skips) a file smaller than MinSize bytes.
class TUltraScanFileSizeFilter : public TUltraScanFilterItem {
public:
    static constexpr int64_t kDefaultMinSize = 1048576;

    TUltraScanFileSizeFilter() : TUltraScanFilterItem({TUltraScanFilterType::usftFile}) {}
    int64_t MinSize() const { return FMinSize; }
    void SetMinSize(int64_t value) { FMinSize = value; }

protected:
    bool Check() override;

private:
    int64_t FMinSize = kDefaultMinSize;
};

class TUltraScanFilters : public TCvnComponent {
public:
    // The filter list is built from the include types given here.
    explicit TUltraScanFilters(TUltraScanIncludeFilterTypes includeFilterTypes = {});

    TUltraScanFilterType FilterType() const { return FFilterType; }
    void SetFilterType(TUltraScanFilterType value) { FFilterType = value; }
    TUltraScanIncludeFilterTypes IncludeFilterTypes() const { return FIncludeFilterTypes; }
    const std::string& Param() const { return FParam; }
    // Runs every filter of the current type on the parameter, in list order;
    // the first match that asks to skip ends the run.
    void SetParam(const std::string& param);
    bool Matched() const { return FMatched; }
    bool NeedSkip() const { return FNeedSkip; }
    const std::string& FilterResult() const { return FFilterResult; }
    const std::vector<std::unique_ptr<TUltraScanFilterItem>>& Items() const { return FItems; }

private:
    TUltraScanFilterType FFilterType = TUltraScanFilterType::usftFile;
    TUltraScanIncludeFilterTypes FIncludeFilterTypes;
    std::string FParam;
    bool FMatched = false;
    bool FNeedSkip = false;
    std::string FFilterResult;
    std::vector<std::unique_ptr<TUltraScanFilterItem>> FItems;
};
