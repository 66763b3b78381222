#pragma once

#include <chrono>
#include <string>

// The ownership frame ("OWNE"). The class name is spelled with the digit 0.
class TMP3Id30wner {
public:
    void Clear() { *this = TMP3Id30wner{}; }

    const std::string& Seller() const { return FSeller; }
    const std::string& Price() const { return FPrice; }
    std::chrono::year_month_day DatePurchased() const { return FDatePurchased; }

private:
    friend class TMP3Id3v2;

    std::string FSeller;
    std::string FPrice;
    std::chrono::year_month_day FDatePurchased{std::chrono::year{1900}, std::chrono::January,
                                               std::chrono::day{1}};
};
