#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text inside the program is UTF-8. Eight-bit text from outside (ID3v1 fields,
// playlist lines, old line files, file names) is kept when it is valid UTF-8
// and otherwise read in the legacy code page, which plays the part of the
// Windows ANSI code page: CORVANE_CODEPAGE when it names an iconv code page,
// else the one of the locale (LC_ALL, LC_CTYPE, LANG).

bool IsValidUtf8(std::string_view bytes);

// The name of the legacy code page in force for this call.
std::string LegacyCodePage();

// The Windows code page of a locale name such as "ru_RU.UTF-8" or
// "sr_RS@latin": GB18030 for mainland and Singapore Chinese, BIG5 for Taiwan
// and Hong Kong, CP932 Japanese, CP949 Korean, CP1250 to CP1258 and CP874 by
// script, CP1252 for everything else (the C locale included).
std::string CodePageOfLocale(std::string_view locale);

// bytes as UTF-8: unchanged when already valid UTF-8, else converted from the
// legacy code page with every byte that cannot be converted becoming U+FFFD.
std::string LegacyToUtf8(std::string_view bytes);

// Legacy tag text (ID3v1 fields, ID3v2 text frames of encoding 0) as UTF-8.
// Short CJK legacy texts often happen to be valid UTF-8 made of two-byte
// sequences (GBK "远夜", D4 B6 D2 B9, reads as "Զҹ"), which LegacyToUtf8
// would keep. So when the legacy code page is a CJK one, text whose UTF-8
// reading has only one- and two-byte sequences and is no word of one
// alphabet (Latin, Greek, Cyrillic, Hebrew, Arabic), and which converts
// cleanly through the code page to CJK characters, is read in the code page.
// Everything else is read as LegacyToUtf8 reads it.
std::string LegacyTagTextToUtf8(std::string_view bytes);

// UTF-8 text in the legacy code page (for files that must hold legacy bytes).
// Characters the code page lacks become "?".
std::string Utf8ToLegacy(std::string_view utf8);

// The key that puts names in order: ASCII a-z upper-cased, then the text in
// GB18030 bytes, so Chinese names sort by pinyin. Bytes that are not valid
// UTF-8 are kept as they are. Keys compare byte for byte (CompareSortKeys).
std::string SortKey(std::string_view name);
int CompareSortKeys(std::string_view a, std::string_view b);

// The GB18030 bytes of the first character of a UTF-8 text (two bytes for a
// GB2312 character), for the pinyin initial. Text that is not valid UTF-8 is
// taken as legacy bytes already: its first two bytes are returned.
std::string Gb2312BytesOfFirstChar(std::string_view text);

} // namespace platform
