#include "library/records/StoreShapes.h"

#include "core/CvnUtils.h"
#include "core/TextEngineTokens.h"
#include "library/records/LibraryRecords.h"
#include "library/records/RecordText.h"

#include <algorithm>

namespace {

// One letter per field: T text, I id, N number, Y a number or anything (the
// album's year, month and day, which read back with a default), D the form
// of a stored time (an impossible date is the reader's to skip, as always).
bool FieldsHaveShape(std::string_view text, std::string_view fields) {
    for (size_t field = 0; field < fields.size(); ++field) {
        const size_t end = text.find(FieldSeparator);
        const std::string_view head = text.substr(0, end);
        const bool last = field + 1 == fields.size();
        if (last != (end == std::string_view::npos))
            return false;
        int32_t number = 0;
        switch (fields[field]) {
        case 'I':
        case 'N':
            if (!ParseIdField(head, number))
                return false;
            break;
        case 'D':
            if (!HasStoredDateTimeShape(head))
                return false;
            break;
        default:
            break;
        }
        if (!last)
            text.remove_prefix(end + FieldSeparator.size());
    }
    return true;
}

bool IsIdValue(std::string_view value) {
    int32_t id = 0;
    return ParseIdField(value, id);
}

// A list key: its head, then "||||" and the entry's id as digits.
bool IsListKey(std::string_view key, size_t idDigits) {
    const size_t joint = key.rfind("||||");
    if (joint == std::string_view::npos)
        return false;
    const std::string_view id = key.substr(joint + 4);
    const bool digits =
        !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && (idDigits == 0 || id.size() == idDigits);
}

// An id store's key: eight digits for an id from 1 to 99999998 (99999999
// would sort as the highest id and leave no id after it).
bool IsIdKey(std::string_view key) {
    int32_t id = 0;
    return key.size() == 8 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           ParseIdField(key, id) && id > 0 && id < 99999999;
}

// The plain texts' shape, which decides.
bool HasPlainShapeOf(TStoreKind kind, std::string_view key, std::string_view value) {
    switch (kind) {
    case TStoreKind::DirIds:
        return IsIdKey(key) && FieldsHaveShape(value, "TT");
    case TStoreKind::DirNames:
        return key.ends_with('/') && FieldsHaveShape(key, "T") && IsIdValue(value);
    case TStoreKind::FileIds:
        return IsIdKey(key) && FieldsHaveShape(value, "ITNN");
    case TStoreKind::FileNames:
        return FieldsHaveShape(key, "ITNN") && IsIdValue(value);
    case TStoreKind::ArtistIds:
        return IsIdKey(key) && FieldsHaveShape(value, "T");
    case TStoreKind::ArtistNames:
        return FieldsHaveShape(key, "T") && IsIdValue(value);
    case TStoreKind::AlbumIds:
        return IsIdKey(key) && FieldsHaveShape(value, "YYYITIT");
    case TStoreKind::AlbumNames:
        return FieldsHaveShape(key, "IT") && IsIdValue(value);
    case TStoreKind::SongIds:
        return IsIdKey(key) && FieldsHaveShape(value, "TIIINN");
    case TStoreKind::SongNames:
        return FieldsHaveShape(key, "TIIINN") && IsIdValue(value);
    case TStoreKind::FolderFilesList:
        return IsListKey(key, 8) && FieldsHaveShape(value, "ITNNITT");
    case TStoreKind::ArtistSongsList:
        return IsListKey(key, 0) && FieldsHaveShape(value, "ITNNIIITIITIDTI");
    }
    return false;
}

// The same fields read from the packed form, where each number was found
// while packing: true only where the packed form proves the shape (a field
// held otherwise, such as "0012", is left to the plain texts).
bool PackedFieldsHaveShape(std::string_view packed, const TStringPool& pool, std::string_view fields) {
    text_tokens::TPackedFields reader(packed, pool);
    for (const char field : fields) {
        if (!reader.Next())
            return false;
        switch (field) {
        case 'I':
        case 'N':
            if (!reader.HeldNumber())
                return false;
            break;
        case 'D':
            if (!reader.Whole() || !HasStoredDateTimeShape(reader.Text()))
                return false;
            break;
        default:
            break;
        }
    }
    return !reader.Next();
}

// One token that is an id store's key.
bool IsPackedIdKey(std::string_view packed) {
    size_t at = 0;
    text_tokens::Token token;
    return text_tokens::ReadToken(packed, at, token) && at == packed.size() &&
           token.HeldAs == text_tokens::Form::IdKey && token.After == text_tokens::Joint::EndOfText &&
           token.Number > 0 && token.Number < 99999999;
}

// A list key whose last token, after a "||||", is an id of idDigits digits
// (any number of them for 0).
bool IsPackedListKey(std::string_view packed, size_t idDigits) {
    const text_tokens::LastToken tail = text_tokens::ReadLastToken(packed);
    const bool eightDigits = tail.Last.HeldAs == text_tokens::Form::IdKey;
    const bool digits = eightDigits || tail.Last.HeldAs == text_tokens::Form::Decimal;
    return tail.Before == text_tokens::Joint::ListKey &&
           (idDigits == 0 ? digits : eightDigits && idDigits == 8);
}

bool IsPackedIdValue(std::string_view packed, const TStringPool& pool) {
    return PackedFieldsHaveShape(packed, pool, "I");
}

bool HasPackedShapeOf(TStoreKind kind, const TTextEngine::LoadedEntry& entry) {
    const auto value = [&](std::string_view fields) {
        return PackedFieldsHaveShape(entry.PackedValue, entry.Pool, fields);
    };
    const auto key = [&](std::string_view fields) {
        return PackedFieldsHaveShape(entry.PackedKey, entry.Pool, fields);
    };
    const auto idKey = [&] { return IsPackedIdKey(entry.PackedKey); };
    const auto idValue = [&] { return IsPackedIdValue(entry.PackedValue, entry.Pool); };
    switch (kind) {
    case TStoreKind::DirIds:
        return idKey() && value("TT");
    case TStoreKind::DirNames:
        return false;
    case TStoreKind::FileIds:
        return idKey() && value("ITNN");
    case TStoreKind::FileNames:
        return key("ITNN") && idValue();
    case TStoreKind::ArtistIds:
        return idKey() && value("T");
    case TStoreKind::ArtistNames:
        return key("T") && idValue();
    case TStoreKind::AlbumIds:
        return idKey() && value("YYYITIT");
    case TStoreKind::AlbumNames:
        return key("IT") && idValue();
    case TStoreKind::SongIds:
        return idKey() && value("TIIINN");
    case TStoreKind::SongNames:
        return key("TIIINN") && idValue();
    case TStoreKind::FolderFilesList:
        return IsPackedListKey(entry.PackedKey, 8) && value("ITNNITT");
    case TStoreKind::ArtistSongsList:
        return IsPackedListKey(entry.PackedKey, 0) && value("ITNNIIITIITIDTI");
    }
    return false;
}

} // namespace

bool HasShapeOf(TStoreKind kind, const TTextEngine::LoadedEntry& entry) {
    return HasPackedShapeOf(kind, entry) || HasPlainShapeOf(kind, entry.Key, entry.Value);
}

bool HasListEntryShape(std::string_view value, size_t fields) {
    if (value.empty())
        return true;
    size_t found = 1;
    for (size_t at = value.find(FieldSeparator); at != std::string_view::npos;
         at = value.find(FieldSeparator, at + FieldSeparator.size()))
        ++found;
    return found == fields;
}
