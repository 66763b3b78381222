#pragma once

#include "audio/SongType.h"
#include "core/CvnUtils.h"
#include "library/LibraryRecords.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// Builds and reads the text of a stored record: fields joined by
// FieldSeparator, ids as FormatIdKey, numbers as plain decimal, times as ISO
// text that no locale changes.

inline const QString StoredDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Stored times in their stored form ("yyyy-MM-dd HH:mm:ss") are checked and
// read directly: Qt's format parser, and every local QDateTime made, cost
// tens of microseconds (the time zone file is looked at each time), which a
// walk of a list of 100,000 entries would pay for every entry.
namespace stored_time {

inline int Digits(const std::string& text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// True when text is a valid time in the stored form.
inline bool IsStoredForm(const std::string& text) {
    constexpr std::string_view Shape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != Shape.size())
        return false;
    for (size_t i = 0; i < Shape.size(); ++i)
        if (Shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != Shape[i])
            return false;
    return QDate::isValid(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)) &&
           QTime::isValid(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2));
}

// The local time that text names; invalid when it names none.
inline QDateTime Parse(const std::string& text) {
    if (!IsStoredForm(text))
        return QDateTime::fromString(QString::fromStdString(text), StoredDateTimeFormat);
    return {QDate(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)),
            QTime(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2))};
}

} // namespace stored_time

class RecordWriter {
public:
    void Text(std::string_view field) {
        if (!FFirst)
            FText += FieldSeparator;
        FText += field;
        FFirst = false;
    }
    void Id(int32_t value) { Text(FormatIdKey(value)); }
    void Number(int32_t value) { Text(std::to_string(value)); }
    void Type(TCvnSongType type) { Number(static_cast<int32_t>(type)); }
    void DateTime(const QDateTime& value) { Text(value.toString(StoredDateTimeFormat).toStdString()); }
    std::string Result() { return std::move(FText); }

private:
    std::string FText;
    bool FFirst = true;
};

// Each reader of a field takes the next field; a missing field reads as empty.
class RecordReader {
public:
    explicit RecordReader(std::string text) : FRest(std::move(text)) {}

    std::string Text() {
        std::string head;
        SplitFirstField(FieldSeparator, FRest, head);
        return head;
    }
    bool Id(int32_t& value) { return ParseIdField(Text(), value); }
    bool Number(int32_t& value) { return ParseIdField(Text(), value); }
    bool Type(TCvnSongType& type) {
        int32_t ordinal = 0;
        if (!Number(ordinal) || ordinal < 0 || ordinal > static_cast<int32_t>(TCvnSongType::mafNone))
            return false;
        type = static_cast<TCvnSongType>(ordinal);
        return true;
    }
    // False, value unchanged, for text that is not a stored time.
    bool DateTime(QDateTime& value) {
        const QDateTime read = stored_time::Parse(Text());
        if (!read.isValid())
            return false;
        value = read;
        return true;
    }
    // The album's year, month and day fall back to a default instead of failing.
    int32_t NumberOr(int32_t fallback) {
        int32_t value = 0;
        return ParseIdField(Text(), value) ? value : fallback;
    }

private:
    std::string FRest;
};
