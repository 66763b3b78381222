#pragma once

#include "core/CvnComponent.h"

#include <QDate>

#include <cstdint>
#include <string>

// Reads dates and numbers out of tag texts and prepares captions for menus,
// all working on Text.
class TUltraText : public TCvnComponent {
public:
    const std::string& Text() const { return FText; }
    void SetText(std::string text) { FText = std::move(text); }

    // The date written in Text, read from its groups of digits: "2003",
    // "2003-7-4", "12/25/2003" (month, day, year), "7 1999" (month, year).
    // Years below 1900 become 1900. Text without digits, or naming a date that
    // cannot exist (month 13, a year after 9999, a number too large for 32
    // bits), gives 1900-01-01.
    QDate ParseDate() const;

    // Text as a decimal integer, or defaultValue when it is empty or not one.
    int32_t ToIntDef(int32_t defaultValue) const;

    // Text with every "&" that is not directly followed by another doubled,
    // so that a menu shows it literally: "A&B" gives "A&&B", "A&&B" gives "A&&&B".
    std::string EscapeAmpersands() const;

private:
    std::string FText;
};
