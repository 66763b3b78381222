#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class MountTable;
}

// Conventions the stored library data depends on (record field separator, id
// key text, time text, pinyin initials) and small path and text tests.
// All functions but WriteDebugLog are pure and may be called from any thread.

// Joins the fields of every stored record and the key and value of a text
// store line: the bytes 7B FF FF 7B. A byte sequence, not a character.
inline constexpr std::string_view FieldSeparator{"\x7B\xFF\xFF\x7B", 4};

// True only for a regular file that can be opened for reading; never blocks on a FIFO.
bool IsExistingFile(const std::string& path);

// True when s is empty or its first byte is NUL.
bool IsEmptyText(std::string_view s);

// Named for its callers, which end folder paths with a separator: appends "/"
// unless path is empty or already ends with one.
std::string AddTrailingBackslash(const std::string& path);

// The first folder below the mount point that holds path, e.g. "home" for
// /home/u/a.mp3 on a system with one root, "Music" for /media/u/STICK/Music/a.mp3
// with a stick mounted at /media/u/STICK; empty for a relative path or one with
// nothing below its mount point. Pure: the mounts are given.
std::string GetRootFolderName(const std::string& path, const platform::MountTable& mounts);
// The same against the process's current mount snapshot.
std::string GetRootFolderName(const std::string& path);

// head := text before the first delimiter; source loses everything up to and
// including it. Without a delimiter head takes the whole source, which empties.
void SplitFirstField(std::string_view delimiter, std::string& source, std::string& head);

// The id as 8-digit zero-padded decimal, "-" in front of a negative one; never truncated.
std::string FormatIdKey(int32_t id);
// The same appended to text.
void AppendIdKey(std::string& text, int32_t id);

// [hh:]mm:ss from milliseconds; empty for ms <= 0.
std::string MillisecondsToTimeText(int32_t milliseconds);

// GB2312 tests on legacy bytes (callers with UTF-8 text go through
// platform::Gb2312BytesOfFirstChar first).
bool IsGB2312Hanzi(std::string_view s);
char GetPinyinInitial(std::string_view s);

// The switched-off debug trace: kept for its callers, writes nothing.
void WriteDebugLog(uint8_t level, std::string_view text);
