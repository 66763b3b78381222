#pragma once

// A small music folder as a user's might look, written by a test: MP3s with
// ID3v2 tags in UTF-16, plain text and the legacy code page, an Ogg Vorbis
// file, a WMA file, an untagged MP3 that only its folders name, a damaged
// file, and a folder of singles by one artist each, enough artists for the
// artists view to scroll. Every good file holds a few seconds of a real tone,
// so what a play writes to a WAV output can be told from silence; the singles
// last 3, 4, 5, ... seconds in file order, so a played one is known by its length.

#include <string>
#include <vector>

namespace corvane_test {

struct MusicFile {
    std::string path;   // below the folder, "/"-separated
    std::string title;  // what identification makes of it (the tags, else the file name)
    std::string artist; // empty: untitled
    std::string album;  // empty: untitled
    bool damaged = false;
    std::string year; // the tag's year, empty: none
    int seconds = 6;  // of sound
};

// What WriteMusicFolder writes, in a fixed order.
const std::vector<MusicFile>& MusicFolderFiles();

// Writes the files under folder (created when missing).
void WriteMusicFolder(const std::string& folder);

// Bytes of the trial's audio: a tone of about seconds of MPEG-1 Layer III,
// and an Ogg Vorbis tone carrying the given comments ("ARTIST=...").
std::string Mp3Tone(int seconds);
std::string OggToneWithComments(const std::vector<std::string>& comments);

} // namespace corvane_test
