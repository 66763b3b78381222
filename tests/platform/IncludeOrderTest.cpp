// Every program source file includes only its own folder and the folders below
// it, so that a layer can be read, built and tested without the ones above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Top-level folders from the bottom up; a folder may include its own and earlier ones.
const std::vector<std::string> kTopOrder = {"platform", "core", "audio", "library", "ui", "app"};

// The folders inside a layer: a rank each; equal ranks are siblings that do not
// include each other. A layer not named here has no inner order.
struct InnerFolder {
    const char* Name;
    int Rank;
};
// Top has to be spelled as in kTopOrder, because IncludeAllowed passes that spelling to InnerRank.
struct LayerOrder {
    const char* Top;
    std::vector<InnerFolder> Folders;
};
const LayerOrder kInnerOrders[] = {
    {"library",
     {{"records", 0},
      {"database", 1},
      {"scan", 1},
      {"lists", 1},
      {"catalogue", 2},
      {"center", 3},
      {"handoffs", 4}}},
    {"ui",
     {{"widgets", 0},
      {"browser", 1},
      {"nowplaying", 1},
      {"songsmanager", 2},
      {"dialogs", 3},
      {"mainwindow", 4}}},
};

// The rank is the position in kTopOrder, so "platform" gives 0 and "core" gives 1. An unlisted
// name gives nothing, which IncludeAllowed takes as no restriction.
std::optional<size_t> TopRank(const std::string& folder) {
    for (size_t i = 0; i < kTopOrder.size(); ++i)
        if (kTopOrder[i] == folder)
            return i;
    return std::nullopt;
}

// Nothing comes back both for a layer without an inner order, such as "core", and for a folder
// that its layer's table leaves out. A new inner folder therefore stays unchecked until it gets a
// rank.
std::optional<int> InnerRank(const std::string& top, const std::string& folder) {
    for (const LayerOrder& layer : kInnerOrders)
        if (top == layer.Top)
            for (const InnerFolder& entry : layer.Folders)
                if (folder == entry.Name)
                    return entry.Rank;
    return std::nullopt;
}

// Iterating a path yields its components, so "ui/browser/A.cpp" gives "ui", "browser" and "A.cpp".
// An empty path gives an empty list, so IncludeAllowed must be given non-empty paths before it
// calls front().
std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(path))
        parts.push_back(part.string());
    return parts;
}

// Whether a source file at `from` (relative to the source tree) may include the
// source file at `to` (also relative to the tree).
bool IncludeAllowed(const std::string& from, const std::string& to) {
    const std::vector<std::string> fromParts = PathParts(from);
    const std::vector<std::string> toParts = PathParts(to);
    const auto fromTop = TopRank(fromParts.front());
    const auto toTop = TopRank(toParts.front());
    if (!fromTop || !toTop)
        return true;
    // Between two layers only the top ranks count: core (1) may include platform (0) but not audio
    // (2), whatever the inner folders are.
    if (*fromTop != *toTop)
        return *toTop < *fromTop;
    // With fewer than three parts the file lies directly in its layer, and the second part is a
    // file name instead of an inner folder. Such a file may include, and be included by, anything
    // in the same layer.
    if (fromParts.size() < 3 || toParts.size() < 3)
        return true;
    const std::string& top = kTopOrder[*fromTop];
    const auto fromInner = InnerRank(top, fromParts[1]);
    const auto toInner = InnerRank(top, toParts[1]);
    if (!fromInner || !toInner)
        return true;
    // The folder's own files are matched by name because siblings share a rank. From "scan" (1) to
    // "database" (1) the test 1 < 1 refuses, while "scan" to "scan" passes by name and "catalogue"
    // (2) to "scan" passes by rank.
    return fromParts[1] == toParts[1] || *toInner < *fromInner;
}

struct IncludeCase {
    const char* From;
    const char* To;
    bool Allowed;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in its output,
// in place of a raw byte dump.
void PrintTo(const IncludeCase& c, std::ostream* out) {
    *out << c.From << " -> " << c.To << (c.Allowed ? " allowed" : " refused");
}

class IncludeOrderRule : public testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeOrderRule, AllowsOnlyOwnAndLowerFolders) {
    EXPECT_EQ(IncludeAllowed(GetParam().From, GetParam().To), GetParam().Allowed);
}

// The table tests the rule on made-up paths, without touching the disk, so a mistake in the rule
// shows up apart from a bad include in the tree. Sibling folders appear in both directions, since
// neither may include the other.
INSTANTIATE_TEST_SUITE_P(Cases, IncludeOrderRule,
                         testing::Values(IncludeCase{"core/A.cpp", "platform/B.h", true},
                                         IncludeCase{"core/A.cpp", "core/B.h", true},
                                         IncludeCase{"core/A.cpp", "audio/B.h", false},
                                         IncludeCase{"library/A.cpp", "ui/widgets/B.h", false},
                                         IncludeCase{"app/main.cpp", "ui/mainwindow/B.h", true},
                                         IncludeCase{"ui/browser/A.cpp", "ui/widgets/B.h", true},
                                         IncludeCase{"ui/widgets/A.cpp", "ui/browser/B.h", false},
                                         IncludeCase{"ui/browser/A.cpp", "ui/nowplaying/B.h", false},
                                         IncludeCase{"ui/nowplaying/A.cpp", "ui/browser/B.h", false},
                                         IncludeCase{"ui/songsmanager/A.cpp", "ui/nowplaying/B.h", true},
                                         IncludeCase{"ui/songsmanager/A.cpp", "ui/dialogs/B.h", false},
                                         IncludeCase{"ui/mainwindow/A.cpp", "ui/dialogs/B.h", true},
                                         IncludeCase{"ui/dialogs/A.cpp", "ui/mainwindow/B.h", false},
                                         IncludeCase{"platform/decoderkit/A.cpp", "platform/B.h", true},
                                         IncludeCase{"library/scan/A.cpp", "library/records/B.h", true},
                                         IncludeCase{"library/scan/A.cpp", "library/catalogue/B.h", false},
                                         IncludeCase{"library/lists/A.cpp", "library/scan/B.h", false},
                                         IncludeCase{"library/center/A.cpp", "library/catalogue/B.h", true},
                                         IncludeCase{"library/catalogue/A.cpp", "library/handoffs/B.h",
                                                     false}),
                         [](const testing::TestParamInfo<IncludeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique. "core/A.cpp" and "platform/B.h"
                             // become "core_A_cpp_to_platform_B_h".
                             std::string name = std::string(info.param.From) + "_to_" + info.param.To;
                             // The loop changes the name in place through a reference. The cast
                             // matters because isalnum is undefined for negative char values other
                             // than EOF.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The comparison is case-sensitive and covers just these three suffixes; a file with another one
// is skipped by the walk over the tree.
bool IsSourceFile(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c";
}

// The quoted include as a path relative to the tree: "folder/File.h" as is, a
// bare name beside the including file; generated and outside files give nothing.
std::optional<std::string> ResolveInclude(const fs::path& root, const fs::path& file,
                                          const std::string& include) {
    // The tree root is tried first, so an include that exists both there and beside the including
    // file is judged as the root-relative one.
    if (fs::exists(root / include))
        return include;
    // This also covers includes that climb with "..": the result is made relative to the root and
    // normalised, so its first part is the layer folder that TopRank looks up. A file outside the
    // root yields a leading "..", which has no rank and is allowed.
    const fs::path beside = file.parent_path() / include;
    if (fs::exists(beside))
        return fs::relative(beside, root).lexically_normal().string();
    return std::nullopt;
}

// The name inside `#include "..."`, or nothing for any other line.
std::optional<std::string> QuotedInclude(const std::string& line) {
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#')
        return std::nullopt;
    // Blanks may stand before and after the hash, so an indented "#  include" is recognised too.
    const size_t word = line.find_first_not_of(" \t", hash + 1);
    // compare() stops at the end of the line, so a shorter word such as "#if" simply differs.
    if (word == std::string::npos || line.compare(word, 7, "include") != 0)
        return std::nullopt;
    const size_t open = line.find_first_not_of(" \t", word + 7);
    // Angle-bracket includes end here, as do includes that name a macro.
    if (open == std::string::npos || line[open] != '"')
        return std::nullopt;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return std::nullopt;
    // For `#include "a/B.h"` the quotes are at 9 and 15, so 15 - 9 - 1 = 5 characters are taken.
    // Text after the closing quote is ignored.
    return line.substr(open + 1, close - open - 1);
}

TEST(IncludeOrder, NoProgramSourceIncludesAHigherFolder) {
    const fs::path root = CORVANE_TEST_SOURCE_DIR;
    int checked = 0;
    for (const std::string& top : kTopOrder) {
        // The iterator's constructor throws when the folder does not exist, so each name in
        // kTopOrder has to be a real folder under the root.
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !IsSourceFile(entry.path()))
                continue;
            const std::string from = fs::relative(entry.path(), root).string();
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                const auto include = QuotedInclude(line);
                if (!include)
                    continue;
                const auto to = ResolveInclude(root, entry.path(), *include);
                // Counted before the result is looked at, so quoted includes that resolve to no
                // file count as well.
                ++checked;
                // EXPECT rather than ASSERT lets the walk go on, so one run lists every forbidden
                // include.
                EXPECT_TRUE(!to || IncludeAllowed(from, *to)) << from << " includes \"" << *include << "\"";
            }
        }
    }
    // A walk that finds no files would meet no forbidden include and pass. The floor counts quoted
    // includes, not files.
    EXPECT_GT(checked, 500) << "the source tree was not found at " << root;
}

} // namespace
