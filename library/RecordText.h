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
        const QDateTime read = QDateTime::fromString(QString::fromStdString(Text()), StoredDateTimeFormat);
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
