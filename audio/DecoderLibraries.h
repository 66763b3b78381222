#pragma once

#include "platform/mpglib/MpgLib.h"
#include "platform/vorbislib/VorbisLib.h"

#include <string>

// The entry points of the two decoder libraries of the own decoder driver; a
// library that is missing, or lacks one of its entry points, is null.
struct TDecoderLibraries {
    const platform::MpgLibApi* Mpg = nullptr;
    const platform::VorbisApi* Vorbis = nullptr;
};

// Binds MPGLib.DLL and Vorbis.DLL of folder by their absolute paths, never
// through a search path. Bound libraries are never unloaded.
TDecoderLibraries LoadDecoderLibraries(const std::string& folder);

// The libraries of the program folder, bound once per process.
const TDecoderLibraries& ProgramDecoderLibraries();
