/*
 * Gives the rest of the program one replaceable way to load a library and look up its names, with
 * dlopen as the default, and finds a file whatever its letter case.
 */
#include "audio/xaudio/XAKitLoader.h"

#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"

#include <dlfcn.h>

#include <filesystem>

namespace {

// Only absolute paths: a library is never looked for along a search path.
class DynamicKitLoader : public TXAKitLoader {
public:
    void* Load(const std::string& path) override {
        if (path.empty() || path.front() != '/')
            return nullptr;
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
        return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    void* Symbol(void* handle, const char* name) override { return ::dlsym(handle, name); }
    void Unload(void* handle) override { ::dlclose(handle); }
};

DynamicKitLoader gDynamicLoader;
TXAKitLoader* gLoader = nullptr;

} // namespace

TXAKitLoader& XAKitLoader() {
    return gLoader != nullptr ? *gLoader : gDynamicLoader;
}

// The loader is not owned and must outlive its use.
void SetXAKitLoader(TXAKitLoader* loader) {
    gLoader = loader;
}

std::string FindFileAnyCase(const std::string& folder, const std::string& fileName) {
    const std::string base = platform::WithTrailingSlash(folder);
    std::error_code error;
    // A folder that cannot be read ends the loop, giving the plain path.
    for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (platform::EqualsIgnoringAsciiCase(name, fileName))
            return base + name;
    }
    return base + fileName;
}
