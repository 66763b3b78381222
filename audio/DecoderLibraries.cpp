/*
 * Opens the two decoder libraries in a folder and collects their exported functions into tables of
 * function pointers. A library that does not open, or lacks one listed name, yields a null table
 * without affecting the other.
 */
#include "audio/DecoderLibraries.h"

#include "platform/ProgramPaths.h"

#include <dlfcn.h>

#include <deque>
#include <filesystem>
#include <mutex>

namespace {

std::mutex gTablesLock;
// A deque, because emplace_back leaves earlier elements in place; a vector could move them and
// break the pointers already handed out.
std::deque<platform::MpgLibApi> gMpgTables; // live as long as the process
std::deque<platform::VorbisApi> gVorbisTables;

template <typename F> bool Bind(void* library, const char* name, F& entry) {
    void* symbol = ::dlsym(library, name);
    // Nothing checks the signature: the name must belong to the field whose type F is taken from.
    entry = reinterpret_cast<F>(symbol);
    return symbol != nullptr;
}

void* OpenLibrary(const std::string& folder, const char* fileName) {
    const std::string path = (std::filesystem::path(folder) / fileName).string();
    // Only absolute paths are opened, so a folder such as "lib" gives null. RTLD_NOW makes
    // unresolved symbols fail here instead of at a later call.
    return path.starts_with("/") ? ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
}

const platform::MpgLibApi* BindMpgLib(void* library) {
    platform::MpgLibApi api{};
    // The chain ends at the first missing name, and the half-filled local table is dropped.
    if (library == nullptr || !Bind(library, "MpgLib_OpenStream", api.OpenStream) ||
        !Bind(library, "MpgLib_DecodeChunk", api.DecodeChunk) ||
        !Bind(library, "MpgLib_GetBitRate", api.GetBitRate) ||
        !Bind(library, "MpgLib_CloseStream", api.CloseStream) ||
        !Bind(library, "MpgLib_Version", api.Version) || !Bind(library, "MpgLib_Flush", api.Flush))
        return nullptr;
    std::lock_guard lock(gTablesLock);
    return &gMpgTables.emplace_back(api);
}

const platform::VorbisApi* BindVorbis(void* library) {
    platform::VorbisApi api{};
    if (library == nullptr || !Bind(library, "vbDecOpen", api.DecOpen) ||
        !Bind(library, "vbDecRead", api.DecRead) || !Bind(library, "vbDecSeek", api.DecSeek) ||
        !Bind(library, "vbDecClose", api.DecClose) || !Bind(library, "vbVersion", api.Version) ||
        !Bind(library, "vbEncOpen", api.EncOpen) || !Bind(library, "vbEncWrite", api.EncWrite) ||
        !Bind(library, "vbEncClose", api.EncClose))
        return nullptr;
    std::lock_guard lock(gTablesLock);
    return &gVorbisTables.emplace_back(api);
}

} // namespace

TDecoderLibraries LoadDecoderLibraries(const std::string& folder) {
    return TDecoderLibraries{BindMpgLib(OpenLibrary(folder, platform::kMpgLibFileName)),
                             BindVorbis(OpenLibrary(folder, platform::kVorbisLibFileName))};
}

const TDecoderLibraries& ProgramDecoderLibraries() {
    // Loaded once, on the first call, even with several threads calling; a failed load is kept too
    // and not retried.
    static const TDecoderLibraries libraries = LoadDecoderLibraries(platform::ProgramFolder());
    return libraries;
}
