// Writes a library of N songs shaped like a real one into a work path, for
// the main-window speed script: corvane-bench-library WORK_PATH SONGS.

#include "RealLibrary.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WORK_PATH SONGS\n", argv[0]);
        return 2;
    }
    std::string work = argv[1];
    if (work.empty() || work.back() != '/')
        work += '/';
    std::filesystem::create_directories(work);
    real_library::BuildRealLibrary(work, std::stoi(argv[2]));
    return 0;
}
