#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The texts the main window shows in its status bar and play panel.

// The scanner pane: "PL: " + the first folder below the drive + "/ ... " +
// the last folder of `folder` (a trailing "/" is dropped first). The drive is
// the mount point that holds the folder; a folder that is the drive itself
// shows as "PL: " + the drive. Empty for an empty folder. Names are file-name
// bytes and are decoded for display.
std::string ScanPromptText(const std::string& folder, const std::string& drive);
// The same with the drive taken from the mounted file systems ("/" when none holds it).
std::string ScanPromptText(const std::string& folder);

// The pick pane: "FL: " + the files waiting for their tags; empty when none wait.
std::string PickPromptText(size_t waiting);

// The seek slider's place 0..100 for a position in engine units; 0 when the
// engine reports no length.
int SeekSliderPosition(int64_t position, int64_t length);
// The position label: the entry's own length scaled by position / length, as
// time text, followed by " | "; "00:00 | " when the engine reports no length.
std::string SeekPositionText(int64_t position, int64_t length, int32_t songLengthMs);
// Where the seek slider's place 0..100 puts the engine.
int64_t SeekTargetPosition(int64_t length, int sliderPosition);

// The volume bar is 0..100 whatever the engine. Its 0 is silence on every
// engine: the engine value 0, which the 0-based ranges give and which the
// media-player engine (7000..10000 in hundredths of a decibel above -100 dB)
// takes as its floor of -100 dB; 1..100 spread over the engine's range.
int32_t VolumeBarToEngine(int barPosition, int32_t engineMin, int32_t engineMax);
