#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Helpers of the fuzz targets that read files of the work path: the input is
// cut into the contents of several files.
namespace fuzz_files {

// Between the contents of two files in one input (seed files hold it).
inline constexpr std::string_view PartBreak = "\n=====\n";

inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t parts) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> result;
    while (result.size() + 1 < parts) {
        const size_t end = bytes.find(PartBreak);
        if (end == std::string_view::npos)
            break;
        result.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + PartBreak.size());
    }
    result.emplace_back(bytes);
    result.resize(parts);
    return result;
}

// A fresh, empty work path ending with "/".
inline std::string FreshWorkPath() {
    const char* home = std::getenv("CORVANE_HOME");
    const std::string path = std::string(home != nullptr ? home : "/tmp") + "/fuzz-work/";
    std::error_code error;
    std::filesystem::remove_all(path, error);
    std::filesystem::create_directories(path, error);
    return path;
}

} // namespace fuzz_files
