#pragma once

#include "audio/SongType.h"
#include "core/CvnUtils.h"
#include "platform/TextParsing.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Builds and reads the text of a stored record: fields joined by
// FieldSeparator, ids as FormatIdKey, numbers as plain decimal, times as ISO
// text that no locale changes.

inline const QString StoredDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A stored "id" or "number" field: optional "-", then decimal digits that fit
// 32 bits. Nothing else is accepted.
inline bool ParseIdField(std::string_view text, int32_t& value) {
    // Stored numbers are written without a plus sign; one there means the field is damaged.
    if (text.starts_with('+'))
        return false;
    const auto parsed = platform::ParseInt32(text);
    if (parsed)
        value = *parsed;
    return parsed.has_value();
}

class RecordWriter {
public:
    RecordWriter() : FText(&FOwnText) {}
    // Appends the record to out instead of a text of its own: a load of a
    // whole table writes its records one after the other into one buffer.
    explicit RecordWriter(std::string& out) : FText(&out) {}
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void Text(std::string_view field) {
        Separate();
        *FText += field;
    }
    void Id(int32_t value) {
        Separate();
        AppendIdKey(*FText, value);
    }
    void Number(int32_t value) {
        Separate();
        std::array<char, 12> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        FText->append(digits.data(), end);
    }
    void Type(TCvnSongType type) { Number(static_cast<int32_t>(type)); }
    // A stored time ("yyyy-MM-dd HH:mm:ss") written without the locale's
    // formatter, which costs more than the rest of a record; a year of other
    // than four digits, and an invalid time, go through it all the same.
    void DateTime(const QDateTime& value) {
        const QDate date = value.date();
        const QTime time = value.time();
        if (!date.isValid() || !time.isValid() || date.year() < 1000 || date.year() > 9999) {
            Text(value.toString(StoredDateTimeFormat).toStdString());
            return;
        }
        Separate();
        const std::array<std::pair<int, char>, 6> parts = {{{date.year(), '-'},
                                                            {date.month(), '-'},
                                                            {date.day(), ' '},
                                                            {time.hour(), ':'},
                                                            {time.minute(), ':'},
                                                            {time.second(), '\0'}}};
        for (const auto& [number, after] : parts) {
            if (number < 10)
                *FText += '0';
            *FText += std::to_string(number);
            if (after != '\0')
                *FText += after;
        }
    }
    std::string Result() { return std::move(FOwnText); }

private:
    void Separate() {
        if (!FFirst)
            *FText += FieldSeparator;
        FFirst = false;
    }

    std::string FOwnText;
    std::string* FText;
    bool FFirst = true;
};

// Whether text has shape's length and marks, with a digit wherever shape has '0'.
inline bool HasDigitShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == '0' ? !digit : text[i] != shape[i])
            return false;
    }
    return true;
}

// "yyyy-MM-dd HH:mm:ss" in digits; whether it is a real date is left to the reader.
inline bool HasStoredDateTimeShape(std::string_view text) {
    return HasDigitShape(text, "0000-00-00 00:00:00");
}

// The decimal number that the digits of text from at on spell.
inline int DigitsAt(std::string_view text, size_t at, size_t length) {
    int result = 0;
    for (size_t i = at; i < at + length; ++i)
        result = result * 10 + (text[i] - '0');
    return result;
}

// The date that text begins with ("yyyy-MM-dd"), read without the locale's
// parser; an invalid date when it begins with none.
inline QDate StoredDatePrefix(std::string_view text) {
    constexpr std::string_view Shape = "0000-00-00";
    const std::string_view prefix = text.substr(0, Shape.size());
    if (!HasDigitShape(prefix, Shape))
        return {};
    return {DigitsAt(prefix, 0, 4), DigitsAt(prefix, 5, 2), DigitsAt(prefix, 8, 2)};
}

// Reads a stored time ("yyyy-MM-dd HH:mm:ss") without the locale's parser,
// which is slow and asks the time zone for every record. A library holds few
// distinct dates and reads them in runs (an album's songs lie together), so
// the last time built is kept per thread and handed out again.
inline bool ParseStoredDateTime(std::string_view text, QDateTime& value) {
    thread_local std::string lastText;
    thread_local QDateTime lastValue;
    if (!lastText.empty() && text == lastText) {
        value = lastValue;
        return true;
    }
    if (!HasStoredDateTimeShape(text))
        return false;
    const QDate date = StoredDatePrefix(text);
    const QTime time(DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return false;
    const QDateTime read(date, time);
    if (!read.isValid())
        return false;
    lastText = text;
    lastValue = read;
    value = read;
    return true;
}

// Each reader of a field takes the next field; a missing field reads as empty.
class RecordReader {
public:
    explicit RecordReader(std::string text) : FText(std::move(text)), FRest(FText) {}

    std::string Text() { return std::string(NextField()); }
    bool Id(int32_t& value) { return ParseIdField(NextField(), value); }
    bool Number(int32_t& value) { return ParseIdField(NextField(), value); }
    bool Type(TCvnSongType& type) {
        int32_t ordinal = 0;
        if (!Number(ordinal) || ordinal < 0 || ordinal > static_cast<int32_t>(TCvnSongType::mafNone))
            return false;
        type = static_cast<TCvnSongType>(ordinal);
        return true;
    }
    // False, value unchanged, for text that is not a stored time.
    bool DateTime(QDateTime& value) { return ParseStoredDateTime(NextField(), value); }
    // The album's year, month and day fall back to a default instead of failing.
    int32_t NumberOr(int32_t fallback) {
        int32_t value = 0;
        return ParseIdField(NextField(), value) ? value : fallback;
    }

private:
    std::string_view NextField() {
        const size_t at = FRest.find(FieldSeparator);
        const std::string_view head = FRest.substr(0, at);
        FRest = at == std::string_view::npos ? std::string_view{} : FRest.substr(at + FieldSeparator.size());
        return head;
    }

    std::string FText;
    std::string_view FRest;
};
