/*
 * Reads dates and numbers out of free text and doubles ampersands, leaving the held text
 * unchanged. Dates are found by collecting the digit runs, whatever stands between them, and then
 * choosing the field order from their count and the width of the first.
 */
#include "core/UltraText.h"

#include "platform/TextParsing.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;
constexpr size_t kYearDigits = 4;

// What a text without a usable date gives.
QDate NoDate() {
    return {kFirstYear, 1, 1};
}

// The digits are kept beside the value because ParseDate tells a leading year by its width, which
// the value of "0050" would lose.
struct DigitGroup {
    std::string Digits;
    int32_t Value = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The runs of decimal digits in text; none when one of them does not fit 32 bits.
std::optional<std::vector<DigitGroup>> DigitGroups(const std::string& text) {
    std::vector<DigitGroup> groups;
    for (size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        std::string digits = text.substr(i, end - i);
        const auto value = platform::ParseInt32(digits);
        if (!value)
            return std::nullopt;
        groups.push_back({std::move(digits), *value});
        i = end;
    }
    return groups;
}

int32_t ValueAt(const std::vector<DigitGroup>& groups, size_t index) {
    // A missing month or day counts as 1, so "2003" gives 1 January 2003.
    return index < groups.size() ? groups[index].Value : 1;
}

} // namespace

QDate TUltraText::ParseDate() const {
    const auto groups = DigitGroups(FText);
    if (!groups || groups->empty())
        return NoDate();
    int32_t year = 0;
    int32_t month = 1;
    int32_t day = 1;
    // Four digits in front mean year, month, day, as in "2003-05-23".
    if (groups->front().Digits.size() == kYearDigits) {
        year = groups->front().Value;
        month = ValueAt(*groups, 1);
        day = ValueAt(*groups, 2);
    } else if (groups->size() == 1) {
        year = groups->front().Value;
    } else if (groups->size() == 2) {
        month = (*groups)[0].Value;
        year = (*groups)[1].Value;
    } else {
        // Month comes before day: "12/25/2003" is 25 December. Later groups, such as a time, are
        // ignored.
        month = (*groups)[0].Value;
        day = (*groups)[1].Value;
        year = (*groups)[2].Value;
    }
    // Raised before the validity check: 1896-02-29 becomes 1900-02-29, which does not exist, and
    // so gives NoDate.
    year = std::max(year, kFirstYear);
    if (year > kLastYear || !QDate::isValid(year, month, day))
        return NoDate();
    return QDate(year, month, day);
}

int32_t TUltraText::ToIntDef(int32_t defaultValue) const {
    return platform::ParseInt32(FText).value_or(defaultValue);
}

std::string TUltraText::EscapeAmpersands() const {
    std::string out;
    out.reserve(FText.size());
    for (size_t i = 0; i < FText.size(); ++i) {
        out.push_back(FText[i]);
        // A lone ampersand is doubled, so "A & B" becomes "A && B".
        if (FText[i] == '&' && (i + 1 == FText.size() || FText[i + 1] != '&'))
            out.push_back('&');
    }
    return out;
}
