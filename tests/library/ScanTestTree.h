#pragma once

#include "library/scan/UltraScanFrame.h"

#include "platform/MountTable.h"

#include "support/TestEnvironment.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane_test {

// Creates entries below root: names ending with "/" are folders, the others
// small files.
inline void MakeTree(const std::string& root, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        if (entry.ends_with('/'))
            std::filesystem::create_directories(root + entry);
        else
            WriteFile(root + entry, "x");
    }
}

// A mount table whose fixed drives are the given folders (trailing "/" dropped).
inline std::shared_ptr<const platform::MountTable> FakeDrives(const std::vector<std::string>& roots) {
    std::vector<platform::MountEntry> entries;
    int device = 0;
    for (std::string root : roots) {
        if (root.size() > 1 && root.ends_with('/'))
            root.pop_back();
        entries.push_back({root, "ext4", "/dev/fake" + std::to_string(++device), platform::DriveType::Fixed});
    }
    return std::make_shared<const platform::MountTable>(std::move(entries));
}

// Records what a walk reports, paths relative to base. Handlers run on the
// walking thread; the test reads the record after the walk.
struct WalkRecord {
    explicit WalkRecord(std::string relativeTo = "") : base(std::move(relativeTo)) {}

    std::string base;
    std::vector<std::string> folders;
    std::vector<std::vector<std::string>> batches;
    std::vector<std::string> found; // every file OnFindFile was asked about
    std::function<bool(const std::string&)> wanted = [](const std::string&) { return true; };

    std::string Relative(const std::string& path) const {
        return path.starts_with(base) ? path.substr(base.size()) : path;
    }
    void Attach(TUltraScanFrame& frame) {
        frame.OnPath = [this](void*, const std::string& path) { folders.push_back(Relative(path)); };
        frame.OnFindFile = [this](TUltraScanFrame*, const std::string& file) {
            found.push_back(Relative(file));
            return wanted(file);
        };
        frame.OnRefresh = [this](TUltraScanFrame* sender) { batches.push_back(sender->Files()); };
    }
};

} // namespace corvane_test
