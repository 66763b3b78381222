// The main of a fuzz target built as a plain program: every file below the
// folders given is one input, run once in name order, in a private home. A
// crash or an abort of the target fails the run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The target writes below CORVANE_HOME; nothing may reach the real home.
std::string MakePrivateHome() {
    std::string folder = (std::filesystem::temp_directory_path() / "corvane-replay-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        return {};
    for (const char* name : {"HOME", "CORVANE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        ::setenv(name, folder.c_str(), 1);
    ::setenv("CORVANE_AUDIO", "null", 1);
    return folder;
}

std::vector<std::filesystem::path> InputsBelow(const char* folder) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            inputs.push_back(item.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    const std::string home = MakePrivateHome();
    if (home.empty())
        return 2;
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& path : InputsBelow(argv[i])) {
            std::ifstream file(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            std::cout << "replaying " << path.string() << std::endl;
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::filesystem::remove_all(home);
    std::cout << replayed << " inputs replayed" << std::endl;
    return replayed > 0 ? 0 : 1;
}
