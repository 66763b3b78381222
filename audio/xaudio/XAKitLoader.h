#pragma once

#include <string>

// How the decoder kit's entry points are reached: the program loads the
// shared library by its absolute path and looks names up in it; unit tests
// install a loader over the statically linked kit.
class TXAKitLoader {
public:
    virtual ~TXAKitLoader() = default;
    // A handle, or nullptr when the library cannot be loaded.
    virtual void* Load(const std::string& path) = 0;
    // The entry point, or nullptr when the library lacks it.
    virtual void* Symbol(void* handle, const char* name) = 0;
    virtual void Unload(void* handle) = 0;
};

// The loader in use: dlopen unless SetXAKitLoader replaced it.
TXAKitLoader& XAKitLoader();
// nullptr restores dlopen.
void SetXAKitLoader(TXAKitLoader* loader);

// The file in folder whose name is fileName in any letter case ("XAUDIO.DLL"
// finds "xaudio.dll"); folder + fileName when there is none.
std::string FindFileAnyCase(const std::string& folder, const std::string& fileName);
