// Every program, test, benchmark and tool source is laid out as the root
// .clang-format says, so that a change shows only what it changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kFormattedFolders[] = {"platform", "core",  "audio", "library", "ui",
                                         "app",      "tests", "bench", "tools"};

bool IsSourceFile(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c";
}

// Inputs, not sources: fuzz seeds and fixtures keep the bytes they were given.
bool IsTestData(const fs::path& root, const fs::path& file) {
    return fs::relative(file, root).string().starts_with("tests/data/");
}

std::vector<std::string> FormattedSources(const fs::path& root) {
    std::vector<std::string> files;
    for (const char* folder : kFormattedFolders)
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && IsSourceFile(entry.path()) && !IsTestData(root, entry.path()))
                files.push_back(fs::relative(entry.path(), root).string());
    return files;
}

// The clang-format on PATH (Debian names it so; the versioned name as well).
std::string FindClangFormat() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        for (const char* name : {"clang-format", "clang-format-14"})
            if (!folder.empty() && fs::exists(fs::path(folder) / name))
                return (fs::path(folder) / name).string();
    return {};
}

// What clang-format says of the files: "file:line:col: error: ..." per change.
std::string DryRun(const fs::path& root, const std::string& clangFormat,
                   const std::vector<std::string>& files) {
    std::string command = "cd '" + root.string() + "' && '" + clangFormat + "' --dry-run -Werror";
    for (const std::string& file : files)
        command += " '" + file + "'";
    command += " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

std::set<std::string> FilesNamedIn(const std::string& output, const std::vector<std::string>& files) {
    std::set<std::string> named;
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        for (const std::string& file : files)
            if (line.starts_with(file + ":"))
                named.insert(file);
    return named;
}

TEST(SourceFormat, EverySourceIsFormatted) {
    const fs::path root = CORVANE_TEST_SOURCE_DIR;
    const std::string clangFormat = FindClangFormat();
    ASSERT_FALSE(clangFormat.empty()) << "clang-format is not on PATH (scripts/install-deps installs it)";
    const std::vector<std::string> files = FormattedSources(root);
    ASSERT_GT(files.size(), 500u) << "the source tree was not found at " << root;
    const std::string output = DryRun(root, clangFormat, files);
    const std::set<std::string> misformatted = FilesNamedIn(output, files);
    for (const std::string& file : misformatted)
        ADD_FAILURE() << file << " is not formatted: run clang-format -i " << file;
    // Anything else clang-format complains of (a file it cannot read, say).
    if (misformatted.empty()) {
        EXPECT_EQ(output.find("error"), std::string::npos) << output.substr(0, 2000);
    }
}

} // namespace
